// Export runs over message bases built in code, read back through the packet reader.
#include "mail/export.h"
#include "mail/outbound.h"
#include "mail/packet.h"
#include "mail_fixture.h"
#include "msgbase/compression.h"
#include "support/other_writer.h"

#include <gtest/gtest.h>

using namespace mail;
using namespace mailtest;

namespace {

using msgbase::MessageHeader;

// Runs export_mail over small message bases and checks both sides of the result: the packets and
// flow files left in the outbound, and the marks written back to the stored headers. Each case
// builds a header, lets store append it to an area's header and text files, exports, then decodes
// the packet with read_packet and rereads the headers through the MailSystem. Console text and
// batch calls gather in shared logs, so a case that runs twice must clear or count them. The last
// test covers outbound_directory alone, without a message base.
MessageHeader local_net(std::uint16_t zone, std::uint16_t net, std::uint16_t node) {
    MessageHeader h;
    h.from = "Alice";
    h.to = "Bob";
    h.subj = "Subject";
    h.date = "01 Jan 26  12:00:00";
    h.orig_zone = 1;
    h.orig_net = 100;
    h.orig_node = 2;
    h.dest_zone = zone;
    h.dest_net = net;
    h.dest_node = node;
    h.attr = msgbase::attr_local | msgbase::attr_private;
    h.attr2 = msgbase::attr2_net;
    return h;
}

// The destination stays 0:0/0, so the address on an exported packet has to come from the area's
// settings and not from the message.
MessageHeader local_echo() {
    MessageHeader h = local_net(0, 0, 0);
    h.attr2 = msgbase::attr2_echo;
    h.to = "All";
    return h;
}

// Appends a message the way the reader stores one: text, NUL, one spare byte.
void store(MailSystem &sys, std::uint16_t area, MessageHeader h, const std::string &text,
           bool packed = false) {
    std::string tname = msgbase::text_file_name(sys.settings.message_path, area);
    std::string hname = msgbase::header_file_name(sys.settings.message_path, area);
    std::string texts = platform::read_whole_file(tname).value_or("");
    std::string heads = platform::read_whole_file(hname).value_or("");
    // The old end of the text file is where this text will start. From an empty file, "one\r"
    // takes 4 bytes plus 2 zeros, so the next message gets offset 6.
    h.text_offset = static_cast<std::uint32_t>(texts.size());
    if (packed) {
        auto c = msgbase::compress_text(text);
        ASSERT_TRUE(c);
        texts.append(c->data.get(), c->size);
        // A packed text records only its compressed size, without the two zero bytes appended
        // below. A plain text counts them, so "Hello\r" is stored with length 8.
        h.text_length = static_cast<std::uint16_t>(c->size);
        h.attr2 |= msgbase::attr2_packed;
    } else {
        texts += text;
        h.text_length = static_cast<std::uint16_t>(text.size() + 2);
    }
    texts.append(2, '\0');
    auto r = msgbase::header_encode(h);
    heads.append(reinterpret_cast<const char *>(r.data()), r.size());
    // Both files are rewritten whole from the copies read above. A failed ASSERT here leaves only
    // this helper, and the calling test carries on.
    ASSERT_TRUE(platform::write_whole_file(tname, texts));
    ASSERT_TRUE(platform::write_whole_file(hname, heads));
}

struct ReadPacket {
    PacketHeader header;
    std::vector<PackedMessage> messages;
    bool ends_with_zeros = false;
};

std::optional<ReadPacket> read_packet(const std::string &path) {
    auto data = platform::read_whole_file(path);
    // A missing file and one too short for a header give the same empty result, so callers must
    // ASSERT on it before looking inside.
    if (!data || data->size() < packet_header_size)
        return std::nullopt;
    ReadPacket p;
    p.header = decode_packet_header(reinterpret_cast<const unsigned char *>(data->data()));
    // A file under 60 bytes counts as not ending in zeros, whatever its last bytes are.
    p.ends_with_zeros =
        data->size() >= 60 && data->substr(data->size() - 2) == std::string(2, '\0');
    PacketStream s{*data, packet_header_size, false};
    PackedMessage m;
    // Reading stops at the first result other than 0, so a damaged message looks like the end of
    // the packet. That is why the tests compare the number of messages as well as their texts.
    while (read_packed_message(s, packet_buffer_max, false, m) == 0)
        p.messages.push_back(m);
    return p;
}

TEST(ExportMail, names_packets_by_destination_and_flavour) {
    struct Case {
        std::uint16_t zone, net, node, attr, attr2;
        const char *file;
    };
    // Net and node become four hex digits each, so 0x1a/0xff gives 001a00ff. Hold wins when crash
    // is set too, zone 2 moves to the sibling directory out.002, and host routing replaces node 5
    // with 0 in the file name.
    for (const auto &c : {
             Case{1, 2, 3, 0, 0, "out/00020003.OUT"},
             Case{1, 2, 3, msgbase::attr_crash, 0, "out/00020003.CUT"},
             Case{1, 2, 3, 0, msgbase::attr2_hold, "out/00020003.HUT"},
             Case{1, 2, 3, msgbase::attr_crash, msgbase::attr2_hold, "out/00020003.HUT"},
             Case{1, 0x1a, 0xff, 0, 0, "out/001a00ff.OUT"},
             Case{2, 2, 3, 0, 0, "out.002/00020003.OUT"},
             Case{1, 2, 5, 0, msgbase::attr2_host_route, "out/00020000.OUT"},
         }) {
        // A fresh system for each case, because several cases share a net and node and an earlier
        // packet could otherwise satisfy a later check.
        MailSystem sys;
        MessageHeader h = local_net(c.zone, c.net, c.node);
        h.attr |= c.attr;
        h.attr2 |= c.attr2;
        store(sys, 1, h, "Hello\r");
        EXPECT_EQ(export_mail(sys.settings), 0);
        auto p = read_packet(sys.root + c.file);
        ASSERT_TRUE(p) << c.file;
        ASSERT_EQ(p->messages.size(), 1u) << c.file;
        EXPECT_TRUE(p->ends_with_zeros);
        EXPECT_EQ(p->messages[0].text, "Hello\r");
        EXPECT_EQ(p->header.dest_net, c.net);
        EXPECT_EQ(p->header.orig_node, 2);
        auto stored = sys.headers(1);
        // Host routing changes the stored header as well as the packet name: the message written
        // for node 5 reads back with node 0.
        EXPECT_EQ(stored[0].dest_node, (c.attr2 & msgbase::attr2_host_route) ? 0 : c.node);
        EXPECT_TRUE(stored[0].attr2 & msgbase::attr2_scanned);
        EXPECT_TRUE(stored[0].attr & msgbase::attr_sent);
    }
}

TEST(ExportMail, marks_what_it_passes_over_and_skips_it_next_time) {
    MailSystem sys;
    MessageHeader kill = local_net(1, 2, 3);
    kill.attr |= msgbase::attr_kill;
    MessageHeader imported = local_net(1, 2, 3);
    // Assigned, not added, so the local and private bits from local_net are lost. Without the
    // local bit the message is marked but never packed.
    imported.attr = msgbase::attr_kill;
    MessageHeader deleted = local_net(1, 2, 3);
    deleted.attr2 |= msgbase::attr2_deleted;
    store(sys, 1, kill, "one\r");
    store(sys, 1, imported, "two\r");
    store(sys, 1, deleted, "three\r");
    store(sys, 1, local_net(1, 2, 3), "");
    (void)export_mail(sys.settings);
    auto p = read_packet(sys.root + "out/00020003.OUT");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->messages.size(), 1u);
    EXPECT_EQ(p->messages[0].text, "one\r");
    auto h = sys.headers(1);
    // Masking with both bits makes the comparison demand an exact state: this message has both,
    // while the next one must have scanned without deleted.
    EXPECT_EQ(h[0].attr2 & (msgbase::attr2_scanned | msgbase::attr2_deleted),
              msgbase::attr2_scanned | msgbase::attr2_deleted);
    // Kill on a message this run did not send deletes nothing.
    EXPECT_EQ(h[1].attr2 & (msgbase::attr2_scanned | msgbase::attr2_deleted),
              msgbase::attr2_scanned);
    EXPECT_TRUE(h[1].attr & msgbase::attr_sent);
    EXPECT_TRUE(h[2].attr2 & msgbase::attr2_scanned);
    EXPECT_FALSE(h[3].attr2 & msgbase::attr2_scanned); // empty text: tried again next time
    // The count covers packed messages only, 1 of the 4 stored.
    EXPECT_NE(console_log().find("Exported 1 msgs from area #1 Net mail.\n"), std::string::npos);

    // The log keeps growing between runs, so it is emptied to make sure the next line comes from
    // the second export.
    console_log().clear();
    (void)export_mail(sys.settings);
    EXPECT_NE(console_log().find("No messages exported.\n"), std::string::npos);
    // The packet from the first run is still there. A count of 1 shows that nothing was sent
    // again.
    auto again = read_packet(sys.root + "out/00020003.OUT");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->messages.size(), 1u);
}

// Another program deletes the message while the export holds it in a packet: the mark
// goes onto that program's whole record, and its Deleted bit stays.
TEST(ExportMail, marks_over_a_record_another_program_wrote_meanwhile) {
    MailSystem sys;
    store(sys, 1, local_net(1, 2, 3), "one\r");
    // Built from the record as it stands before the export, since the run itself will change that
    // record.
    const auto other = test_support::other_record(sys.headers(1)[0], msgbase::attr2_deleted);
    test_support::ArmedOtherWriter writer(sys.settings.message_path, 1, 1, other);
    EXPECT_EQ(export_mail(sys.settings), 0);
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(
        test_support::stored_record(sys.settings.message_path, 1, 1),
        test_support::expected_record(
            other, msgbase::header_bits_change(msgbase::attr_sent, 0, msgbase::attr2_scanned, 0)));
    auto p = read_packet(sys.root + "out/00020003.OUT");
    ASSERT_TRUE(p);
    // The deletion came too late to stop the sending, so the message is still in the packet.
    EXPECT_EQ(p->messages.size(), 1u);
}

TEST(ExportMail, echo_areas_share_one_packet_for_their_address) {
    MailSystem sys;
    sys.settings.own_addresses = {{1, 100, 2, 5, "fidonet"}};
    // The areas list counts from 0 and area numbers from 1, so entries 1 and 2 are the areas 2 and
    // 3 stored to below.
    sys.settings.areas[1].address_index = 1;
    sys.settings.areas[2].address_index = 1;
    store(sys, 2, local_echo(), "first\r");
    store(sys, 3, local_echo(), "second\r");
    (void)export_mail(sys.settings);
    // Net 100 is 0064 in hex, which with node 2 gives 00640002. Both areas use the address
    // 1:100/2.5, and the area tag on each message keeps them apart inside the packet.
    auto p = read_packet(sys.root + "out/00640002.OUT");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->messages.size(), 2u);
    EXPECT_EQ(p->messages[0].area_tag, "FIDO.CHAT");
    EXPECT_EQ(p->messages[1].area_tag, "PACKED");
    EXPECT_EQ(p->messages[1].text, "second\r");
    EXPECT_EQ(packet_domain(p->header), "fidonet");
    // The point 5 of the address is dropped, both here and in the stored header.
    EXPECT_EQ(p->header.dest_point, 0);
    auto h = sys.headers(2);
    EXPECT_EQ(h[0].dest_node, 2);
    EXPECT_EQ(h[0].dest_point, 0);
    EXPECT_EQ(h[0].date, "01 Jan 26  12:00:00");
}

TEST(ExportMail, writes_request_and_attach_flow_files) {
    MailSystem sys;
    std::string files = sys.root + "files/";
    ASSERT_TRUE(platform::make_directory(files));
    for (const char *n : {"a.txt", "b.txt", "c.txt", "d.doc"})
        ASSERT_TRUE(platform::write_whole_file(files + n, "data"));
    MessageHeader req = local_net(1, 2, 3);
    req.attr |= msgbase::attr_freq;
    // Each word of the subject becomes a line of its own. Request lines end in a bare newline,
    // attach lines in CR LF.
    req.subj = "FILES.LST NODELIST.ZIP";
    MessageHeader att = local_net(1, 2, 3);
    att.attr |= msgbase::attr_file | msgbase::attr_crash;
    // The pattern is expanded against the disk, so a, b and c are listed and d.doc is left out.
    att.subj = files + "*.txt missing.zip";
    store(sys, 1, req, "req\r");
    store(sys, 1, att, "att\r");
    (void)export_mail(sys.settings);
    EXPECT_EQ(platform::read_whole_file(sys.root + "out/00020003.REQ").value_or(""),
              "FILES.LST\nNODELIST.ZIP\n");
    // A relative word that names no file in the message base folder is refused.
    EXPECT_EQ(platform::read_whole_file(sys.root + "out/00020003.CLO").value_or(""),
              files + "a.txt\r\n" + files + "b.txt\r\n" + files + "c.txt\r\n");
    // The crash message follows one to the same address, so it shares the open packet.
    auto p = read_packet(sys.root + "out/00020003.OUT");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->messages.size(), 2u);
    EXPECT_FALSE(platform::file_exists(sys.root + "out/00020003.CUT"));
}

TEST(ExportMail, exports_compressed_texts_in_full) {
    MailSystem sys;
    std::string body;
    for (int i = 0; i < 80; ++i)
        body += "Compressed line " + std::to_string(i) + "\r";
    // The body is 1510 bytes, but the header holds the compressed size. An export that took that
    // size for the text length would cut the message short.
    store(sys, 1, local_net(1, 2, 3), body, true);
    (void)export_mail(sys.settings);
    auto p = read_packet(sys.root + "out/00020003.OUT");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->messages.size(), 1u);
    EXPECT_EQ(p->messages[0].text, body);
}

TEST(ExportMail, appends_to_an_existing_packet_and_runs_route_bat) {
    MailSystem sys;
    store(sys, 1, local_net(1, 2, 3), "one\r");
    (void)export_mail(sys.settings);
    // The first message is already marked by now, so the second run packs only this one and must
    // add it behind the first, not replace the packet.
    store(sys, 1, local_net(1, 2, 3), "two\r");
    (void)export_mail(sys.settings);
    auto p = read_packet(sys.root + "out/00020003.OUT");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->messages.size(), 2u);
    EXPECT_EQ(p->messages[1].text, "two\r");
    // One call for each run. The directory is passed without its trailing slash.
    ASSERT_EQ(batch_calls().size(), 2u);
    EXPECT_EQ(batch_calls()[0].name, "ROUTE.BAT");
    EXPECT_EQ(batch_calls()[0].args, std::vector<std::string>{sys.root + "out"});
}

TEST(ExportMail, needs_an_outbound_directory) {
    MailSystem sys;
    sys.settings.outbound.clear();
    EXPECT_NE(export_mail(sys.settings), 0);
    // Compared whole, so the refusal must be the only output, screen clearing included.
    EXPECT_EQ(console_log(), "\x1b[2JI don't know where your Outbound directory is!");
    EXPECT_TRUE(batch_calls().empty());
}

} // namespace

TEST(ExportMail, other_zones_go_to_sibling_directories_and_zone_zero_stays_home) {
    struct Case {
        std::uint16_t zone;
        const char *want;
    };
    // The second argument is the home zone. Zone 2 and zone 0 keep the base directory, while
    // others lose the trailing slash and gain three hex digits: 10 gives .00a and 4095 gives .fff.
    for (auto c : {Case{2, "/bbs/outb/"}, Case{0, "/bbs/outb/"}, Case{10, "/bbs/outb.00a/"},
                   Case{4095, "/bbs/outb.fff/"}})
        EXPECT_EQ(outbound_directory("/bbs/outb/", 2, c.zone), c.want) << c.zone;
}
