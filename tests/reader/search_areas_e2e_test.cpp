// The list search of the real program on the demo inside tmux: a regular expression over
// all areas lists hits from two areas, and Enter reads the one lit in its own area.
#include "msgbase/message_base.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DemoSearchAreas : public test_support::DemoTerminal {};

TEST_F(DemoSearchAreas, a_regex_over_all_areas_lists_hits_of_two_areas_and_enter_reads_one) {
    const unsigned area6 = msgbase::count_messages_quietly(demo + "/", 6);
    ASSERT_GE(area6, 5u);
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for(" in Area #1")) << t.screen();

    t.keys({"F6"});
    ASSERT_TRUE(t.wait_for(" Message Search Criteria ")) << t.screen();
    EXPECT_NE(t.screen().find(" Areas:   "), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find(" Regex: [-] "), std::string::npos) << t.screen();
    // Subj is the third field; Areas and Regex come after the fourth body text.
    t.keys({"Down", "Down", "^(route test|new file: t[a-z]+\\.txt)$"});
    for (int i = 0; i < 9; ++i)
        t.keys({"Down"});
    t.keys({"ALL", "Down", "X", "F10"});
    ASSERT_TRUE(t.wait_for(" Search Results: 2 found -- Enter to read ")) << t.screen();
    const std::string list = t.screen();
    EXPECT_NE(list.find("   2     8  "), std::string::npos) << list;
    EXPECT_NE(list.find("Route test"), std::string::npos) << list;
    EXPECT_NE(list.find("   6     5  "), std::string::npos) << list;
    EXPECT_NE(list.find("New file: TIPS.TXT"), std::string::npos) << list;

    t.keys({"Down", "Enter"});
    ASSERT_TRUE(t.wait_for("#5 of " + std::to_string(area6) + " in Area #6")) << t.screen();
    EXPECT_NE(t.screen().find("New file: TIPS.TXT"), std::string::npos) << t.screen();

    // The same criteria again from the new area; Escape keeps the message read.
    t.keys({"C-l"});
    ASSERT_TRUE(t.wait_for(" Search Results: 2 found -- Enter to read ")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("#5 of " + std::to_string(area6) + " in Area #6")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
}

} // namespace
