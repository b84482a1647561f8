// Expansion of the "^" display codes of MCI areas.
#include "layout/display_codes.h"

#include <gtest/gtest.h>

#include <string>

using namespace layout;

namespace {

// Month, day, hour, minute and second have one digit each, so the expected 03/07/2026 and 09:05:01
// also prove the padding with zeros.
DisplayCodeContext context(const char *name = "John Smith", bool bell = false) {
    DisplayCodeContext c;
    c.user_name = name;
    c.bell = bell;
    c.year = 2026;
    c.month = 3;
    c.day = 7;
    c.hour = 9;
    c.minute = 5;
    c.second = 1;
    return c;
}

} // namespace

TEST(ExpandDisplayCodes, replaces_each_code) {
    struct Case {
        const char *line;
        const char *name;
        bool bell;
        std::string want;
    };
    // The result ends in one CR LF whether the line came with a return, with both or with neither.
    // ^U1 and ^U2 put a blank before the name part, and a one-word name serves as its own second
    // part. The digit after ^H is a repeat count, one if absent. A caret that starts no known code
    // is dropped and the text after it stays, as in "x^Azure".
    const Case cases[] = {
        {"^U1 is here\r", "John Smith", false, " John is here\r\n"},
        {"Hi ^U, ^u0!", "John Smith", false, "Hi John Smith, John Smith!\r\n"},
        {"^U2", "John Smith", false, " Smith\r\n"},
        {"^U2", "Sysop", false, " Sysop\r\n"},
        {"x^A1bold^A0", "", false, "x\x1b[1mbold\x1b[0;1;32m\r\n"},
        {"x^AAcyan", "", false, "x\x1b[36mcyan\r\n"},
        {"x^Azure", "", false, "xAzure\r\n"},
        {"x^B", "", false, "x\r\n"},
        {"x^B", "", true, "x\a\r\n"},
        {"on ^D at ^T", "", false, "on 03/07/2026 at 09:05:01\r\n"},
        {"ab^H2c^Hd", "", false, "ab\b\bc\bd\r\n"},
        {"time: ^R", "", false, "time: unlimited\r\n"},
        {"x^^^Qy", "", false, "xQy\r\n"},
        {"plain\r\n", "", false, "plain\r\n"},
        {"end^", "", false, "end\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expand_display_codes(c.line, context(c.name, c.bell)).text, c.want) << c.line;
}

TEST(ExpandDisplayCodes, marks_the_slow_part_and_keeps_within_220_characters) {
    const ExpandedLine slow = expand_display_codes("ab^Scd", context());
    EXPECT_EQ(slow.text, "abcd\r\n");
    // An offset into the expanded text: two characters stand before the ^S.
    EXPECT_EQ(slow.slow_from, 2u);
    const std::string part(100, 'x');
    // 100 + 9 + 100 makes 209 characters. The second "unlimited" would make 218, or 220 with the
    // line end, and is left out whole together with what follows.
    const ExpandedLine cut = expand_display_codes(part + "^R" + part + "^R" + part, context());
    EXPECT_EQ(cut.text, part + "unlimited" + part + "\r\n");
}

TEST(ConsoleColourPrefix, maps_colours_and_falls_back_to_grey_on_black) {
    // Screen colours have blue in bit 0 and red in bit 2, the reverse of ANSI: 11 is bright plus
    // 3, cyan, hence 1;36. One value out of range, 16 in front or 8 behind, replaces both colours.
    EXPECT_EQ(console_colour_prefix(11, 0), "\x1b[0;1;36;40m");
    EXPECT_EQ(console_colour_prefix(4, 1), "\x1b[0;2;31;44m");
    EXPECT_EQ(console_colour_prefix(16, 0), "\x1b[0;2;37;40m");
    EXPECT_EQ(console_colour_prefix(3, 8), "\x1b[0;2;37;40m");
}
