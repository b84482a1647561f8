// The information pages: the state text, the attribute words, the area analysis and the
// way between the pages.
#include "tools/information.h"

#include "msgbase/message_base.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "tools_screen.h"

#include <gtest/gtest.h>

using namespace tools;
using tools_test::keys;
using tools_test::script;

namespace {

// Checks the texts behind the information pages, then the pages themselves. The attribute, state
// and analysis tests call the functions that build the texts and compare the results, with small
// files in a temporary folder standing for a message base. The screen tests queue keys, run
// show_information to its end and look at the screen recorded before each key, so the index of a
// screen follows from the order of the keys.
TEST(AreaAttributes, picture_and_words_in_their_three_lines) {
    struct Case {
        std::uint16_t attr;
        const char *picture, *words;
    };
    // The picture runs from the lowest bit on the left to the highest on the right. The words keep
    // their three line ends even when no bit is set, so the layout does not shift.
    for (auto c : {
             Case{msgbase::area_echo | msgbase::area_comp_ok, "[----X----------X]",
                  "Echo \n \n CompOK\n"},
             Case{0, "[----------------]", "\n \n \n"},
             Case{0xFFFF, "[XXXXXXXXXXXXXXXX]",
                  "NoOrigins ANSI Private Public Echo Net\n MCI ReadOnly Alternate Alt Echo "
                  "Anonymous Real\n Extern Force Assoc CompOK\n"},
         }) {
        EXPECT_EQ(area_attribute_picture(c.attr), c.picture);
        EXPECT_EQ(area_attribute_words(c.attr), c.words);
    }
}

TEST(InformationText, states_memory_lines_path_nodelist_and_identity) {
    test_support::TempDir dir("info");
    InformationSources s;
    s.lines = 300;
    s.current_path = dir.path();
    s.area.attr = msgbase::area_echo;
    // The echo attribute has the value 16, which is bit 4: the fifth place in the picture and the
    // number in parentheses after it.
    s.area.alias_index = 2;
    // Both indexes count from 1: alias 2 picks the second user name, "Joe Alias", and address 1
    // the first and only address.
    s.area.address_index = 1;
    s.user_names = {"Sysop", "Joe Alias"};
    s.own_addresses = {{2, 250, 1, 0, "fidonet"}};
    std::string t = information_state_text(s, 123456);
    EXPECT_EQ(t, "\n\n  Memory remaining: 123456 bytes\n  Line pointers: 300"
                 "\n  Current Message Directory:\n " +
                     dir.path() +
                     "\n No nodelist in use\n"
                     "\n\n  Current area attributes: [----X-----------] (16)\n\n Echo \n \n \n"
                     "  Area alias: \"Joe Alias\"\n  Area addr: 2:250/1.0@fidonet");

    // With a node count above zero, the nodelist folder and the state of its user files replace
    // the "No nodelist in use" line. Only the index file is written here.
    s.nodelist_nodes = 42;
    s.nodelist_dir = dir.path();
    ASSERT_TRUE(platform::write_whole_file(dir.file("FidoUser.IDX"), "x"));
    t = information_state_text(s, 0);
    EXPECT_NE(t.find("\n  42 Nodes listed in nodelist in path:\n " + dir.path() +
                     "\n  Indexed No  FidoUser.Lst is available\n"),
              std::string::npos)
        << t;
}

TEST(AreaAnalysis, lists_files_counts_and_totals_of_one_area) {
    test_support::TempDir dir("analysis");
    msgbase::AreaTable table;
    table.entries.push_back({"A very long area name", 0, 0, 1, 0, 0});
    // A header record takes 190 bytes, so 380 bytes make 2 messages. The text file's 1000 bytes
    // bring the total to 1380, and the missing MDUPS adds nothing.
    ASSERT_TRUE(platform::write_whole_file(dir.file("MDATA.001"), std::string(380, 'h')));
    ASSERT_TRUE(platform::write_whole_file(dir.file("MTEXT.001"), std::string(1000, 't')));
    AreaAnalysis a = analyse_area(dir.path(), "MDATA.001", 380, &table);
    // The area name is cut to 12 characters, the last of which is a blank here.
    EXPECT_EQ(a.text, "Area #0001: MDATA.001: 380 bytes (2 msgs) [A very long ]\n            " +
                          dir.file("MTEXT.001") +
                          ": 1000 bytes\n           Missing MDUPS\n"
                          "Total size area #0001: 1380 bytes");
    EXPECT_EQ(a.total, 1380u);
    // The extension is a hexadecimal number: 01a is area 26. No such file exists, so the size
    // shown is the one passed in.
    a = analyse_area(dir.path(), "MDATA.01a", 0, &table);
    EXPECT_EQ(a.text, "Area #0026: MDATA.01a: 0 bytes (0 msgs) [Not in MSGAREAS.MRB]\n"
                      "            Missing MTEXT\n           Missing MDUPS\n"
                      "Total size area #0026: 0 bytes");
}

class InformationScreen : public tools_test::ToolsScreen {};

TEST_F(InformationScreen, pages_two_and_three_lead_back_to_page_one) {
    test_support::TempDir dir("pages");
    ASSERT_TRUE(platform::write_whole_file(dir.file("MDATA.001"), std::string(190, 'h')));
    ASSERT_TRUE(platform::write_whole_file(dir.file("MDATA.01a"), std::string(380, 'h')));
    ASSERT_TRUE(platform::write_whole_file(dir.file("MDUPS.01a"), std::string(10, 'd')));
    msgbase::AreaTable table;
    table.entries.push_back({"Local", 0, 0, 1, 0, 0});
    InformationSources s;
    s.current_path = dir.path();
    s.areas = &table;
    // The second and tenth entries are filled and appear as 02 and 10; the empty first one must
    // get no line at all.
    s.function_keys = {"", "make news", "", "", "", "", "", "", "", "ls -l"};
    // F2 opens page two and Page Down page three, and x leads back from each. The five screens are
    // therefore pages 1, 2, 1, 3 and 1, and q on the last one ends the call.
    keys({ui::key_f2, 'x', ui::key_page_down, 'x', 'q'});
    show_information(s);
    const auto &screens = script().screens;
    ASSERT_EQ(screens.size(), 5u);
    EXPECT_NE(screens[0].find("Quick Information on Brevora"), std::string::npos);
    EXPECT_NE(screens[0].find("F1, F2, F3 or Any Key"), std::string::npos);
    EXPECT_NE(screens[1].find("02. make news "), std::string::npos) << screens[1];
    EXPECT_NE(screens[1].find("10. ls -l "), std::string::npos);
    EXPECT_EQ(screens[1].find("01."), std::string::npos);
    EXPECT_NE(screens[2].find("Quick Information on Brevora"), std::string::npos);
    const std::string &analysis = screens[3];
    // A directory can be read in any order, so the positions are compared to make sure that the
    // areas are listed by number.
    std::size_t first = analysis.find("Area #0001: MDATA.001: 190 bytes (1 msgs) [Local]");
    std::size_t second = analysis.find("Area #0026: MDATA.01a: 380 bytes (2 msgs)");
    EXPECT_NE(first, std::string::npos) << analysis;
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(analysis.find("MDUPS.01a: 10 bytes"), std::string::npos);
    // The sum covers the duplicates file too: 190 + 380 + 10 = 580.
    EXPECT_NE(analysis.find("2 message areas occupy 580 bytes"), std::string::npos);
    EXPECT_NE(screens[4].find("Quick Information on Brevora"), std::string::npos);
    EXPECT_EQ(ui::top_window(), nullptr);
}

TEST_F(InformationScreen, an_empty_directory_has_no_message_areas) {
    test_support::TempDir dir("empty");
    InformationSources s;
    s.current_path = dir.path();
    // The digit 3 opens the analysis page as Page Down does, and Escape leaves from page one as q
    // does.
    keys({'3', 'x', ui::key_escape});
    show_information(s);
    ASSERT_EQ(script().screens.size(), 3u);
    EXPECT_NE(script().screens[1].find("No message areas"), std::string::npos);
}

} // namespace
