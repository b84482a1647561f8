// Import runs over packets and bundles built in the test's inbound directory.
#include "mail/import.h"
#include "mail_fixture.h"
#include "msgbase/compression.h"
#include "packet_builder.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

using namespace mail;
using namespace mailtest;

namespace {

// The ASSERT needs a function that returns void. When it fails it leaves this helper only; the
// test that called it runs on with the failure recorded.
void put_file(const std::string &path, const std::string &bytes) {
    ASSERT_TRUE(platform::write_whole_file(path, bytes));
}

// Header, messages in the given order, then the end mark. Tests that need a packet without a
// proper end build it by hand from raw_header.
std::string packet(const std::vector<RawMessage> &msgs, RawHeader h = {}) {
    std::string p = raw_header(h);
    for (const auto &m : msgs)
        p += raw_message(m);
    return p + packet_end;
}

// Sets the text only, so subject, names and addresses stay at the defaults of RawMessage.
RawMessage echo(const std::string &tag, const std::string &body) {
    RawMessage m;
    m.text = "AREA:" + tag + "\r" + body;
    return m;
}

TEST(ImportMail, stores_echomail_and_netmail_with_their_fields) {
    MailSystem sys;
    RawMessage net;
    // The local bit is put in to see it removed: below, the stored attributes must equal
    // attr_private exactly.
    net.attr = msgbase::attr_local | msgbase::attr_private;
    net.cost = 9;
    // The two control lines carry the origin address expected below, 2:345/6 and point 7. The
    // literal is split before FMPT because F is a hex digit and would be read into the escape; the
    // M of MSGID is not, so it needs no split.
    net.text = "\x01MSGID: 2:345/6.7 abcd\r\x01"
               "FMPT 7\rHello\r\n\r\r";
    // The tag has spaces around it and is in lower case, yet must find the area FIDO.CHAT.
    put_file(sys.settings.inbound + "0000abcd.pkt",
             packet({net, echo(" fido.chat ", "Echo body\r * Origin: x (1:1/1)\rSEEN-BY: 1/1\r")}));
    EXPECT_EQ(import_mail(sys.settings), 0);
    EXPECT_FALSE(platform::file_exists(sys.settings.inbound + "0000abcd.pkt"));

    auto n = sys.headers(1);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].from, "Alice");
    EXPECT_EQ(n[0].to, "Bob");
    EXPECT_EQ(n[0].subj, "Hello");
    EXPECT_EQ(n[0].date, "01 Jan 26  12:00:00");
    EXPECT_EQ(n[0].orig_zone, 2);
    EXPECT_EQ(n[0].orig_net, 345);
    EXPECT_EQ(n[0].orig_node, 6);
    EXPECT_EQ(n[0].orig_point, 7);
    EXPECT_EQ(n[0].dest_net, 100);
    EXPECT_EQ(n[0].dest_node, 2);
    EXPECT_EQ(n[0].cost, 9);
    EXPECT_EQ(n[0].attr, msgbase::attr_private);
    EXPECT_EQ(n[0].attr2, msgbase::attr2_net);
    // The control lines stay, while the line feed and the empty lines at the end are gone:
    // "Hello\r\n\r\r" becomes "Hello\r".
    EXPECT_EQ(sys.stored_text(1, n[0]), "\x01MSGID: 2:345/6.7 abcd\r\x01"
                                        "FMPT 7\rHello\r");
    // One more than the text, for the NUL stored after it.
    EXPECT_EQ(n[0].text_length, sys.stored_text(1, n[0]).size() + 1);

    auto e = sys.headers(2);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].attr2, msgbase::attr2_echo);
    EXPECT_TRUE(e[0].attr & msgbase::attr_orphan);
    // The SEEN-BY line is dropped and the Origin line kept.
    EXPECT_EQ(sys.stored_text(2, e[0]), "Echo body\r * Origin: x (1:1/1)\r");
    EXPECT_NE(console_log().find("Imported 1 msgs to area #1 Net mail.\n"), std::string::npos);
    EXPECT_NE(console_log().find("Imported 1 msgs to area #2 FIDO.CHAT.\n"), std::string::npos);
    EXPECT_NE(console_log().find("\nTotal msgs imported: 2\n"), std::string::npos);
}

TEST(ImportMail, matches_packets_to_own_addresses) {
    struct Case {
        std::uint16_t zone, net, node, point;
        bool accepted;
    };
    // Against the own address 1:2/3.5, a zone of 0 or a point of 0 in the packet still matches,
    // but another zone, node or point does not. Each case gets a fresh MailSystem, so the counts
    // start from nothing.
    for (const auto &c : {
             Case{1, 2, 3, 0, true},
             Case{0, 2, 3, 5, true},
             Case{1, 2, 3, 5, true},
             Case{1, 2, 3, 7, false},
             Case{2, 2, 3, 0, false},
             Case{1, 2, 4, 0, false},
         }) {
        MailSystem sys;
        sys.settings.own_addresses = {{1, 2, 3, 5, ""}};
        RawHeader h;
        h.dest_zone = c.zone;
        h.dest_net = c.net;
        h.dest_node = c.node;
        h.dest_point = c.point;
        RawMessage m;
        // The message itself is addressed to 2/3 in each case, so that the packet header alone
        // decides.
        m.dest_net = 2;
        m.dest_node = 3;
        put_file(sys.settings.inbound + "ABC.PKT", packet({m}, h));
        int problems = import_mail(sys.settings);
        EXPECT_EQ(sys.headers(1).size(), c.accepted ? 1u : 0u) << c.point;
        // A refused packet is kept under the extension BKT and counts as one problem; an accepted
        // one leaves no such file.
        EXPECT_EQ(platform::file_exists(sys.settings.inbound + "ABC.BKT"), !c.accepted);
        EXPECT_EQ(problems, c.accepted ? 0 : 1);
    }
}

TEST(ImportMail, says_each_message_with_its_packet_and_area_numbers) {
    MailSystem sys;
    std::string long_tag(600, 'L');
    // The 4 is the area number, under which the headers are read at the end.
    sys.settings.areas.push_back({long_tag, msgbase::area_echo, 0, 4, 0, 0});
    put_file(sys.settings.inbound + "a.pkt",
             packet({echo("fido.chat", "x\r"), echo("PACKED", "y\r"), echo("FIDO.CHAT", "z\r"),
                     RawMessage{}, echo(long_tag, "w\r")}));
    EXPECT_EQ(import_mail(sys.settings), 0);
    const std::string &log = console_log();
    // The first number is the message's place in the packet, the last its place among those stored
    // in that area in this run. The third message is the second for area 2, hence (#3) and (#2).
    // The tag is shown as the packet spells it, not as the area list does.
    for (const char *line : {"\x1b[KPkt area fido.chat (#1) -=> Msg area 2 (#1)\r",
                             "\x1b[KPkt area PACKED (#2) -=> Msg area 3 (#1)\r",
                             "\x1b[KPkt area FIDO.CHAT (#3) -=> Msg area 2 (#2)\r",
                             "\x1b[KPkt area NETMAIL (#4) -=> Msg area 1 (#1)\r"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // A line is cut at 511 characters, as every formatted line is.
    std::string cut = "\x1b[KPkt area " + std::string(499, 'L');
    // The escape sequence and "Pkt area " take 12 characters, which leaves 499 of the 600 letters
    // within 511. As the newline must follow directly, a line cut any later would not match.
    EXPECT_NE(log.find(cut + "\n"), std::string::npos);
    // Only the printed line is cut; the area is still found by its full tag.
    EXPECT_EQ(sys.headers(4).size(), 1u);
}

TEST(ImportMail, handles_short_empty_foreign_and_unknown_messages) {
    MailSystem sys;
    // This packet stops right after its header, and the next one a single zero byte later. Neither
    // holds a message, and both are deleted.
    put_file(sys.settings.inbound + "a.pkt", raw_header({}));
    std::string tiny = raw_header({}) + std::string(1, '\0');
    put_file(sys.settings.inbound + "b.pkt", tiny);
    RawMessage empty;
    empty.text = "";
    RawMessage foreign;
    foreign.dest_node = 99;
    // Of these five only the last two are stored, both as netmail. The empty text and the one that
    // is nothing but an Origin line leave no header, and the one for NOPE keeps the whole packet,
    // which makes the result 1.
    put_file(sys.settings.inbound + "c.pkt",
             packet({empty, echo("NOPE", "x\r"), echo("FIDO.CHAT", " * Origin: only\r"), foreign,
                     RawMessage{}}));
    EXPECT_EQ(import_mail(sys.settings), 1);
    const std::string &log = console_log();
    EXPECT_NE(log.find("\nShort packet discarded.\n"), std::string::npos);
    EXPECT_NE(log.find("\nNULL message discarded.\r"), std::string::npos);
    // Without a bad-mail area the unknown area's message keeps its packet; the netmail
    // for another node is kept in the netmail area.
    EXPECT_NE(log.find("\nMsg in unknown area \"NOPE\"; packet kept\n"), std::string::npos);
    EXPECT_NE(log.find("\nNetmail for 0:100/99.0 kept in the netmail area\n"), std::string::npos)
        << log;
    for (const char *name : {"a.pkt", "b.pkt"})
        EXPECT_FALSE(platform::file_exists(sys.settings.inbound + name)) << name;
    EXPECT_TRUE(platform::file_exists(sys.settings.inbound + std::string("c.pkt")));
    EXPECT_EQ(sys.headers(1).size(), 2u);
    EXPECT_EQ(sys.headers(2).size(), 0u);
}

TEST(ImportMail, mailerless_packets_store_no_cost) {
    for (bool mailerless : {false, true}) {
        MailSystem sys;
        RawHeader h;
        h.domain = mailerless ? "MORB" : "fidonet";
        RawMessage m;
        m.cost = 77;
        put_file(sys.settings.inbound + "x.pkt", packet({m}, h));
        (void)import_mail(sys.settings);
        auto got = sys.headers(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].cost, mailerless ? 0 : 77);
        // Comparing two truth values checks both ways: the line must appear for the mailerless
        // packet and must be absent for the other.
        EXPECT_EQ(console_log().find("Mailerless point packet.\n") != std::string::npos,
                  mailerless);
    }
}

TEST(ImportMail, compresses_long_texts_in_areas_that_allow_it) {
    MailSystem sys;
    sys.settings.compress = 1024;
    // 60 lines of 37 or 38 bytes make 2270, well above the limit of 1024, while "short\r" stays
    // far below it. The same body also goes to FIDO.CHAT to show that the size alone is not enough
    // and the area must allow it.
    std::string body;
    for (int i = 0; i < 60; ++i)
        body += "Line " + std::to_string(i) + " of a long and repetitive text\r";
    put_file(sys.settings.inbound + "x.pkt",
             packet({echo("PACKED", body), echo("PACKED", "short\r"), echo("FIDO.CHAT", body)}));
    (void)import_mail(sys.settings);
    auto packed = sys.headers(3);
    ASSERT_EQ(packed.size(), 2u);
    EXPECT_TRUE(packed[0].attr2 & msgbase::attr2_packed);
    EXPECT_LT(packed[0].text_length, body.size());
    auto data = platform::read_whole_file(msgbase::text_file_name(sys.settings.message_path, 3));
    ASSERT_TRUE(data);
    // The offset and length in the header must cut out exactly the packed data, or it would not
    // unpack to the body again.
    auto plain_again = msgbase::decompress_text(
        std::string_view(*data).substr(packed[0].text_offset, packed[0].text_length));
    ASSERT_TRUE(plain_again);
    EXPECT_EQ(std::string(plain_again->data.get(), plain_again->size), body);
    EXPECT_FALSE(packed[1].attr2 & msgbase::attr2_packed);
    auto plain = sys.headers(2);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_FALSE(plain[0].attr2 & msgbase::attr2_packed);
    EXPECT_EQ(sys.stored_text(2, plain[0]), body);
}

TEST(ImportMail, unpacks_every_bundle_in_day_order) {
    MailSystem sys;
    // Written out of order on purpose. The last name has a further extension after MOX and must
    // not be taken for a bundle.
    for (const char *name : {"b.TU1", "a.MO1", "a.MO0", "c.SU9", "notes.MOX.txt"})
        put_file(sys.settings.inbound + name, "archive");
    // The batch file unpacks one packet per bundle and leaves the bundle.
    batch_action() = [](const BatchCall &call) {
        // The directory is handed over without a slash at its end, so one is added here.
        std::string in = call.args[1] + "/";
        std::string p = raw_header({});
        RawMessage m;
        // The bundle's name becomes the subject, so the stored headers show in which order the
        // bundles' messages came in.
        m.subj = call.args[0];
        p += raw_message(m) + packet_end;
        (void)platform::write_whole_file(in + call.args[0] + ".pkt", p);
    };
    (void)import_mail(sys.settings);
    std::vector<std::string> order;
    for (const auto &c : batch_calls()) {
        EXPECT_EQ(c.name, "UNARC.BAT");
        EXPECT_EQ(c.args.size(), 2u);
        order.push_back(c.args[0]);
    }
    // Days go from Monday to Sunday, and by number within a day. SU9 comes after TU1, which
    // sorting the extensions as text would not give.
    EXPECT_EQ(order, (std::vector<std::string>{"a.MO0", "a.MO1", "b.TU1", "c.SU9"}));
    auto got = sys.headers(1);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].subj, "a.MO0");
    EXPECT_EQ(got[3].subj, "c.SU9");
    // The import does not delete a bundle itself, since the batch file here left it in place.
    EXPECT_TRUE(platform::file_exists(sys.settings.inbound + "a.MO1"));
}

TEST(ImportMail, bundle_names_reach_the_batch_file_as_one_argument) {
    MailSystem sys;
    // The blanks, semicolon, dollar sign and backquotes would split or change the name if a shell
    // read it. It has to arrive unchanged as the first argument.
    std::string evil = "x;rm -rf $HOME `id`.MO1";
    put_file(sys.settings.inbound + evil, "archive");
    (void)import_mail(sys.settings);
    ASSERT_EQ(batch_calls().size(), 1u);
    EXPECT_EQ(batch_calls()[0].args[0], evil);
}

TEST(ImportMail, counts_start_again_and_pauses_by_domail) {
    struct Case {
        std::uint8_t domail;
        int waits;
    };
    // The two runs each import one netmail. A domail of 1 or 5 pauses for a key, 2 and 6 do not.
    for (const auto &c : {Case{1, 2}, Case{2, 0}, Case{5, 2}, Case{6, 0}}) {
        MailSystem sys;
        sys.settings.domail = c.domail;
        sys.settings.netboard = 0;
        put_file(sys.settings.inbound + "x.pkt", packet({RawMessage{}}));
        (void)import_mail(sys.settings);
        EXPECT_EQ(sys.settings.netboard, 1);
        console_log().clear();
        put_file(sys.settings.inbound + "y.pkt", packet({RawMessage{}}));
        (void)import_mail(sys.settings);
        // The total is 1 and not 2, because the second run does not carry on the first one's
        // count. The log was cleared in between, so this line can only come from the second run.
        EXPECT_NE(console_log().find("Total msgs imported: 1\n"), std::string::npos);
        // The test does not reset this between the runs, so the 2 is the sum over both.
        EXPECT_EQ(key_waits(), c.waits);
        EXPECT_EQ(sys.headers(1).size(), 2u);
    }
}

TEST(ImportMail, needs_an_inbound_directory) {
    MailSystem sys;
    sys.settings.inbound.clear();
    EXPECT_NE(import_mail(sys.settings), 0);
    // The whole log is compared: after clearing the screen and sounding the bell, nothing but this
    // message may be written.
    EXPECT_EQ(console_log(), "\x1b[2J\aI don't know where your Inbound directory is!\n");
}

TEST(ImportMail, appends_after_what_others_stored) {
    MailSystem sys;
    std::string text_name = msgbase::text_file_name(sys.settings.message_path, 1);
    // The length of 6 is given so that the NUL after "other" is written too. There is a text but
    // no header for it, so the importer has to take the next offset from the text file's size.
    ASSERT_TRUE(platform::write_whole_file(text_name, std::string("other\0", 6)));
    put_file(sys.settings.inbound + "x.pkt", packet({RawMessage{}, RawMessage{}}));
    (void)import_mail(sys.settings);
    auto got = sys.headers(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text_offset, 6u);
    EXPECT_EQ(sys.stored_text(1, got[0]), "Hi there\r");
    EXPECT_EQ(sys.stored_text(1, got[1]), "Hi there\r");
}

} // namespace

namespace {

TEST(ImportMail, writes_over_a_part_record_left_by_a_dead_writer) {
    MailSystem sys;
    msgbase::MessageHeader old;
    old.subj = "old";
    auto r = msgbase::header_encode(old);
    std::string heads(reinterpret_cast<const char *>(r.data()), r.size());
    // One whole record and 77 bytes of another. The new record has to start where the part record
    // does; appended after it, it would be 77 bytes off and could not be read as the second
    // record.
    heads += std::string(77, 'x');
    ASSERT_TRUE(
        platform::write_whole_file(msgbase::header_file_name(sys.settings.message_path, 1), heads));
    put_file(sys.settings.inbound + "x.pkt", packet({RawMessage{}}));
    (void)import_mail(sys.settings);
    auto got = sys.headers(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].subj, "old");
    EXPECT_EQ(got[1].subj, "Hello");
    EXPECT_EQ(sys.stored_text(1, got[1]), "Hi there\r");
}

} // namespace

namespace {

TEST(ImportMail, stores_long_texts_plain_without_memory_to_compress) {
    MailSystem sys;
    sys.settings.compress = 1024;
    std::string body(3000, 'z');
    body += "\r";
    std::string p = packet({echo("PACKED", body)});
    put_file(sys.settings.inbound + "x.pkt", p);
    // Room for the packet, not for a copy of its text with 256 bytes to spare.
    platform::set_allocation_limit(p.size() + 1);
    (void)import_mail(sys.settings);
    // The limit holds for the whole process, so it is lifted before the first ASSERT, which could
    // leave the test early.
    platform::set_allocation_limit(0);
    EXPECT_NE(console_log().find("\nInsufficient memory for compression\n"), std::string::npos);
    auto got = sys.headers(3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].attr2 & msgbase::attr2_packed);
    // Running out of memory costs only the compression: the text is stored whole, and the header
    // does not mark it as packed.
    EXPECT_EQ(sys.stored_text(3, got[0]), body);
}

// Refused packets of the same name are all kept: each takes the first free name.
TEST(SetPacketAside, takes_the_first_free_bkt_name_and_keeps_earlier_ones) {
    struct Case {
        const char *name, *first, *second;
    };
    // Only what follows the last dot is replaced, so "two.dots" stays whole, and a name without a
    // dot gets the extension added.
    for (const auto &c : {Case{"a.pkt", "a.BKT", "a.BK1"}, Case{"NOEXT", "NOEXT.BKT", "NOEXT.BK1"},
                          Case{"two.dots.PKT", "two.dots.BKT", "two.dots.BK1"}}) {
        MailSystem sys;
        // The dot in the directory name matters for NOEXT: a search for the last dot over the
        // whole path would find this one and cut the path there.
        std::string dir = sys.root + "in.box/";
        ASSERT_TRUE(platform::make_directory(dir));
        put_file(dir + c.name, "old");
        EXPECT_TRUE(set_packet_aside(sys.settings, dir + c.name));
        // The same name is used again while the first .BKT is still there. The contents "old" and
        // "new" show that the second packet took the next name and did not replace the first.
        put_file(dir + c.name, "new");
        EXPECT_TRUE(set_packet_aside(sys.settings, dir + c.name));
        EXPECT_FALSE(platform::file_exists(dir + c.name)) << c.name;
        // A missing file reads as an empty string here, so it fails the comparison without ending
        // the loop.
        EXPECT_EQ(platform::read_whole_file(dir + c.first).value_or(""), "old") << c.name;
        EXPECT_EQ(platform::read_whole_file(dir + c.second).value_or(""), "new") << c.name;
    }
}

} // namespace
