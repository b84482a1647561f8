// The echo breakdown: counting and ordering, origins, the tables and the dialog's report.
#include "tools/echo_breakdown.h"

#include "msgbase/area_table.h"
#include "platform/files.h"
#include "tools_base.h"
#include "tools_screen.h"

#include <gtest/gtest.h>

#include <deque>

using namespace tools;
using tools_test::keys;
using tools_test::script;

namespace {

// Flattens the list in its present order, one "text=count " per entry, so a single comparison
// checks spelling, counts and order together. A blank follows each entry, the last one too, so an
// expected string must end in a blank.
std::string order_of(const CountList &l) {
    std::string out;
    for (const auto &e : l.entries)
        out += e.text + "=" + std::to_string(e.count) + " ";
    return out;
}

TEST(CountList, merges_case_keeps_first_spelling_and_sorts_by_count_then_text) {
    CountList l;
    // The spellings of "bert" add up to 4: bert, " BERT ", Bert and bert, with the outer blanks
    // dropped. The empty text and the one of three blanks meet under the empty text and give "=2".
    // "ada" and "Cid" tie at 1 and are ordered by text ignoring case, where plain byte order would
    // put the capital C first.
    for (const char *t :
         {"Anna", "bert", "Anna", " BERT ", "Anna", "Bert", "bert", "Cid", "ada", "", "   "})
        count_text(l, t);
    sort_count_list(l);
    EXPECT_EQ(order_of(l), "bert=4 Anna=3 =2 ada=1 Cid=1 ");
}

// Thousands of texts, and texts longer than any header field, are still told apart
// ignoring case once the index has grown.
TEST(CountList, many_and_long_texts_merge_ignoring_case) {
    CountList l;
    const std::string long_text(200, 'x');
    // Round 0 creates all the entries and round 1 repeats each text in the other case. The merged
    // entries must therefore keep round 0's spelling: small letters for the subjects, capitals for
    // the 200-letter text.
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < 3000; ++n)
            count_text(l, (round ? "SUBJECT " : "subject ") + std::to_string(n));
        count_text(l, round ? long_text : std::string(200, 'X'));
    }
    // The size is asserted, not just expected, because index 3000 is read below.
    ASSERT_EQ(l.entries.size(), 3001u);
    for (const CountEntry &e : l.entries)
        ASSERT_EQ(e.count, 2) << e.text;
    // Every count is 2, so the order rests on the text alone: "subject 0" leads, and the X text
    // comes last because x sorts after s.
    EXPECT_EQ(l.entries[0].text, "subject 0");
    EXPECT_EQ(l.entries[3000].text, std::string(200, 'X'));
}

TEST(OriginSystem, the_last_parentheses_and_what_follows_a_blank) {
    struct Case {
        const char *text, *want;
    };
    for (auto c : {
             // The second case has "(b)" earlier in the line, so the last pair of parentheses must
             // be taken, and then only the part after the blank: "FidoNet 1:2/3.4" gives
             // "1:2/3.4". With two origin lines that both follow a carriage return, the first one
             // counts.
             Case{"Hi\r--- x\r * Origin: Home (2:250/1)\rSEEN-BY: 1/2\r", "2:250/1"},
             Case{"\r * Origin: A (b) board (FidoNet 1:2/3.4)\r", "1:2/3.4"},
             Case{"\r * Origin: No address here\r", ""},
             Case{"Hi\n * Origin: Line feeds ( 3:4/5 )\n", "3:4/5"},
             Case{"\r * Origin: First (1:1/1)\r * Origin: Second (2:2/2)\r", "1:1/1"},
             Case{"No origin at all\r", ""},
         })
        EXPECT_EQ(origin_system(c.text), c.want) << c.text;
}

// Only the ASCII letters have a case: other bytes next to them in the code table, and the
// letters above 127, stay apart.
TEST(CountList, only_ascii_letters_merge_ignoring_case) {
    CountList l;
    // The characters @ and `, [ and {, and the bytes C1 and E1 each lie 32 apart, just as a
    // capital and its small letter do. Folding case by flipping that bit without a range check
    // would wrongly merge them.
    for (const char *t : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "@[`{",
                          "`{@[", "\xc1", "\xe1", "2:250/12", "2:250/13"})
        count_text(l, t);
    // The list is not sorted here, so the entries stand in the order they were first counted. That
    // is why the "2:250" texts come last although the digit 2 sorts before @.
    EXPECT_EQ(order_of(l), "ABCDEFGHIJKLMNOPQRSTUVWXYZ=2 @[`{=1 `{@[=1 \xc1=1 \xe1=1 "
                           "2:250/12=1 2:250/13=1 ");
}

TEST(OriginSystem, an_origin_after_a_carriage_return_comes_before_one_after_a_line_feed) {
    struct Case {
        const char *text, *want;
    };
    for (auto c : {
             // The line-feed origin stands earlier in the text, yet the one after the carriage
             // return wins. The other cases give nothing: an origin in mid-line, one at the very
             // start with no line break before it, and a text that ends before the colon.
             Case{"a\n * Origin: Line feed (1:1/1)\r * Origin: Return (2:2/2)\r", "2:2/2"},
             Case{"*bold* and * Origin: not at a line start (3:3/3)\r", ""},
             Case{" * Origin: at the very start (4:4/4)\r", ""},
             Case{"\r * Origin", ""},
         })
        EXPECT_EQ(origin_system(c.text), c.want) << c.text;
}

TEST(BreakdownTables, percentages_rules_and_totals) {
    Breakdown b;
    // Percentages are taken of the messages scanned, not of the list's own total: the single
    // recipient is 1 of 4 and shows 25%.
    b.scanned = 4;
    for (const char *a : {"Anna", "Anna", "Anna", "Bert"})
        count_text(b.authors, a);
    count_text(b.recipients, "All");
    sort_breakdown(b);
    // The first number after "Totals:" is how many different texts there are, the second the sum
    // of their counts: Anna 3 and Bert 1 give 2 and 4. Subjects and origins are empty and get no
    // table, and no line end follows the last total.
    const std::string want =
        "Author                                 #posts\n" + std::string(45, '=') +
        "\nAnna                                        3  (75%)\n"
        "Bert                                        1  (25%)\n" +
        std::string(45, '=') +
        "\nTotals:      2                              4\n\n"
        "Recipient                               #msgs\n" +
        std::string(45, '=') + "\nAll                                         1  (25%)\n" +
        std::string(45, '=') + "\nTotals:      1                              1";
    EXPECT_EQ(breakdown_tables(b, "\n", false), want);
    // One post of 300 is below one percent, and the expected row ends right after the count with
    // no percentage.
    b.scanned = 300;
    EXPECT_NE(
        breakdown_tables(b, "\r\n", true).find("Bert                                        1\r\n"),
        std::string::npos);
}

// Both areas hold the same seven senders and subjects, but only the echo area's texts carry origin
// lines. Only the echo copy of the seventh message is deleted; the netmail copy stays live.
class BreakdownTest : public tools_test::ToolsScreen {
  protected:
    tools_test::Base b;
    void SetUp() override {
        tools_test::ToolsScreen::SetUp();
        b.add_area(1, "Net mail", msgbase::area_net);
        b.add_area(2, "FIDO.CHAT", msgbase::area_echo);
        const char *from[] = {"Anna", "anna", "Bert", "ANNA", "Bert", "Cid", "Bert"};
        const char *subj[] = {"Hello", "RE:  hello", "Lunch", "re:Hello", "Lunch", "x", "Deleted"};
        for (int i = 0; i < 7; ++i) {
            // The origin alternates with i: 2:250/0 for i = 0, 2, 4, 6 and 2:250/1 for i = 1, 3,
            // 5. With the last message deleted, three of each remain.
            std::string text = "Body\r--- t\r * Origin: Board " + std::to_string(i % 2) +
                               " (2:250/" + std::to_string(i % 2) + ")\r";
            b.add(2, from[i], "All", subj[i], text, i == 6 ? msgbase::attr2_deleted : 0);
            b.add(1, from[i], "Sysop", subj[i], "Netmail\r");
        }
    }
};

TEST_F(BreakdownTest, counts_what_is_not_deleted_and_origins_only_in_echo_areas) {
    b.select(2);
    Breakdown echo = scan_breakdown(b.base, 1, 7);
    sort_breakdown(echo);
    EXPECT_EQ(echo.scanned, 6u);
    EXPECT_EQ(order_of(echo.authors), "Anna=3 Bert=2 Cid=1 ");
    // "Hello", "RE:  hello" and "re:Hello" count as one subject, because the reply prefix and the
    // blanks after it are dropped before counting.
    EXPECT_EQ(order_of(echo.subjects), "Hello=3 Lunch=2 x=1 ");
    EXPECT_EQ(order_of(echo.origins), "2:250/0=3 2:250/1=3 ");
    b.select(1);
    // Both ends of the range are included: messages 2 to 5 are four.
    Breakdown net = scan_breakdown(b.base, 2, 5);
    sort_breakdown(net);
    EXPECT_EQ(net.scanned, 4u);
    EXPECT_TRUE(net.origins.entries.empty());
    EXPECT_EQ(breakdown_tables(net, "\n", true).find("Origin"), std::string::npos);
}

// Replies for the dialog's text prompts, used up from the front. They sit in a static because the
// callbacks are plain functions and are given a null context.
std::deque<std::string> &answers() {
    static std::deque<std::string> a;
    return a;
}
// The reply "=" accepts the default offered by the prompt. Nothing guards against an empty queue,
// so a test must queue one reply for each prompt it expects.
std::string take_answer(void *, std::string_view, int, std::string_view start, char) {
    std::string a = answers().front();
    answers().pop_front();
    return a == "=" ? std::string(start) : a;
}
int answer_no(void *, std::string_view) {
    return 'N';
}

TEST_F(BreakdownTest, the_dialog_reports_to_the_window_and_appends_to_the_file) {
    b.select(2, 3);
    const std::string file = b.dir.file("ECHO.TXT");
    BreakdownServices s{nullptr, take_answer, answer_no, nullptr, nullptr};
    for (int run = 0; run < 2; ++run) {
        answers() = {"2", "999", file}; // an end above the count scans to the last message
        // The key closes the finished window. The screen is recorded before the key is given, so
        // screens[0] shows the completed report.
        keys({'x'});
        echo_breakdown(b.base, s);
        ASSERT_EQ(script().screens.size(), 1u);
        const std::string &shown = script().screens[0];
        EXPECT_NE(shown.find("Msg area breakdown"), std::string::npos);
        EXPECT_NE(shown.find("Complete"), std::string::npos);
        EXPECT_NE(shown.find("Totals:      2"), std::string::npos) << shown; // two origins
        // The scan moves through the area, so the message open before it, number 3 from Bert, must
        // be current again with its header.
        EXPECT_EQ(b.base.current_message, 3);
        EXPECT_EQ(b.base.current_header.from, "Bert");
    }
    std::string report = platform::read_whole_file(file).value_or("");
    // A second date line after the first shows that run two was added to the report and did not
    // replace it.
    std::size_t first = report.find(" Date:  ");
    ASSERT_NE(first, std::string::npos) << report;
    EXPECT_NE(report.find(" Date:  ", first + 1), std::string::npos);
    // From message 2 to the last are six messages, and one of them is deleted, which leaves 5.
    EXPECT_NE(
        report.find("\r\n Summary of echo area #2  \"FIDO.CHAT\":\r\n Scanned 5 msgs\r\n\r\n"),
        std::string::npos);
    // Message 2, "RE:  hello", is the first of its subject in this range, so the small spelling is
    // kept. Two of 5 messages make 40%.
    EXPECT_NE(
        report.find("hello                                                           2  (40%)\r\n"),
        std::string::npos)
        << report;
}

TEST_F(BreakdownTest, a_start_of_zero_or_past_the_count_does_nothing) {
    b.select(2);
    BreakdownServices s{nullptr, take_answer, answer_no, nullptr, nullptr};
    // Only the start is queued: "8" is one past the seven messages, and an empty reply is refused
    // like zero. The empty queue afterwards shows the prompt was asked, and the missing top window
    // that the dialog closed what it opened.
    for (const char *start : {"0", "8", ""}) {
        answers() = {start};
        echo_breakdown(b.base, s);
        EXPECT_EQ(answers().size(), 0u) << start;
        EXPECT_EQ(ui::top_window(), nullptr);
    }
}

} // namespace
