// The help index: topic headers, window sizes, the limits, and the shipped file.
#include "ui/help.h"
#include "ui/help_file.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace ui;

namespace {

// The path ends with a separator, so a file name can be appended directly.
std::string temp_dir() {
    return test_support::scratch_dir("help");
}

// Lines ahead of the first '<' are dropped. A name is the eight characters after the '<', blanks
// included, so the 'x' after "second  " is not part of it.
TEST(HelpIndex, skips_comment_lines_before_the_first_topic) {
    auto topics = help_parse_index("a comment\n<first   \none\n<second  x\ntwo\n");
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].name, "first   ");
    EXPECT_EQ(topics[1].name, "second  ");
}

// Rows are the text lines plus 3: 3 + 3 = 6. Width is the longest line, counted with its line
// feed, plus 2: 41 + 2 = 43. The lines come back with their line feeds.
TEST(HelpIndex, three_lines_give_rows_and_width_of_the_window) {
    std::string text = "<mainmenu\n" + std::string(40, 'x') + "\nshort\nmid line\n";
    auto topics = help_parse_index(text);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].rows, 6);
    EXPECT_EQ(topics[0].width, 43);
    auto lines = help_topic_lines(text, topics[0]);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(40, 'x') + "\n");
    EXPECT_EQ(lines[2], "mid line\n");
}

// The header of the next topic ends this one with no text: 0 + 3 = 3 rows. With no line to
// measure, the width is the least one, 18.
TEST(HelpIndex, empty_topic_has_the_minimum_window) {
    auto topics = help_parse_index("<a       \n<b       \n");
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].rows, 3);
    EXPECT_EQ(topics[0].width, 18);
}

TEST(HelpIndex, end_line_and_topic_limit_stop_the_index) {
    // "<end>" closes the first topic, which keeps 1 + 3 = 4 rows, and stops the reading, so "two"
    // is never indexed.
    auto topics = help_parse_index("<one     \ntext\n<end>\n<two     \nmore\n");
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].rows, 4);

    std::string many;
    for (int i = 0; i < 160; ++i)
        many += "<t" + std::to_string(1000 + i) + "  \nline\n";
    topics = help_parse_index(many);
    ASSERT_EQ(topics.size(), help_max_topics);
    // Numbering starts at 1000, so t1149 is the 150th and last topic kept. Its 4 rows show that
    // the text of the dropped topics after it is not added to it. The name has seven characters
    // because the header line ends there.
    EXPECT_EQ(topics.back().name, "t1149  ");
    EXPECT_EQ(topics.back().rows, 4);
}

// The 100 characters and their line feed are cut into 79 and 21 plus the line feed, giving 2 + 3 =
// 5 rows. The first piece has no line feed, so the width is 79 + 2 = 81. help_topic_lines must cut
// where the index did, or the window would not fit the lines.
TEST(HelpIndex, long_lines_are_read_in_pieces_of_79) {
    std::string text = "<long    \n" + std::string(100, 'y') + "\n";
    auto topics = help_parse_index(text);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].rows, 5);
    EXPECT_EQ(topics[0].width, 81);
    auto lines = help_topic_lines(text, topics[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 79u);
    EXPECT_EQ(lines[1], std::string(21, 'y') + "\n");
}

TEST(HelpIndex, dos_line_ends_read_as_plain_line_feeds) {
    std::string text = "<dos     \r\nthe first line of twenty\r\nline two\r\n";
    auto topics = help_parse_index(text);
    ASSERT_EQ(topics.size(), 1u);
    // 24 characters, one line feed and 2 make 27; a carriage return left in would make it 28.
    EXPECT_EQ(topics[0].width, 27);
    auto lines = help_topic_lines(text, topics[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "line two\n");
}

// Keys are padded with blanks and compared with case. "mainmenu and more" is found by its first
// eight characters, but the header "<to" is too short to equal "to" padded to eight, so it gives
// -1, as the empty key does.
TEST(HelpTopicKey, only_the_first_eight_characters_count_exactly) {
    HelpState &h = help_state();
    h.topics = help_parse_index("<mainmenu and more\nx\n<to\ny\n<paths   \nz\n");
    struct Case {
        const char *key;
        int want;
    };
    for (auto c : {Case{"mainmenu  ", 0}, Case{"mainmenX  ", -1}, Case{"MAINMENU  ", -1},
                   Case{"to        ", -1}, Case{"paths     ", 2}, Case{"", -1}}) {
        set_help_topic(c.key, 30, 10);
        EXPECT_EQ(h.current, c.want) << c.key;
    }
    EXPECT_EQ(h.left, 30);
    EXPECT_EQ(h.top, 10);
    // The state is shared by the whole program, so the made-up topics must not stay for later
    // tests.
    h = HelpState{};
}

TEST(HelpFile, found_along_path_before_the_data_directory) {
    std::string data = temp_dir(), on_path = temp_dir();
    ASSERT_TRUE(platform::write_whole_file(data + help_file_name, "<a       \n"));
    auto old_path = platform::env_get("PATH");
    platform::env_set("PATH", on_path);
    // The PATH directory holds no help file yet, so the search falls through to the data
    // directory.
    EXPECT_EQ(find_help_file({data}), data + help_file_name);
    // Cuts the trailing separator off the directory; the search has to put it back to give the
    // same path.
    EXPECT_EQ(find_help_file({data.substr(0, data.size() - 1)}), data + help_file_name);
    // Both directories now hold the file, and the one on PATH wins.
    ASSERT_TRUE(platform::write_whole_file(on_path + help_file_name, "<b       \n"));
    EXPECT_EQ(find_help_file({data}), on_path + help_file_name);
    platform::env_set("PATH", old_path.value_or(""));
}

// Each key is ten characters, padded with blanks, but only the first eight select a topic:
// "beforehead" finds a header that starts with "beforehe". A key added here needs its topic in the
// shipped file.
const char *const program_topic_keys[] = {
    "addresses ", "afterheade", "afterprint", "aftertext ", "arealist  ", "areas     ",
    "atpost    ", "backward  ", "baudedit  ", "beforehead", "bodytext  ", "bombnet   ",
    "bombzone  ", "bookaddr  ", "bookchrs  ", "bookedit  ", "booklist  ", "bookname  ",
    "booksubj  ", "bottommarg", "carbcost  ", "carbnet   ", "carbnode  ", "carbon    ",
    "carbonto  ", "carbpoint ", "carbzone  ", "changeorig", "cityedit  ", "cost      ",
    "costedit  ", "d_point   ", "d_zone    ", "delcarbon ", "deleteorig", "dest_net  ",
    "dest_node ", "destdomain", "divert    ", "edithelp  ", "exclude   ", "export#   ",
    "exportname", "fidoattr  ", "filehelp  ", "findarea  ", "findfrom  ", "findsubj  ",
    "findto    ", "flagedit  ", "forward   ", "fromprint ", "headonly  ", "infof1    ",
    "infof2    ", "infof3    ", "killarea  ", "killfrom  ", "killsubj  ", "killto    ",
    "kmenu     ", "leftmargin", "listtouse ", "lithelp   ", "low       ", "macrohelp ",
    "mainmenu  ", "marked    ", "markfrom  ", "markto    ", "matchany  ", "messages  ",
    "messlist  ", "morbattr  ", "mousekeys ", "movearea  ", "movemess  ", "nameedit  ",
    "names     ", "net       ", "netedit   ", "nodeedit  ", "noquotes  ", "pagelength",
    "passedit  ", "paths     ", "phoneedit ", "quotestrng", "quotshelp ", "readkeys  ",
    "regex     ", "reset     ", "searchprnt", "srchlist  ", "subj      ", "textwidth ",
    "timesread ", "to        ", "tome      ", "topmargin ", "toprint   ", "typeedit  ",
    "yesnohelp ", "zone      ", "zoneedit  ",
};

// The text is read apart from load_help because help_topic_lines takes a topic together with the
// text it was indexed from; both must come from the same path.
TEST(ShippedHelpFile, every_topic_key_of_the_program_has_text) {
    std::string path = std::string(BREVORA_SOURCE_DIR) + "/data/" + help_file_name;
    auto text = platform::read_whole_file(path);
    ASSERT_TRUE(text.has_value()) << path;
    load_help(path);
    for (const char *key : program_topic_keys) {
        set_help_topic(key, 0, 0);
        const HelpTopic *t = current_help_topic();
        ASSERT_NE(t, nullptr) << "no topic for \"" << key << "\"";
        auto lines = help_topic_lines(*text, *t);
        ASSERT_FALSE(lines.empty()) << key;
        // A header followed by an empty line still yields one line, so the first line must also
        // hold something besides blanks.
        EXPECT_NE(lines[0].find_first_not_of(" \n"), std::string::npos) << key;
    }
    load_help(std::nullopt);
}

// With the line feed and 2 counted in, a line may have at most 77 characters: 77 + 1 + 2 = 80. A
// topic may have at most 22 lines: 22 + 3 = 25.
TEST(ShippedHelpFile, every_topic_window_fits_an_80_by_25_screen) {
    auto text =
        platform::read_whole_file(std::string(BREVORA_SOURCE_DIR) + "/data/" + help_file_name);
    ASSERT_TRUE(text.has_value());
    for (const auto &t : help_parse_index(*text)) {
        EXPECT_LE(t.width, 80) << t.name;
        EXPECT_LE(t.rows, 25) << t.name;
    }
}

} // namespace
