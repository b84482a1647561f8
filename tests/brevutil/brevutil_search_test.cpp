// brevutil search on a base with hits in several areas: the lines, the fields, the exit
// codes, and subjects from other systems kept off the terminal.
#include "platform/files.h"
#include "platform/process.h"
#include "support/demo_base.h"
#include "support/stored_message.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a small base of three areas and runs the built brevutil's search on it, checking the
// printed lines and the exit code. The messages are laid out so that the word "modem" sits in a
// different field of each one in areas 1 and 2, which lets a case tell the fields apart by its
// hits. A second group searches the demo base, where the text has to be unpacked first. In both,
// the pattern passes through the shell, so quoting matters.
class BrevutilSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::write_whole_file(
            dir.file("brev.cfg"), "ALIAS Sysop\nUSERNUMBER 1\nPATH " + dir.path() + "\n"));
        // The third figure after the comma is the area number, here 1, 2 and 3, which the messages
        // below refer to.
        ASSERT_TRUE(platform::write_whole_file(dir.file("MSGAREAS.MRB"),
                                               "Local,16 0 1 0 0\nChat,16 0 2 0 0\n"
                                               "Files,16 0 3 0 0\n"));
        using test_support::TestMessage;
        // "modem" is in the subject of 1/1, the addressee of 1/2, the text of 2/1 and the sender
        // of 2/2. Area 3 has no hit.
        const std::pair<std::uint16_t, TestMessage> messages[] = {
            {1, {.from = "Anna", .subj = "Modem speeds", .text = "28800 here\r"}},
            {1, {.from = "Bo", .to = "Modem Man", .subj = "Hello", .text = "hi\r"}},
            {2, {.from = "Cy", .subj = "Re: tabs\tand \x1b[2Jescapes", .text = "a MODEM\r"}},
            {2, {.from = "Modem Fan", .subj = "Nothing", .text = "nothing\r"}},
            {3, {.subj = "Files", .text = "none\r"}},
        };
        // Messages are numbered within their area in the order they are appended, and the expected
        // lines rely on that order.
        for (const auto &[area, m] : messages)
            ASSERT_TRUE(test_support::append_test_message(dir.path(), area, m));
    }
    std::string search(const std::string &args) {
        const std::string cmd = test_support::brevutil_tool() + " --config " +
                                platform::shell_quote(dir.file("brev.cfg")) + " search " + args +
                                " >" + platform::shell_quote(dir.file("out")) +
                                " 2>/dev/null </dev/null";
        // Kept in a member, so it always belongs to the latest search: a test must call search
        // before it looks at the code.
        exit_code = platform::run_command(cmd);
        // An output file that cannot be read gives "?", which no case expects, rather than the
        // empty text of a search without hits.
        return platform::read_whole_file(dir.file("out")).value_or("?");
    }
    test_support::TempDir dir{"brevutil_search"};
    int exit_code = -1;
};

TEST_F(BrevutilSearch, prints_area_number_and_subject_of_each_hit) {
    // The code is 0 with a hit and 1 without one. Printed subjects show a tab as \x09 and an
    // escape as \x1b, so a stored subject cannot steer the terminal. Repeated --field options add
    // up: from and to together find 1/2 and 2/2. After "--" the word --all is a pattern, not an
    // option.
    struct Case {
        const char *args;
        const char *printed;
        int exit_code;
    } cases[] = {
        {"modem",
         "1\t1\tModem speeds\n1\t2\tHello\n2\t1\tRe: tabs\\x09and \\x1b[2Jescapes\n"
         "2\t2\tNothing\n",
         0},
        {"--all modem",
         "1\t1\tModem speeds\n1\t2\tHello\n2\t1\tRe: tabs\\x09and \\x1b[2Jescapes\n"
         "2\t2\tNothing\n",
         0},
        {"--field subj modem", "1\t1\tModem speeds\n", 0},
        {"--field body modem", "2\t1\tRe: tabs\\x09and \\x1b[2Jescapes\n", 0},
        {"--field from --field to modem", "1\t2\tHello\n2\t2\tNothing\n", 0},
        {"--area 2 modem", "2\t1\tRe: tabs\\x09and \\x1b[2Jescapes\n2\t2\tNothing\n", 0},
        {"--regex --field body '^[0-9]{5} '", "1\t1\tModem speeds\n", 0},
        {"--regex --field subj '^re: tabs'", "", 1}, // the subject is compared without "Re: "
        {"--regex --field subj '^tabs'", "2\t1\tRe: tabs\\x09and \\x1b[2Jescapes\n", 0},
        {"'[0-9]{5}'", "", 1}, // plain: no metacharacters
        {"--area 3 modem", "", 1},
        {"--area 9 modem", "", 1},
        {"-- --all", "", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(search(c.args), c.printed) << c.args;
        EXPECT_EQ(exit_code, c.exit_code) << c.args;
    }
}

TEST_F(BrevutilSearch, wrong_command_lines_and_patterns_are_usage_errors) {
    // Among these are no pattern at all, an empty one, two of them, options lacking their value,
    // and --all together with --area. Code 2 keeps them apart from a search that merely found
    // nothing.
    for (const char *args : {"", "--all --area 1 x", "--area 0 x", "--area", "--field name x",
                             "--field", "a b", "--regex '(unclosed'", "--bogus x", "''"}) {
        (void)search(args);
        EXPECT_EQ(exit_code, 2) << args;
    }
}

// The run of letters can be split into ones and twos in a huge number of ways, eight for just five
// letters, and the "!" after it makes every one of them fail. A matcher that tries them all would
// not finish; the search has to end as one without a hit.
TEST_F(BrevutilSearch, a_hostile_pattern_ends_with_no_hit) {
    ASSERT_TRUE(test_support::append_test_message(
        dir.path(), 3, {.subj = "Long", .text = std::string(20000, 'a') + "!\r"}));
    EXPECT_EQ(search("--regex --field body '(a|aa)+$'"), "");
    EXPECT_EQ(exit_code, 1);
}

} // namespace

namespace {

// The demo's long articles are stored Packed: their texts are unpacked for the body search.
TEST(BrevutilSearchDemo, finds_words_inside_packed_texts) {
    test_support::TempDir dir("brevutil_search_demo");
    const std::string base = dir.file("base");
    ASSERT_EQ(test_support::make_demo_base(dir.path()), 0);
    const std::string in_base = test_support::in_demo_base(base);
    ASSERT_EQ(platform::run_command(in_base + "headers 7 >headers 2>/dev/null"), 0);
    const std::string headers = platform::read_whole_file(base + "/headers").value_or("");
    // Makes sure the message is still stored Packed; otherwise a hit below would say nothing about
    // unpacking.
    ASSERT_EQ(headers.rfind("1\tStd->[--------X-------]  Extra->[--------XX------]", 0), 0u)
        << "message 7/1 is no longer Packed: " << headers.substr(0, 200);
    ASSERT_EQ(platform::run_command(in_base + "text 7 1 >text 2>/dev/null"), 0);
    std::string text = platform::read_whole_file(base + "/text").value_or("");
    // Without this a closing line break would leave the last line empty.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    const std::size_t line = text.find_last_of("\r\n");
    // A text without any line break is taken whole.
    const std::string last_line = text.substr(line == std::string::npos ? 0 : line + 1);
    ASSERT_GE(last_line.size(), 8u);
    // Words from the end of the text are found only if it was unpacked that far.
    const std::string phrase = last_line.substr(0, 8);
    // The phrase goes between single quotes on the command line, and a quote inside it would end
    // the pattern early.
    ASSERT_EQ(phrase.find('\''), std::string::npos);
    ASSERT_EQ(platform::run_command(in_base + "search --area 7 --field body '" + phrase +
                                    "' >out 2>/dev/null"),
              0)
        << phrase;
    const std::string printed = platform::read_whole_file(base + "/out").value_or("");
    EXPECT_EQ(printed.rfind("7\t1\t", 0), 0u) << printed;
}

} // namespace
