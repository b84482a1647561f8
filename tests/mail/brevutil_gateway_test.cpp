// Mail from gateways, other packers and links through brevutil: a MSGID that is no
// FidoNet address, the sender's status bits, the packed attribute word we write, type 2.2
// packets, the SEEN-BY and PATH lines of echomail leaving for a link, packet passwords.
#include "brevutil_run.h"
#include "mail_fixture.h"
#include "packet_builder.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

using namespace mailtest;

namespace {

// Reads a 16-bit value with the low byte first, so the bytes 02 00 give 2. Without the casts to
// unsigned char, a byte of 0x80 or more could turn negative where char is signed and spoil the
// upper half. The caller must make sure that at + 1 is still inside the string.
std::uint16_t get16(const std::string &bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Gated netmail: the gateway's own MSGID origin, INTL for the zone, the packed message for
// net and node, and the sender's Sent, Kill/Sent, Local and In Transit bits. The cron pair
// stores the real sender and keeps the message for the sysop to read.
TEST(BrevutilGateway, gated_netmail_keeps_its_sender_and_is_not_deleted_unread) {
    MailSystem sys;
    std::string config = write_config(sys);
    RawMessage m;
    // The message gives net 250 and node 2 but no zone; zone 2 has to come from the INTL line.
    m.orig_net = 250;
    m.orig_node = 2;
    m.attr = msgbase::attr_private | msgbase::attr_sent | msgbase::attr_kill | msgbase::attr_local |
             msgbase::attr_forward;
    // The REPLY line names 2:5020/7 on purpose: it is another system's address, so net 5020 must
    // not end up as the sender. The MSGID holds no address that could be used instead.
    m.text = "\x01INTL 1:100/2 2:250/2\r\x01MSGID: gate.example 1a2b3c4d\r\x01REPLY: "
             "2:5020/7 1\rFrom the Internet.\r";
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "4e2f0a1b.pkt",
                                           raw_header({}) + raw_message(m) + packet_end));
    ASSERT_EQ(brevutil(config, "import"), 0);
    // The export is part of the test. If Kill, Local or In Transit survived the import, this is
    // the step that could send the message on or mark it Deleted, which the checks on attr2 and
    // the empty outbound would show.
    ASSERT_EQ(brevutil(config, "export"), 0);
    auto h = sys.headers(1);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].orig_zone, 2);
    EXPECT_EQ(h[0].orig_net, 250);
    EXPECT_EQ(h[0].orig_node, 2);
    EXPECT_EQ(h[0].orig_point, 0);
    EXPECT_FALSE(h[0].attr2 & msgbase::attr2_deleted);
    EXPECT_FALSE(h[0].attr & (msgbase::attr_kill | msgbase::attr_local | msgbase::attr_forward));
    EXPECT_TRUE(h[0].attr & msgbase::attr_private);
    EXPECT_TRUE(platform::dir_search(sys.settings.outbound + "*").empty());
}

// The packed attribute word leaves out what is this system's own: Local and Sent.
TEST(BrevutilGateway, exported_messages_carry_no_local_bit) {
    MailSystem sys;
    std::string config = write_config(sys);
    msgbase::MessageHeader h;
    h.subj = "out";
    h.dest_zone = 1;
    h.dest_net = 100;
    h.dest_node = 3;
    // Kill is set beside Private to show that the bits which are not left out do reach the packet,
    // and that the stored copy is marked Deleted after sending.
    h.attr = msgbase::attr_local | msgbase::attr_private | msgbase::attr_kill;
    h.attr2 = msgbase::attr2_net;
    ASSERT_GT(test_support::append_message(sys.settings.message_path, 1, h, "Hello\r",
                                           platform::LocalTime{2026, 1, 2, 3, 4, 5, 6, 0}),
              0);
    ASSERT_EQ(brevutil(config, "export"), 0);
    auto packet = platform::read_whole_file(sys.settings.outbound + "00640003.OUT");
    ASSERT_TRUE(packet);
    // The packet header takes 58 bytes and the fixed fields of the first message 14, so this
    // guards both reads below, the later of which ends at byte 69.
    ASSERT_GT(packet->size(), 58u + 14u);
    EXPECT_EQ(get16(*packet, 58), 2);
    // The attribute word lies 10 bytes into the packed message. Comparing the whole word would
    // also show a bit that was added by mistake.
    EXPECT_EQ(get16(*packet, 58 + 10), msgbase::attr_private | msgbase::attr_kill);
    EXPECT_TRUE(sys.headers(1)[0].attr2 & msgbase::attr2_deleted); // sent, then killed
}

// A type 2.2 header: points at 4 and 6, subversion 2 at 16, zones at 34 and 36, the
// origin and destination domains at 38 and 46.
std::string type_22_header(std::uint16_t dest_point) {
    // Starting from 58 zero bytes leaves the unset fields at zero, among them the password at 26.
    std::string out(58, '\0');
    auto set = [&](std::size_t off, std::uint16_t v) {
        out[off] = static_cast<char>(v & 0xff);
        out[off + 1] = static_cast<char>(v >> 8);
    };
    set(0, 2);          // orig node
    set(2, 2);          // dest node
    set(4, 7);          // orig point
    set(6, dest_point); // dest point
    set(16, 2);         // subversion
    set(18, 2);         // packet type
    set(20, 250);       // orig net
    set(22, 100);       // dest net
    set(34, 2);         // orig zone
    set(36, 1);         // dest zone
    // Each domain field has 8 bytes and each name 7, so the zero byte at 45 still ends the first
    // name before the second begins at 46. The replacements are as long as what they replace,
    // which keeps the header at 58 bytes.
    out.replace(38, 7, "othernt");
    out.replace(46, 7, "fidonet");
    return out;
}

TEST(BrevutilGateway, type_22_packets_are_read) {
    struct Case {
        std::uint16_t dest_point;
        int status;
        std::size_t stored;
    };
    // With point 0 the packet is for 1:100/2, the address of this system, and its message is
    // stored. With point 5 it is for 1:100/2.5, so it is refused with status 1 and nothing is
    // stored.
    for (const auto &c : {Case{0, 0, 1}, Case{5, 1, 0}}) {
        MailSystem sys;
        std::string config = write_config(sys);
        RawMessage m;
        m.orig_net = 250;
        m.text = "AREA:FIDO.CHAT\r2.2 text\r";
        ASSERT_TRUE(
            platform::write_whole_file(sys.settings.inbound + "4e2f0a1b.pkt",
                                       type_22_header(c.dest_point) + raw_message(m) + packet_end));
        Printed r = brevutil_printed(config, "import");
        EXPECT_EQ(r.status, c.status) << r.out;
        // The printed address puts together fields from all over the header: zone 2 from 34, net
        // 250 from 20, node 2 from 0, point 7 from 4 and the domain from 38. It is expected for
        // the refused packet too.
        EXPECT_NE(r.out.find("is from address 2:250/2.7@othernt"), std::string::npos) << r.out;
        EXPECT_EQ(sys.headers(2).size(), c.stored) << r.out;
        if (c.dest_point != 0) {
            EXPECT_NE(r.out.find("addressed to 1:100/2.5"), std::string::npos) << r.out;
        }
    }
}

TEST(BrevutilGateway, echomail_leaves_with_seen_by_and_path_unless_a_point_or_turned_off) {
    struct Case {
        const char *address;
        const char *more_config;
        std::uint16_t link_net, link_node;
        const char *lines; // what follows the origin line
    };
    // In the first case link and sender share net 100, so the sorted list names the net once:
    // "100/1 2". In the second the nets differ and both addresses are written in full. PATH names
    // just the sending node. NOSEENBY leaves out both lines, and so does a system whose own
    // address is a point.
    for (const auto &c : {
             Case{"1:100/2", "", 100, 1, "SEEN-BY: 100/1 2\r\x01PATH: 100/2\r"},
             Case{"1:100/2", "", 200, 5, "SEEN-BY: 100/2 200/5\r\x01PATH: 100/2\r"},
             Case{"1:100/2", "NOSEENBY\n", 100, 1, ""},
             Case{"1:100/2.5", "", 100, 2, ""},
         }) {
        MailSystem sys;
        std::string config = write_config(sys, c.more_config);
        std::string cfg = platform::read_whole_file(config).value_or("");
        // 23 is the length of "ADDRESS 1:100/2@fidonet", so exactly that text gives way to the
        // case's address. If write_config stopped writing it, find would return npos and replace
        // would throw.
        cfg.replace(cfg.find("ADDRESS 1:100/2@fidonet"), 23, std::string("ADDRESS ") + c.address);
        ASSERT_TRUE(platform::write_whole_file(config, cfg));
        msgbase::MessageHeader h;
        h.subj = "echo";
        h.dest_zone = 1;
        h.dest_net = c.link_net;
        h.dest_node = c.link_node;
        h.attr = msgbase::attr_local;
        h.attr2 = msgbase::attr2_echo;
        const std::string body = "Hi\r--- x\r * Origin: test (1:100/2)\r";
        ASSERT_GT(test_support::append_message(sys.settings.message_path, 2, h, body,
                                               platform::LocalTime{2026, 1, 2, 3, 4, 5, 6, 0}),
                  0);
        Printed r = brevutil_printed(config, "export");
        ASSERT_EQ(r.status, 0) << r.out;
        char name[16];
        // The link 200/5 gives 00c80005.OUT. These names take 12 characters and the closing NUL,
        // which fits in 16.
        std::snprintf(name, sizeof name, "%04x%04x.OUT", unsigned{c.link_net},
                      unsigned{c.link_node});
        std::string packet = platform::read_whole_file(sys.settings.outbound + name).value_or("");
        const std::string area = "AREA: FIDO.CHAT\r";
        std::size_t at = packet.find(area);
        ASSERT_NE(at, std::string::npos) << c.address << r.out;
        std::string text = packet.substr(at + area.size());
        // The text is compared from right after the AREA line up to the NUL, so anything put in
        // before the body or after the PATH line makes the check fail.
        EXPECT_EQ(text.substr(0, text.find('\0')), body + c.lines) << c.address << c.more_config;
    }
}

TEST(BrevutilGateway, a_listed_link_must_give_its_packet_password) {
    struct Case {
        const char *listed; // PKTPASSWORD line
        const char *given;  // in the packet
        int status;
        bool stored;
        const char *said;
    };
    // "SECRET" is accepted for "Secret", so case does not count. The packet comes from 1:100/1; in
    // the last case the password belongs to 1:100/9, and a packet without one is therefore let in.
    for (const auto &c : {
             Case{"1:100/1 Secret", "SECRET", 0, true, ""},
             Case{"1:100/1 Secret", "nope", 1, false, "has a wrong password; refused"},
             Case{"1:100/1 Secret", "", 1, false, "has no password; refused"},
             Case{"1:100/9 Secret", "", 0, true, ""},
         }) {
        MailSystem sys;
        std::string config = write_config(sys, std::string("PKTPASSWORD ") + c.listed + "\n");
        std::string header = raw_header({});
        // The password field starts at byte 26. As many bytes are replaced as are given, so the
        // header keeps its length, and an empty password leaves it unchanged. A given password
        // must not be longer than the field's 8 bytes.
        header.replace(26, std::string(c.given).size(), c.given);
        RawMessage m;
        m.text = "AREA:FIDO.CHAT\rtext\r";
        std::string packet = sys.settings.inbound + "4e2f0a1b.pkt";
        ASSERT_TRUE(platform::write_whole_file(packet, header + raw_message(m) + packet_end));
        Printed r = brevutil_printed(config, "import");
        EXPECT_EQ(r.status, c.status) << c.given << r.out;
        EXPECT_EQ(sys.headers(2).size(), c.stored ? 1u : 0u) << c.given;
        // An empty text is found at position 0, so this check has no effect for the accepted
        // cases.
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.given << r.out;
        // A refused packet must remain in the inbound folder under the extension .BKT, and an
        // accepted one must not leave such a file.
        EXPECT_EQ(platform::file_exists(sys.settings.inbound + "4e2f0a1b.BKT"), !c.stored)
            << c.given;
    }
}

TEST(BrevutilGateway, the_export_gives_a_link_its_password_and_config_hides_it) {
    MailSystem sys;
    std::string config = write_config(sys, "PKTPASSWORD 1:100/3 Secret\n");
    msgbase::MessageHeader h;
    h.subj = "out";
    h.dest_zone = 1;
    h.dest_net = 100;
    h.dest_node = 3;
    h.attr = msgbase::attr_local;
    h.attr2 = msgbase::attr2_net;
    ASSERT_GT(test_support::append_message(sys.settings.message_path, 1, h, "Hello\r",
                                           platform::LocalTime{2026, 1, 2, 3, 4, 5, 6, 0}),
              0);
    ASSERT_EQ(brevutil(config, "export"), 0);
    auto packet = platform::read_whole_file(sys.settings.outbound + "00640003.OUT");
    ASSERT_TRUE(packet);
    // The field is 8 bytes and the password 6, so two zero bytes follow. The length is given to
    // the string because it would otherwise end at the first zero byte.
    EXPECT_EQ(packet->substr(26, 8), std::string("Secret\0\0", 8));
    Printed shown = brevutil_printed(config, "config");
    // The config command may say that a password is set but must not print it, which the next
    // check makes sure of.
    EXPECT_NE(shown.out.find("PKTPASSWORD 1:100/3.0 (set)"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("Secret"), std::string::npos) << shown.out;
}

} // namespace
