// brevutil import and export as cron runs them: the real binary, a configuration file,
// and the exit status.
#include "brevutil_run.h"
#include "mail_fixture.h"
#include "msgbase/new_message.h"
#include "packet_builder.h"
#include "platform/process.h"

#include "support/stored_message.h"
#include <gtest/gtest.h>

using namespace mailtest;

namespace {

// Each case gets a new MailSystem, so the stored count belongs to that packet alone. Node 2 and
// FIDO.CHAT match the address 1:100/2 and area 2 that write_config sets up. A tag missing from the
// area table, or a packet for node 9, must store nothing there and exit with 1.
TEST(BrevutilImport, exit_status_says_whether_every_packet_was_handled) {
    struct Case {
        std::uint16_t dest_node;
        const char *tag;
        int status;
        std::size_t stored;
    };
    for (const auto &c : {
             Case{2, "FIDO.CHAT", 0, 1},
             Case{2, "NO.SUCH.AREA", 1, 0},
             Case{9, "FIDO.CHAT", 1, 0},
         }) {
        MailSystem sys;
        std::string config = write_config(sys);
        RawHeader h;
        h.dest_node = c.dest_node;
        RawMessage m;
        m.text = std::string("AREA:") + c.tag + "\rtext\r";
        ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "4e2f0a1b.pkt",
                                               raw_header(h) + raw_message(m) + packet_end));
        EXPECT_EQ(brevutil(config, "import"), c.status) << c.tag;
        EXPECT_EQ(sys.headers(2).size(), c.stored) << c.tag;
    }
}

TEST(BrevutilImport, packet_fields_print_without_terminal_controls) {
    MailSystem sys;
    std::string config = write_config(sys);
    RawHeader h;
    h.domain = "\x1b]0;x\x07";
    RawMessage m;
    // The literal is split after \x9b because a hex escape takes in all hex digits that follow,
    // and the 6 would become part of it.
    m.text = "AREA:EVIL\x1b]2;owned\x07\x9b"
             "6n\x7f\x01\rtext\r";
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "4e2f0a1b.pkt",
                                           raw_header(h) + raw_message(m) + packet_end));
    std::string out = sys.root + "out.txt";
    std::string cmd = platform::shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") +
                      " --config " + platform::shell_quote(config) + " import > " +
                      platform::shell_quote(out);
    EXPECT_EQ(platform::run_command(cmd), 1);
    std::string printed = platform::read_whole_file(out).value_or("");
    // The escape byte and the ] after it are both gone while 2;owned stays, so the tag is filtered
    // and not cut off at its first control byte.
    EXPECT_NE(printed.find("Msg in unknown area \"EVIL2;owned"), std::string::npos) << printed;
    for (char c : printed) {
        // Where char is signed, a byte such as 0xe4 would be negative and fail the comparison with
        // 0x20. Newline, tab, 0x20 to 0x7e and 0xa0 to 0xff pass; a carriage return or 0x9b fails.
        auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '\n' || c == '\t' || (u >= 0x20 && u != 0x7f && (u < 0x80 || u > 0x9f)))
            << "byte " << unsigned{u};
    }
}

TEST(BrevutilExport, writes_packets_and_fails_without_a_configuration) {
    MailSystem sys;
    std::string config = write_config(sys);
    msgbase::MessageHeader h;
    h.subj = "to node 3";
    h.dest_zone = 1;
    h.dest_net = 100;
    h.dest_node = 3;
    h.attr = msgbase::attr_local;
    h.attr2 = msgbase::attr2_net;
    ASSERT_GT(test_support::append_message(sys.settings.message_path, 1, h, "Hello\r",
                                           platform::LocalTime{2026, 1, 2, 3, 4, 5, 6, 0}),
              0);
    EXPECT_EQ(brevutil(config, "export"), 0);
    // The name is the destination's net and node in four hex digits each: net 100 gives 0064 and
    // node 3 gives 0003.
    EXPECT_TRUE(platform::file_exists(sys.settings.outbound + "00640003.OUT"));
    auto stored = sys.headers(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].attr2 & msgbase::attr2_scanned);
    // missing.cfg would lie in sys.root, which exists, so the change of folder before the run
    // still works and the 3 comes from the program itself. It is distinct from the 1 of an import
    // that could not handle a packet.
    EXPECT_EQ(brevutil(sys.root + "missing.cfg", "export"), 3);
    EXPECT_EQ(brevutil(sys.root + "missing.cfg", "import"), 3);
}

// A file-size limit (ulimit -f) is a full disk: the run says so and fails, the packet and
// its resume file stay, and the rerun without the limit stores every message once.
TEST(BrevutilImport, a_file_size_limit_fails_the_run_instead_of_killing_it) {
    MailSystem sys;
    std::string config = write_config(sys);
    std::string messages;
    // The 40 texts come to more than 40000 bytes, against the 16384 that a bash limit of 16 blocks
    // of 1024 bytes allows for one file. The numbered subjects let the end of the test check the
    // order.
    for (int i = 0; i < 40; ++i) {
        RawMessage m;
        m.subj = "msg " + std::to_string(i);
        m.text = "AREA:FIDO.CHAT\r" + std::string(1000, static_cast<char>('a' + i % 26)) + "\r";
        messages += raw_message(m);
    }
    std::string packet = sys.settings.inbound + "4e2f0a1b.pkt";
    ASSERT_TRUE(platform::write_whole_file(packet, raw_header({}) + messages + packet_end));
    Printed limited = brevutil_printed(config, "import", "ulimit -f 16");
    EXPECT_EQ(limited.status, 1) << limited.out;
    EXPECT_TRUE(platform::file_exists(packet));
    EXPECT_NE(limited.out.find("packet kept"), std::string::npos) << limited.out;
    EXPECT_EQ(brevutil(config, "import"), 0);
    EXPECT_FALSE(platform::file_exists(packet));
    EXPECT_FALSE(platform::file_exists(packet + ".RSM"));
    auto stored = sys.headers(2);
    EXPECT_EQ(stored.size(), 40u);
    // A message stored twice, lost or moved by the resumed run would shift the subjects against
    // their index.
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].subj, "msg " + std::to_string(i));
}

} // namespace

TEST(BrevutilImport, a_log_holds_the_totals_without_a_line_per_message) {
    MailSystem sys;
    std::string config = write_config(sys);
    std::string messages;
    for (int i = 0; i < 3; ++i) {
        RawMessage m;
        m.text = "AREA:FIDO.CHAT\rtext " + std::to_string(i) + "\r";
        messages += raw_message(m);
    }
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "4e2f0a1b.pkt",
                                           raw_header({}) + messages + packet_end));
    std::string out = sys.root + "out.txt";
    // Both output streams go to the file, so the checks below also cover what is written to
    // standard error.
    std::string cmd = platform::shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") +
                      " --config " + platform::shell_quote(config) + " import > " +
                      platform::shell_quote(out) + " 2>&1";
    EXPECT_EQ(platform::run_command(cmd), 0);
    std::string printed = platform::read_whole_file(out).value_or("");
    // The newline in the searched text keeps a total of 30 or 31 from passing as 3.
    EXPECT_NE(printed.find("Total msgs imported: 3\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Pkt area"), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\r'), std::string::npos) << printed;
}
