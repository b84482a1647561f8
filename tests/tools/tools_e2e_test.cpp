// The utilities in the real program in a terminal, on the demo base.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"
#include "tools/echo_breakdown.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The demo's messages as the utilities left them.
class DemoBase : public test_support::DemoTerminal {
  protected:
    // Reads from the demo's files through a fresh state, so it shows what the program has really
    // stored.
    msgbase::MessageHeader header(std::uint16_t area, std::uint16_t n) const {
        msgbase::MessageBaseState b = test_support::stored_area(demo + "/", area, n);
        (void)msgbase::read_header(b, false);
        return b.current_header;
    }
    std::uint16_t count(std::uint16_t area) const {
        return msgbase::count_messages_quietly(demo + "/", area);
    }
};

class KillJunkInTerminal : public DemoBase {};
class BreakdownInTerminal : public DemoBase {};

TEST_F(KillJunkInTerminal, marks_exactly_the_messages_of_the_sender_in_the_area) {
    // The demo may hold deleted messages already. Their marks are noted before the program starts,
    // with message n at index n - 1, so that only new ones count as killed.
    std::vector<bool> deleted_before;
    for (std::uint16_t n = 1; n <= count(3); ++n)
        deleted_before.push_back(header(3, n).attr2 & msgbase::attr2_deleted);
    ASSERT_TRUE(start_brevora("[K]ill Junk")) << t.screen();
    t.keys({"K"});
    // Keys sent before the form is up could go to the menu, so each step waits for its screen
    // first.
    ASSERT_TRUE(t.wait_for("Kill Junk Msgs")) << t.screen();
    // From: the same length as the start value, so nothing of it is left.
    t.keys({"Ida Jansson", "Down", "Down", "Down", "3", "Down", "x", "F10"});
    ASSERT_TRUE(t.wait_for("[K]ill Junk")) << t.screen();
    t.keys({"d"});
    // The files are read only after the program has ended, when it can no longer be writing to
    // them.
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();

    int killed = 0;
    for (std::uint16_t n = 1; n <= count(3); ++n) {
        msgbase::MessageHeader h = header(3, n);
        bool deleted = h.attr2 & msgbase::attr2_deleted;
        // Checked in both directions: the sender's messages must be deleted, and all others must
        // keep the mark they had.
        EXPECT_EQ(deleted, h.from == "Ida Jansson" || deleted_before[n - 1u]) << n << " " << h.from;
        killed += deleted && !deleted_before[n - 1u];
    }
    // Without this the test would also pass if the demo had no message of this sender that was
    // still undeleted.
    EXPECT_GT(killed, 0);
    // The same sender's messages in area 1 show that the pass kept to the area given in the form.
    for (std::uint16_t n = 1; n <= count(1); ++n)
        EXPECT_FALSE(header(1, n).attr2 & msgbase::attr2_deleted &&
                     header(1, n).from == "Ida Jansson");
}

TEST_F(BreakdownInTerminal, the_report_file_holds_the_counts_of_the_area) {
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"PageDown", "PageDown"}); // area 3, an echo area
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    t.keys({"/"});
    ASSERT_TRUE(t.wait_for("Rstr Pos")) << t.screen();
    t.keys({"Left", "Enter"}); // the last bar, Misc
    ASSERT_TRUE(t.wait_for("Breakdown Echo")) << t.screen();
    for (int i = 0; i < 14; ++i)
        t.keys({"Down"});
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Start at which #:")) << t.screen();
    t.keys({"00001", "Enter"});
    ASSERT_TRUE(t.wait_for("End at which #:")) << t.screen();
    t.keys({"65535", "Enter"}); // past the count: to the last message
    ASSERT_TRUE(t.wait_for("Export filename:")) << t.screen();
    // Enter takes the file name that the program offers, and the report is read back below under
    // that name.
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Any key")) << t.screen();
    t.keys({"x"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    EXPECT_TRUE(quit_from_reader("Escape", "d")) << t.screen();

    msgbase::MessageBaseState base;
    ASSERT_TRUE(test_support::enter_listed_area(base, demo + "/", 3));
    // The expected numbers come from scanning the same area here, so the test does not depend on
    // fixed counts. It compares the report with the scan and does not prove the counting itself.
    tools::Breakdown b = tools::scan_breakdown(base, 1, base.message_count);
    // The report lists its tables sorted, so the scan must be sorted before its tables are made
    // into text.
    tools::sort_breakdown(b);
    // A missing report becomes an empty text, which fails the search below. The block is searched
    // for, not compared whole, so other text may stand around it.
    std::string report = platform::read_whole_file(demo + "/ECHOBDN.003").value_or("");
    EXPECT_NE(report.find(" Summary of echo area #3  \"" + base.current_area_entry.name +
                          "\":\r\n Scanned " + std::to_string(b.scanned) + " msgs\r\n\r\n" +
                          tools::breakdown_tables(b, "\r\n", true)),
              std::string::npos)
        << report;
}

} // namespace
