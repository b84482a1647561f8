// End to end through a real mailer: node A exports with brevutil, binkd carries A's
// outbound to node B over loopback, B imports with brevutil, and every stored message is
// compared field by field. Skipped only when binkd is not installed.
#include "brevutil_run.h"
#include "mail_fixture.h"
#include "msgbase/message_base.h"
#include "msgbase/new_message.h"
#include "platform/process.h"
#include "support/binkd_pair.h"

#include "support/stored_message.h"
#include <gtest/gtest.h>

using namespace mailtest;
using msgbase::MessageHeader;
using namespace test_support;

namespace {

// Each directory setting is dir with a name joined straight on, so dir must end in a slash. Every
// address gets an ADDRESS line of its own, which lets node B answer as both 1:100/2 and 2:200/2.
// NETBOARD 1 names the area that write_node_a_base uses for netmail.
std::string brevora_config(const std::string &dir, const std::vector<std::string> &addresses) {
    std::string c = "ALIAS Sysop\nUSERNUMBER 1\n";
    for (const auto &a : addresses)
        c += "ADDRESS " + a + "\n";
    c += "PATH " + dir + "base/\nINBOUND " + dir + "in/\nOUTBOUND " + dir + "outb/\n";
    c += "MSGAREAS " + dir + "areas.mrb\nNETBOARD 1\n";
    return c;
}

// One message as handed to node A's base. Area 1 holds netmail and area 2 echomail, and compare()
// chooses its rules by that number. The text kept here is what B's stored text is checked against,
// while the other expected fields come from A's header as read back from disk.
struct Sent {
    std::uint16_t area;
    MessageHeader header;
    std::string text;
};

// The origin is fixed at 1:100/1, which has to agree with the ADDRESS line of node A and with the
// origin that net_text writes. The attr and attr2 arguments are added to the bits a local private
// netmail has anyway, so a plain message passes 0 for both.
MessageHeader netmail(std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                      const std::string &subj, std::uint16_t attr, std::uint16_t attr2) {
    MessageHeader h;
    h.from = "Alice Sender";
    h.to = "Bob Receiver";
    h.subj = subj;
    h.orig_zone = 1;
    h.orig_net = 100;
    h.orig_node = 1;
    h.dest_zone = zone;
    h.dest_net = net;
    h.dest_node = node;
    h.attr = static_cast<std::uint16_t>(msgbase::attr_local | msgbase::attr_private | attr);
    h.attr2 = static_cast<std::uint16_t>(msgbase::attr2_net | attr2);
    return h;
}

// INTL carries destination then origin, so a message to zone 2 starts with "INTL 2:200/2 1:100/1".
// The MSGID serial is the subject's hash cut to 32 bits, which fits the eight hex digits and lets
// messages with different subjects have different serials. The body is joined on outside the
// buffer, so its length does not count against the 160 bytes.
std::string net_text(const MessageHeader &h, const std::string &body) {
    char lines[160];
    std::snprintf(lines, sizeof lines,
                  "\x01INTL %u:%u/%u 1:100/1\r\x01MSGID: 1:100/1 %08x\r"
                  "\x01MSGTO: %u:%u/%u\r",
                  unsigned{h.dest_zone}, unsigned{h.dest_net}, unsigned{h.dest_node},
                  static_cast<unsigned>(std::hash<std::string>{}(h.subj) & 0xffffffffu),
                  unsigned{h.dest_zone}, unsigned{h.dest_net}, unsigned{h.dest_node});
    return lines + body;
}

// Stores the messages in the order they are listed and returns them for the later comparison. The
// test finds each one again by its subject, so subjects must stay unique within an area. The
// attach path is itself the subject of the file message.
std::vector<Sent> write_node_a_base(const std::string &a, const std::string &attach) {
    using namespace msgbase;
    std::vector<Sent> sent;
    auto add_net = [&](MessageHeader h, const std::string &body) {
        sent.push_back({1, h, net_text(h, body)});
    };
    // The order makes each flavour open its own packet: a message shares the open packet
    // only with the one before it to the same address.
    add_net(netmail(1, 100, 2, "normal", 0, 0), "Plain netmail.\r");
    add_net(netmail(2, 200, 2, "other zone", 0, 0), "Netmail to zone 2.\r");
    add_net(netmail(1, 100, 2, "crash", attr_crash, 0), "Crash netmail.\r");
    add_net(netmail(2, 200, 2, "FILES.LST", attr_freq, 0), "Please send the list.\r");
    add_net(netmail(1, 100, 2, "hold", 0, attr2_hold), "Held netmail.\r");
    add_net(netmail(2, 200, 2, attach, attr_file, 0), "A file for you.\r");
    // The netmail helper supplies the addresses and the common bits; attr2 is then assigned, not
    // or-ed, so that attr2_net goes away and the message counts as echomail alone.
    MessageHeader echo = netmail(1, 100, 2, "echo subject", 0, 0);
    echo.to = "All";
    echo.attr2 = attr2_echo;
    sent.push_back({2, echo,
                    "\x01MSGID: 1:100/1 00000001\rEcho text line one.\rLine two.\r--- test\r"
                    " * Origin: Node A (1:100/1)\r"});
    platform::LocalTime now{2026, 3, 5, 14, 7, 9, 4, 0};
    // EXPECT is needed here because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    for (auto &s : sent)
        EXPECT_GT(test_support::append_message(a + "base/", s.area, s.header, s.text, now), 0);
    return sent;
}

// Header records are 190 bytes each and lie one after another. The bound leaves out an incomplete
// tail: with 400 bytes the records at 0 and 190 are read, and the one at 380 is not, since it
// would end at 570. A file that can't be read gives an empty list.
std::vector<MessageHeader> headers_of(const std::string &base, std::uint16_t area) {
    std::vector<MessageHeader> out;
    auto data = platform::read_whole_file(msgbase::header_file_name(base, area));
    for (std::size_t at = 0; data && at + 190 <= data->size(); at += 190)
        out.push_back(
            msgbase::header_decode(reinterpret_cast<const unsigned char *>(data->data()) + at));
    return out;
}

std::string text_of(const std::string &base, std::uint16_t area, const MessageHeader &h) {
    auto data = platform::read_whole_file(msgbase::text_file_name(base, area));
    // substr throws when its start lies past the end, so a bad offset has to be caught first. A
    // length that runs too far does no harm, because substr stops at the end of the data.
    if (!data || h.text_offset >= data->size())
        return {};
    std::string t = data->substr(h.text_offset, h.text_length);
    // Without a NUL, find gives npos and the whole piece is returned.
    return t.substr(0, t.find('\0'));
}

// Both headers come from disk, after A's export and after B's import, so whatever A changed while
// storing or exporting is part of the expected value. The checks are all EXPECT, which lets one
// run show every field that differs, and the trace names the message by its subject.
void compare(const Sent &s, const MessageHeader &a, const MessageHeader &b,
             const std::string &b_text) {
    SCOPED_TRACE(s.header.subj);
    EXPECT_EQ(b.from, a.from);
    EXPECT_EQ(b.to, a.to);
    EXPECT_EQ(b.subj, a.subj);
    EXPECT_EQ(b.date, a.date);
    EXPECT_EQ(b.orig_zone, a.orig_zone);
    EXPECT_EQ(b.orig_net, a.orig_net);
    EXPECT_EQ(b.orig_node, a.orig_node);
    EXPECT_EQ(b.orig_point, a.orig_point);
    EXPECT_EQ(b.dest_net, a.dest_net);
    EXPECT_EQ(b.dest_node, a.dest_node);
    EXPECT_EQ(b.dest_point, a.dest_point);
    // For echomail the destination zone is left out of the comparison; net, node and point are
    // still compared.
    bool echo = s.area == 2;
    if (!echo) {
        EXPECT_EQ(b.dest_zone, a.dest_zone);
    }
    // Sent and Local describe the message's state on node A and must not arrive at B. The crash
    // netmail, for example, is expected with Private and Crash left. Echomail is expected with
    // Orphan added.
    std::uint16_t want_attr = a.attr & ~(msgbase::attr_sent | msgbase::attr_local);
    if (echo)
        want_attr |= msgbase::attr_orphan;
    EXPECT_EQ(b.attr, want_attr);
    // This is a test for equality, not for one bit, so A's Scanned bit and the Hold bit of the
    // "hold" message must both be gone at B.
    EXPECT_EQ(b.attr2, echo ? msgbase::attr2_echo : msgbase::attr2_net);
    // Echomail leaves with SEEN-BY and PATH; the tosser keeps the PATH.
    EXPECT_EQ(b_text, echo ? s.text + "\x01PATH: 100/1\r" : s.text);
    // The stored length is one more than the visible text because it takes in the closing NUL,
    // which text_of cuts off.
    EXPECT_EQ(b.text_length, b_text.size() + 1);
}

TEST(BinkdRoundTrip, carries_exported_mail_to_the_other_node) {
    std::string binkd = find_binkd();
    if (binkd.empty())
        GTEST_SKIP() << "binkd is not installed";
    MailSystem tmp; // owns the temporary directory
    std::string a = tmp.root + "a/", b = tmp.root + "b/";
    // The empty name comes first since it creates the node's own directory, which the other five
    // are made in.
    for (const std::string &d : {a, b})
        for (const char *sub : {"", "in", "outb", "tmp", "base", "files"})
            ASSERT_TRUE(platform::make_directory(d + sub));
    // Both ports are chosen before either configuration is written, because each node's binkd.cfg
    // names its own port and the other node's.
    const int port_a = free_port(), port_b = free_port();
    ASSERT_GT(port_a, 0);
    ASSERT_GT(port_b, 0);
    std::string host_b = "127.0.0.1:" + std::to_string(port_b);
    // Both of B's addresses lead to the same host and port, so one daemon receives the mail for
    // zone 1 and zone 2.
    ASSERT_TRUE(platform::write_whole_file(
        a + "binkd.cfg", binkd_config(a, a + "outb", 1, port_a, "1:100/1@fidonet",
                                      {"node 1:100/2@fidonet " + host_b + " -",
                                       "node 2:200/2@fidonet " + host_b + " -"})));
    ASSERT_TRUE(platform::write_whole_file(
        b + "binkd.cfg",
        binkd_config(b, b + "outb", 1, port_b, "1:100/2@fidonet 2:200/2@fidonet",
                     {"node 1:100/1@fidonet 127.0.0.1:" + std::to_string(port_a) + " -"})));
    ASSERT_TRUE(
        platform::write_whole_file(a + "brevora.cfg", brevora_config(a, {"1:100/1@fidonet"})));
    ASSERT_TRUE(platform::write_whole_file(
        b + "brevora.cfg", brevora_config(b, {"1:100/2@fidonet", "2:200/2@fidonet"})));
    // The nodes share one area table, so an area number means the same area on both sides and the
    // bases can be compared number by number.
    const std::string areas = "Net mail,32 0 1 0 0\nFIDO.CHAT,16 0 2 0 0\n";
    ASSERT_TRUE(platform::write_whole_file(a + "areas.mrb", areas));
    ASSERT_TRUE(platform::write_whole_file(b + "areas.mrb", areas));
    // The export runs ROUTE.BAT, and a missing or failing one makes it exit with 1, so even a test
    // without routing needs a script that succeeds.
    for (const std::string &d : {a, b})
        ASSERT_TRUE(platform::write_whole_file(d + "ROUTE.BAT", "exit 0\n"));
    std::string attach = a + "files/att.txt";
    ASSERT_TRUE(platform::write_whole_file(attach, "attached file contents\n"));

    std::vector<Sent> sent = write_node_a_base(a, attach);
    ASSERT_EQ(brevutil(a + "brevora.cfg", "export"), 0);
    // The file names are net and node in hex: 100/2 gives 00640002 and 200/2 gives 00c80002. Zone
    // 2 has its own folder, outb.002. Crash mail is expected as .CUT, held mail as .HUT, the file
    // request as .REQ and the attach list as .FLO.
    for (const char *f :
         {"outb/00640002.OUT", "outb/00640002.CUT", "outb/00640002.HUT", "outb.002/00c80002.OUT",
          "outb.002/00c80002.REQ", "outb.002/00c80002.FLO"})
        EXPECT_TRUE(platform::file_exists(a + f)) << f;

    Processes procs;
    procs.pids.push_back(start_quietly({binkd, "-s", b + "binkd.cfg"}));
    // The poll is started once, so B has to be listening before A calls.
    ASSERT_TRUE(wait_until_listening(port_b)) << "binkd B did not start listening";
    // The poll names 1:100/2 alone, yet the files for 2:200/2 are expected from the same session,
    // because B's binkd.cfg lists both addresses as its own.
    ASSERT_GE(run_poll(procs, {binkd, "-p", "-P", "1:100/2@fidonet", a + "binkd.cfg"}), 0)
        << "the poll did not finish";
    // B was the first process added, so front() is its pid. It is stopped before the inbound
    // folder is read, so that the daemon is not still working there during the checks and the
    // import.
    stop_process(procs.pids.front());
    procs.pids.clear();

    auto inbound = platform::dir_search(b + "in/*.pkt");
    // The four packets are the two .OUT files, the .CUT and the .HUT. Both logs are printed on a
    // mismatch, since either side may hold the reason.
    EXPECT_EQ(inbound.size(), 4u) << platform::read_whole_file(a + "binkd.log").value_or("")
                                  << platform::read_whole_file(b + "binkd.log").value_or("");
    for (const auto &p : inbound)
        EXPECT_EQ(p.name, platform::dir_search(b + "in/" + p.name).front().name);
    EXPECT_EQ(platform::read_whole_file(b + "in/att.txt").value_or(""), "attached file contents\n");
    auto req = platform::dir_search(b + "in/*.req");
    // This must be an ASSERT because req[0] is read next.
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(platform::read_whole_file(b + "in/" + req[0].name).value_or(""), "FILES.LST\n");

    ASSERT_EQ(brevutil(b + "brevora.cfg", "import"), 0);
    EXPECT_TRUE(platform::dir_search(b + "in/*.pkt").empty());
    for (std::uint16_t area : {1, 2}) {
        auto ha = headers_of(a + "base/", area);
        auto hb = headers_of(b + "base/", area);
        // Equal counts catch a message stored twice at B, which the lookups by subject below would
        // miss.
        ASSERT_EQ(hb.size(), ha.size()) << "area " << area;
        for (const auto &s : sent) {
            if (s.area != area)
                continue;
            auto in_a = std::find_if(ha.begin(), ha.end(), [&](const MessageHeader &h) {
                return h.subj == s.header.subj;
            });
            auto in_b = std::find_if(hb.begin(), hb.end(), [&](const MessageHeader &h) {
                return h.subj == s.header.subj;
            });
            ASSERT_NE(in_a, ha.end()) << s.header.subj;
            ASSERT_NE(in_b, hb.end()) << s.header.subj;
            // Scanned shows that the export dealt with the message on A; compare() then checks
            // that the bit did not travel.
            EXPECT_TRUE(in_a->attr2 & msgbase::attr2_scanned);
            compare(s, *in_a, *in_b, text_of(b + "base/", area, *in_b));
        }
    }
}

} // namespace
