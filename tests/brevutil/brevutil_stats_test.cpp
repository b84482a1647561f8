// brevutil stats AREA on the demo base: the breakdown's counts, as plain text.
#include "msgbase/area_change.h"
#include "msgbase/area_table.h"
#include "msgbase/new_message.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/demo_base.h"
#include "support/temp_dir.h"
#include "tools/echo_breakdown.h"

#include <gtest/gtest.h>

#include "support/stored_message.h"
#include <string>

namespace {

// Compares the printed output of brevutil's stats command with a breakdown worked out in the test
// itself from the same demo area. A second test builds a tiny area by hand, where the counts are
// known beforehand, to check how empty subjects are grouped. Both run the built program through
// the shell and read its output back from a file.
TEST(BrevutilStats, prints_the_counts_of_the_breakdown) {
    test_support::TempDir dir("stats");
    const std::string base = dir.file("base");
    ASSERT_EQ(test_support::make_demo_base(dir.path()), 0);
    const std::string cmd = test_support::in_demo_base(base) + "stats 3 >out 2>err </dev/null";
    ASSERT_EQ(platform::run_command(cmd), 0);
    std::string printed = platform::read_whole_file(base + "/out").value_or("");

    msgbase::MessageBaseState state;
    // The slash is added because file names are joined straight on to this path.
    state.current_path = base + "/";
    msgbase::AreaSettings settings;
    settings.areas_file = "MSGAREAS.MRB";
    msgbase::AreaTable areas = msgbase::load_areas(settings, state.current_path);
    msgbase::Identity identity;
    // Has to come before the scan: it makes area 3 current, and the message count and the area
    // name used below are those of the current area.
    ASSERT_TRUE(msgbase::change_area(state, areas, settings, identity, 3));
    tools::Breakdown b = tools::scan_breakdown(state, 1, state.message_count);
    // The printed tables are in sorted order, so the entries have to be sorted before they are
    // laid out.
    tools::sort_breakdown(b);
    // An empty area would give empty tables on both sides, and the comparison would prove little.
    ASSERT_GT(b.scanned, 0u);
    ASSERT_FALSE(b.origins.entries.empty());
    const std::string tables = tools::breakdown_tables(b, "\n", true);
    EXPECT_EQ(printed, "Summary of echo area #3  \"" + state.current_area_entry.name +
                           "\":\nScanned " + std::to_string(b.scanned) + " msgs\n\n" + tables);
    // Area 0 is refused as a usage error, before any question of what the base holds.
    EXPECT_EQ(platform::run_command(test_support::brevutil_tool() + " stats 0 >/dev/null 2>&1"), 2);
}

// Subjects that are empty, or become empty without "RE:", are one entry of the subjects
// table, so that its total is the number of messages scanned.
TEST(BrevutilStats, empty_subjects_are_counted_as_one_entry) {
    test_support::TempDir dir("stats_empty");
    using platform::shell_quote;
    const std::string base = dir.file("base") + "/";
    ASSERT_EQ(platform::run_command("mkdir -p " + shell_quote(base)), 0);
    ASSERT_TRUE(platform::write_whole_file(dir.file("brevora.cfg"),
                                           "ALIAS Sysop\nUSERNUMBER 1\nADDRESS 1:100/2\nPATH " +
                                               base + "\n"));
    ASSERT_TRUE(platform::write_whole_file(base + "MSGAREAS.MRB", "Chat,16 0 2 0 0\n"));
    // The first three subjects are empty once "Re:" is taken off, whatever its case, so they
    // should share one entry; "Hello" is the other.
    for (const char *subj : {"", "Re: ", "RE:", "Hello"}) {
        msgbase::MessageHeader h;
        h.from = "Anna";
        h.to = "All";
        h.subj = subj;
        h.attr2 = msgbase::attr2_echo;
        ASSERT_GT(test_support::append_message(base, 2, h, "text\r",
                                               platform::LocalTime{2026, 1, 2, 3, 4, 5, 6, 0}),
                  0);
    }
    const std::string cmd = test_support::brevutil_tool() + " --config " +
                            shell_quote(dir.file("brevora.cfg")) + " stats 2 >" +
                            shell_quote(dir.file("out")) + " 2>&1 </dev/null";
    ASSERT_EQ(platform::run_command(cmd), 0);
    const std::string printed = platform::read_whole_file(dir.file("out")).value_or("");
    const std::size_t subjects = printed.find("Subject ");
    ASSERT_NE(subjects, std::string::npos) << printed;
    // Cut from the subjects heading onwards, so that a match in an earlier table cannot satisfy
    // the checks.
    const std::string table = printed.substr(subjects);
    // The shared entry has no name to show, so its line begins with 60 blanks.
    EXPECT_NE(table.find("\n" + std::string(60, ' ')), std::string::npos) << table;
    // Three of the four messages, which is 75%.
    EXPECT_NE(table.find("  3  (75%)"), std::string::npos) << table;
    EXPECT_NE(table.find("Hello"), std::string::npos) << table;
}

} // namespace
