// Control-line values and the hiding of SEEN-BY lines.
#include "layout/text_prepare.h"

#include <gtest/gtest.h>

#include <string>

using namespace layout;

TEST(ControlValues, are_cut_at_the_line_end_and_trimmed) {
    // The double blank and the blanks before the returns check trimming on both sides. The literal
    // is split before ASSOC because \x01A would be read as one hex number.
    const std::string text = "\x01MSGID:  1:2/3 abcd \r\x01REPLY: 1:2/4 beef\r"
                             "\x01URGENT  Call me now  \r\x01"
                             "ASSOC: FILE.ZIP\rHello";
    EXPECT_EQ(msgid_value(text), "1:2/3 abcd");
    EXPECT_EQ(reply_value(text), "1:2/4 beef");
    EXPECT_EQ(urgent_notice(text), "Call me now");
    EXPECT_EQ(assoc_value(text), "FILE.ZIP");
    EXPECT_EQ(msgid_value("no control lines"), "");
    EXPECT_EQ(msgid_value("MSGID: without the byte 1"), "");
    // The cut comes before the trimming: 79 characters are taken, one of them the leading blank,
    // which leaves 78.
    EXPECT_EQ(msgid_value("\x01MSGID: " + std::string(100, 'x')),
              std::string(78, 'x')); // 79 with the blank
    EXPECT_EQ(urgent_notice("\x01URGENT " + std::string(100, 'u')), std::string(78, 'u'));
    // A bare tag at the very end of the text, without colon or value, gives an empty string.
    EXPECT_EQ(msgid_value("\x01MSGID"), "");
}

TEST(CutSeenBy, removes_seen_by_lines_after_the_last_origin) {
    struct Case {
        const char *what;
        std::string text;
        std::string want;
    };
    const std::string body = "Hi\r--- \r * Origin: Home (1:2/3)";
    // Only what follows the last origin line is touched. The return before the first SEEN-BY goes
    // with it when nothing comes after, so the text ends at the origin line or at an earlier PATH
    // line. A PATH line that follows is kept with its return.
    const Case cases[] = {
        {"seen-by before path", body + "\rSEEN-BY: 1/2 3\rSEEN-BY: 4/5\r\x01PATH: 1/2\r",
         body + "\r\x01PATH: 1/2\r"},
        {"seen-by without path", body + "\rSEEN-BY: 1/2 3\r", body},
        {"seen-by as a control line", body + "\r\x01SEEN-BY: 1/2\r\x01PATH: 2/3",
         body + "\r\x01PATH: 2/3"},
        {"no origin line", "Hi\rSEEN-BY: 1/2\r", "Hi\rSEEN-BY: 1/2\r"},
        {"only an earlier origin has seen-by", "A\r * Origin: x\rSEEN-BY: 1/2\r * Origin: y\rtail",
         "A\r * Origin: x\rSEEN-BY: 1/2\r * Origin: y\rtail"},
        {"a path line before the seen-by lines", body + "\r\x01PATH: 1/2\rSEEN-BY: 3/4\r",
         body + "\r\x01PATH: 1/2"},
    };
    for (const Case &c : cases) {
        // The text is changed in place, so the constant case is copied first.
        std::string t = c.text;
        cut_seen_by(t);
        EXPECT_EQ(t, c.want) << c.what;
    }
}

TEST(RemoveTrailingReturns, leaves_the_last_line_without_one) {
    // The return between a and b must survive; just the run at the end goes.
    std::string t = "a\rb\r\r\r";
    remove_trailing_returns(t);
    EXPECT_EQ(t, "a\rb");
}
