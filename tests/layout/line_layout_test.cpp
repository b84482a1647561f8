// Wrapping of message texts into screen lines and the kind of each line.
#include "layout/line_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace layout;

namespace {

// Walks the text as a reader would, each call starting where the last line's next points. The loop
// ends only because next_line moves forward each time.
std::vector<std::string> lay_out(const std::string &text, int width, bool show = false) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (!is_text_end(text, pos)) {
        DisplayLine l = next_line(text, pos, width, show);
        lines.push_back(l.text);
        pos = l.next;
    }
    return lines;
}

std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(NextLine, wraps_at_the_width_by_the_counting_rule) {
    const std::string letters100(100, 'x');
    struct Case {
        const char *what;
        // A std::string with its length, so that the NUL case can carry bytes after the NUL.
        std::string text;
        int width;
        Lines want;
    };
    // With width 10, "abcdef ghij" is 11 long, so the line goes back to the blank and keeps
    // "abcdef". Ten characters followed by a blank stay whole, but ten that end the text are still
    // cut at their blank. Characters that are not shown use up width: in "abc", line feed, soft
    // return, "defgh" ten are counted and eight appear. Literals are split after \x8d and \x01
    // because a hex escape would swallow following letters such as d, A or b.
    const Case cases[] = {
        {"81 letters", std::string(81, 'a'), 80, {std::string(80, 'a'), "a"}},
        {"leading blank and 100 letters",
         " " + letters100,
         80,
         {" " + std::string(80, 'x'), std::string(20, 'x')}},
        {"cut before the last blank", "abcdef ghij klmno.", 10, {"abcdef", "ghij", "klmno."}},
        {"a last line of the full width is cut too", "abcd efghi", 10, {"abcd", "efghi"}},
        {"blanks before the cut are dropped", "abc   defghijk", 10, {"abc", "defghijk"}},
        {"blank right after the width", "abcde fghi jkl", 10, {"abcde fghi", "jkl"}},
        {"blanks after the width are consumed", "abcdefghij   klm", 10, {"abcdefghij", "klm"}},
        {"a carriage return right after the width", "abcdefghij\rklm", 10, {"abcdefghij", "klm"}},
        {"empty lines stay", "a\r\rb", 10, {"a", "", "b"}},
        {"line feeds and soft returns count",
         "abc\n\x8d"
         "defghijkl",
         10,
         {"abcdefgh", "ijkl"}},
        {"a hidden control line counts as one", "\x01XYZ\rabcdefg", 5, {"abcd", "efg"}},
        {"a control line mid text is removed",
         "Hello\r\x01MSGID: 1:2/3 1\rWorld",
         80,
         {"Hello", "World"}},
        {"consecutive control lines",
         "\x01"
         "A\r\x01"
         "B\rtext",
         80,
         {"text"}},
        {"a byte 1 inside a line is text",
         "a\x01"
         "b",
         80,
         {"a\x01"
          "b"}},
        {"a NUL ends the text", std::string("ab\0cd", 5), 80, {"ab"}},
    };
    // The whole list is compared, so a lost, extra or empty line fails as well as a wrong cut.
    for (const Case &c : cases)
        EXPECT_EQ(lay_out(c.text, c.width), c.want) << c.what;
}

TEST(NextLine, lays_out_a_200_character_paragraph_in_80_column_lines) {
    // 11 words of 6 letters fill 77 columns; the 12th does not fit.
    const std::string six = repeat("abcdef ", 28) + "abcd";
    // 28 full words split as 11, 11 and 6, and the four letters left over join the third line.
    const Lines want_six = {repeat("abcdef ", 10) + "abcdef", repeat("abcdef ", 10) + "abcdef",
                            repeat("abcdef ", 6) + "abcd"};
    EXPECT_EQ(six.size(), 200u);
    EXPECT_EQ(lay_out(six, 80), want_six);
    // 80 letters and blanks whose 81st character is a blank: the line keeps all 80.
    const std::string full = "abcde" + repeat(" abcd", 15) + " " + repeat("wxyz ", 22) + "end";
    // The first line is 5 + 15 * 5 = 80 characters. Of the 22 words after it, 16 take 79 columns
    // and the blank behind them is dropped; the other 6 and "end" make the third line.
    const Lines want_full = {"abcde" + repeat(" abcd", 15), repeat("wxyz ", 15) + "wxyz",
                             repeat("wxyz ", 5) + "wxyz end"};
    EXPECT_EQ(lay_out(full, 80), want_full);
}

// The same text loses its middle line in the table above. With the flag set it comes back as a
// line of its own, byte 1 included.
TEST(NextLine, shows_control_lines_when_asked) {
    EXPECT_EQ(lay_out("Hello\r\x01MSGID: 1:2/3 1\rWorld", 80, true),
              (Lines{"Hello", "\x01MSGID: 1:2/3 1", "World"}));
}

TEST(ClassifyLine, tells_quotes_control_tear_and_origin_lines) {
    struct Case {
        const char *line;
        bool echo;
        LineKind want;
    };
    // Tear and origin lines count only in echo areas; elsewhere they are text. A quote needs its >
    // within the first six characters with no < before it, so "abcde>" passes and "abcdef>" does
    // not. Three dashes stand alone or before a blank; a fourth makes plain text.
    const Case cases[] = {
        {"\x01MSGID: 1:2/3 4", true, LineKind::kludge},
        {"JD> quoted", false, LineKind::quote},
        {"Bill> quoted", false, LineKind::quote},
        {">", false, LineKind::quote},
        {"<Bob> not a quote", false, LineKind::text},
        {"abcde> sixth", false, LineKind::quote},
        {"abcdef> seventh", false, LineKind::text},
        {" * Origin: Home (1:2/3)", true, LineKind::origin},
        {" * Origin: Home (1:2/3)", false, LineKind::text},
        {"--- Brevora", true, LineKind::tear},
        {"---", true, LineKind::tear},
        {"----", true, LineKind::text},
        {"---", false, LineKind::text},
        {"plain words", true, LineKind::text},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classify_line(c.line, c.echo), c.want) << c.line;
}

TEST(LineAttribute, uses_the_text_colour_for_everything_without_highlighting) {
    TextColours colours;
    EXPECT_EQ(line_attribute(LineKind::quote, colours), 0x09);
    EXPECT_EQ(line_attribute(LineKind::origin, colours), 0x06);
    // Quote and origin lines have just shown colours of their own, 0x09 and 0x06. With this set,
    // these and the other kinds fall back to 0x0B.
    colours.no_hilite = true;
    for (LineKind k : {LineKind::kludge, LineKind::quote, LineKind::origin, LineKind::tear})
        EXPECT_EQ(line_attribute(k, colours), 0x0B);
}

// A UTF-8 line is as wide as the cells its letters take: wide ones two, marks none.
TEST(NextLine, utf8_letters_count_the_cells_they_take) {
    // The same walk as lay_out, with a fifth argument that makes next_line measure UTF-8 letters
    // in cells and not in bytes.
    const auto utf8_lines = [](const std::string &text, int width) {
        Lines lines;
        for (std::size_t pos = 0; !is_text_end(text, pos);) {
            DisplayLine l = next_line(text, pos, width, false, {true, false});
            lines.push_back(l.text);
            pos = l.next;
        }
        return lines;
    };
    struct Case {
        const char *what;
        std::string text;
        int width;
        Lines want;
    };
    // Eight wide letters need 16 cells, so width 10 takes five and leaves three. After "abc" one
    // cell of four is free, too few for a wide letter, which moves down whole. Four letters with
    // marks are 12 bytes but 4 cells. In a row of 80, 40 wide letters fit and the 41st starts the
    // next line.
    const Case cases[] = {
        {"wide letters, two cells each", "日本語の文字です", 10, {"日本語の文", "字です"}},
        {"a wide letter that would pass the edge waits", "abc日本", 4, {"abc", "日本"}},
        {"marks take no cell",
         "e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81",
         4,
         {"e\xcc\x81"
          "e\xcc\x81"
          "e\xcc\x81"
          "e\xcc\x81"}},
        {"words still wrap at blanks", "日本 語の文字", 8, {"日本", "語の文字"}},
        {"a full row of them", repeat("漢", 41), 80, {repeat("漢", 40), "漢"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8_lines(c.text, c.width), c.want) << c.what;
}
