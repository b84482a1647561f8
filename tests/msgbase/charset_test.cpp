// Which set a text names for itself, and which texts the code page 437 cleaning may touch.
#include "msgbase/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The literals are split after \x01 because a hex escape takes in every hex digit that follows:
// "\x01CHRS" would become the byte 0x1C followed by "HRS", and the control line would be lost.
TEST(TextCharset, chrs_and_codepage_lines_name_the_set) {
    struct Case {
        const char *text;
        const char *name; // as named
        const char *set;  // as used
        bool cp437;       // the soft-return cleaning applies
    };
    // An unknown name such as KLINGON is still reported as named, but the default set is used and
    // the cleaning stays off, since the text did claim another set. A CODEPAGE value must be a
    // number: 866 becomes CP866, while x86 counts as no name at all. Keys match in either case,
    // and CHARSET wins over CODEPAGE even when it comes later in the text.
    for (auto c : {
             Case{"\x01"
                  "CHRS: CP866 2\rtext\r",
                  "CP866", "CP866", false},
             Case{"text\r\x01"
                  "CHRS:  utf-8 4\r",
                  "utf-8", "UTF-8", false},
             Case{"\x01"
                  "CODEPAGE: 866\rtext\r",
                  "CP866", "CP866", false},
             Case{"\x01"
                  "CODEPAGE: 437\r",
                  "CP437", "CP437", true},
             Case{"\x01"
                  "CODEPAGE: x86\r",
                  "", "CP437", true},
             Case{"\x01"
                  "CHRS: IBMPC 2\r",
                  "IBMPC", "CP437", true},
             Case{"\x01"
                  "CHRS: KLINGON 2\r",
                  "KLINGON", "CP437", false},
             Case{"\x01"
                  "chrs: CP866 2\r",
                  "CP866", "CP866", false},
             Case{"text\r\x01"
                  "CHARSET: LATIN-1\r",
                  "LATIN-1", "LATIN-1", false},
             Case{"\x01"
                  "Charset: KOI8-R\r",
                  "KOI8-R", "KOI8-R", false},
             Case{"not a control line: CHRS: CP866 2\r", "", "CP437", true},
             // The first line of each key counts; an empty CHRS leaves it to the older form.
             Case{"\x01"
                  "CHRS: CP866 2\r\x01"
                  "CHRS: LATIN-1 2\r",
                  "CP866", "CP866", false},
             Case{"\x01"
                  "CHRS:\r\x01"
                  "CHARSET: LATIN-1\r",
                  "LATIN-1", "LATIN-1", false},
             Case{"\x01"
                  "MSGID: 1:2/3 4\r\x01"
                  "CODEPAGE: 866\r\x01"
                  "CHARSET: KOI8-R\r",
                  "KOI8-R", "KOI8-R", false},
             Case{"plain text\r", "", "CP437", true},
         }) {
        // Three separate answers are compared: the name as the text gives it, the set really used,
        // and whether the cleaning may run. IBMPC shows why they differ: it keeps its own name, is
        // used as CP437 and is cleaned.
        EXPECT_EQ(msgbase::text_charset_name(c.text), c.name) << c.text;
        EXPECT_EQ(msgbase::text_charset(c.text).name, c.set) << c.text;
        EXPECT_EQ(msgbase::text_is_cp437(c.text), c.cp437) << c.text;
    }
}

TEST(TextCharset, charset_default_decides_texts_without_a_line) {
    // The default is shared by the whole process. The answers are therefore collected first, the
    // default is put back, and only then are they checked, so later tests start from CP437 again.
    msgbase::set_default_charset(platform::charset_named("CP866").value());
    const bool plain_cleaned = msgbase::text_is_cp437("plain\r");
    const std::string plain_set = msgbase::text_charset("plain\r").name;
    const std::string unknown_set = msgbase::text_charset("\x01"
                                                          "CHRS: KLINGON 2\r")
                                        .name;
    // A text that names CP437 itself is cleaned whatever the default says.
    const bool named_cleaned = msgbase::text_is_cp437("\x01"
                                                      "CHRS: CP437 2\r");
    msgbase::set_default_charset(platform::cp437_charset());
    EXPECT_FALSE(plain_cleaned);
    EXPECT_EQ(plain_set, "CP866");
    EXPECT_EQ(unknown_set, "CP866");
    EXPECT_TRUE(named_cleaned);
}

// An area's own set stands in for the default only for texts of that area that name none.
TEST(TextCharset, an_area_set_decides_that_areas_texts_without_a_line) {
    // Three levels are set up so that each can be told apart: KOI8-R as the default, CP866 for
    // area 3 and CP437 for area 5. Areas 4 and 0 have no set of their own and must show the
    // default.
    msgbase::set_default_charset(platform::charset_named("KOI8-R").value());
    msgbase::set_area_charset(3, platform::charset_named("CP866").value());
    msgbase::set_area_charset(5, platform::cp437_charset());
    struct Case {
        std::uint16_t area;
        const char *text;
        const char *set;
        bool cp437;
    };
    std::vector<std::string> failures;
    // In area 3 a known name in the text wins over the area's set, but KLINGON falls back to
    // CP866, the area's set, and not to KOI8-R. Area 5 shows that an area can turn the cleaning on
    // although the default would leave it off.
    for (auto c : {
             Case{3, "plain\r", "CP866", false},
             Case{3,
                  "\x01"
                  "CHRS: LATIN-1 2\r",
                  "LATIN-1", false},
             Case{3,
                  "\x01"
                  "CHRS: IBMPC 2\r",
                  "CP437", true},
             Case{3,
                  "\x01"
                  "CHRS: KLINGON 2\r",
                  "CP866", false},
             Case{4, "plain\r", "KOI8-R", false},
             Case{5, "plain\r", "CP437", true},
             Case{0, "plain\r", "KOI8-R", false},
         }) {
        const std::string set = msgbase::text_charset(c.text, c.area).name;
        // A wrong cleaning answer is listed too, even when the set printed with it is the right
        // one.
        if (set != c.set || msgbase::text_is_cp437(c.text, c.area) != c.cp437)
            failures.push_back(std::to_string(c.area) + " " + c.text + " -> " + set);
    }
    const std::string area3 = msgbase::area_charset(3).name;
    const std::string area4 = msgbase::area_charset(4).name;
    msgbase::set_area_charset(3, platform::charset_named("UTF-8").value()); // replaces
    const std::string replaced = msgbase::area_charset(3).name;
    // Read back while KOI8-R is still the default. With the area's set gone, area 3 must show that
    // default, so the default may only be restored after this.
    msgbase::clear_area_charsets();
    const std::string cleared = msgbase::area_charset(3).name;
    msgbase::set_default_charset(platform::cp437_charset());
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_EQ(area3, "CP866");
    EXPECT_EQ(area4, "KOI8-R");
    EXPECT_EQ(replaced, "UTF-8");
    EXPECT_EQ(cleared, "KOI8-R");
}

// A field has no control line to name its set, so its bytes decide. It reads as UTF-8 only if it
// has bytes above ASCII and all of them form complete sequences; otherwise the area's set is used.
TEST(HeaderFieldCharset, well_formed_utf8_letters_read_as_utf8_else_the_areas_set) {
    msgbase::set_area_charset(3, platform::charset_named("CP866").value());
    struct Case {
        const char *field;
        const char *set;
    };
    std::vector<std::string> failures;
    // 0x8e can only continue a UTF-8 sequence, not start one, so the CP866 spelling fails at its
    // first byte. In the fifth row c3 a4 is a good pair, but the lone 84 at the end sends the
    // whole field back to CP866. The last row has a lead byte with nothing after it.
    for (auto c : {
             Case{"Olga Petrova", "CP866"},                             // ASCII: nothing to tell
             Case{"\xd0\x9e\xd1\x82\xd0\xb2\xd0\xb5\xd1\x82", "UTF-8"}, // Ответ
             Case{"M\xc3\xa4kinen", "UTF-8"},                           // Mäkinen
             Case{"\x8e\xe2\xa2\xa5\xe2", "CP866"},                     // Ответ in CP866
             Case{"M\xc3\xa4k\x84", "CP866"},                           // one stray byte spoils it
             Case{"\xc3", "CP866"},                                     // cut sequence
         }) {
        const std::string set = msgbase::header_field_charset(c.field, 3).name;
        if (set != c.set)
            failures.push_back(std::string(c.field) + " -> " + set);
    }
    // This form takes the fallback set itself in place of an area number. Well-formed UTF-8 wins
    // over it in the same way.
    const std::string in_utf8_text =
        msgbase::header_field_charset("M\xc3\xa4kinen", platform::charset_named("KOI8-R").value())
            .name;
    msgbase::clear_area_charsets();
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_EQ(in_utf8_text, "UTF-8");
}

} // namespace
