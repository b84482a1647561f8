// Message texts in their own character sets on the headless screen: the CHRS and CODEPAGE
// lines, the CHARSET default, wrapping by characters, and the stored bytes left alone.
#include "layout/line_layout.h"
#include "msgbase/charset.h"
#include "reader/message_view.h"
#include "reader/read_area.h"
#include "reader_fixture.h"

#include <gtest/gtest.h>

using namespace reader;
using namespace reader_test;

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string shown_row(int row) {
    return trimmed(ui::screen_row_text(row - 1));
}

// The default set of texts without a CHRS line, put back after each test.
struct DefaultCharset {
    explicit DefaultCharset(const char *id) {
        msgbase::set_default_charset(platform::charset_named(id).value());
    }
    ~DefaultCharset() {
        msgbase::set_default_charset(platform::cp437_charset());
    }
};

void show_first_page(Fixture &f, const std::string &text) {
    f.add_area(1, "Local", msgbase::area_public);
    f.add_message(1, text);
    f.select(1);
    keys({ui::key_escape});
    std::uint16_t highest = 0;
    (void)view_message(f.s, highest, false);
}

const char *chrs(const char *line) {
    static std::string s;
    s = std::string("\x01") + line + "\r";
    return s.c_str();
}

} // namespace

TEST(MessageCharset, each_set_named_by_the_text_is_shown_as_itself) {
    struct Case {
        std::string control; // CHRS or CODEPAGE line, or none
        std::string body;
        const char *want;
    };
    const Case cases[] = {
        {chrs("CHRS: CP866 2"), "\x8f\xe0\xa8\xa2\xa5\xe2, \x8c\xa8\xe0 \x8d", "Привет, Мир Н"},
        {chrs("CODEPAGE: 866"), "\x8f\xe0\xa8\xa2\xa5\xe2", "Привет"},
        {chrs("CHRS: CP1251 2"), "\xcf\xf0\xe8\xe2\xe5\xf2", "Привет"},
        {chrs("CHRS: KOI8-R 2"), "\xf0\xd2\xc9\xd7\xc5\xd4", "Привет"},
        {chrs("CHRS: LATIN-1 2"),
         "Gr\xfc\xdf"
         "e \x9b[2J",
         "Grüße ¢[2J"},
        {chrs("CHRS: CP850 2"), "\x82t\xd0", "étð"},
        {chrs("CHRS: UTF-8 4"), "Grüße, Привет, €", "Grüße, Привет, €"},
        {chrs("CHRS: IBMPC 2"), "\x82\xb0\xdb", "é░█"},
        {chrs("CHRS: ASCII 1"), "plain", "plain"},
        {"", "\x82\xb0\x8f", "é░Å"},                 // code page 437
        {chrs("CHRS: KLINGON 2"), "\x82\xb0", "é░"}, // unknown: the default
    };
    for (const Case &c : cases) {
        Fixture f;
        show_first_page(f, c.control + c.body + "\r");
        EXPECT_EQ(shown_row(6), c.want) << c.control;
    }
}

TEST(MessageCharset, the_header_names_and_subject_are_in_the_texts_set) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    f.add_message(1, std::string(chrs("CHRS: CP866 2")) + "x\r", "\x8e\xab\xec\xa3\xa0", 0,
                  "\x8f\xe0\xa8\xa2\xa5\xe2");
    f.add_message(1, "y\r", "\x82t\x82", 0, "\x8f");
    f.select(1);
    keys({ui::key_right, ui::key_escape});
    read_area(f.s, false, false);
    ASSERT_EQ(script().screens.size(), 2u);
    EXPECT_NE(script().screens[0].find("To: Ольга"), std::string::npos) << script().screens[0];
    EXPECT_NE(script().screens[0].find("Subj:  Привет\n"), std::string::npos);
    // The next message, in code page 437, is not drawn in the set of the one before.
    EXPECT_NE(script().screens[1].find("To: été\n"), std::string::npos) << script().screens[1];
    EXPECT_NE(script().screens[1].find("Subj:  Å\n"), std::string::npos);
}

TEST(MessageCharset, charset_names_the_set_of_texts_without_a_chrs_line) {
    DefaultCharset cp866("CP866");
    Fixture f;
    // Byte 141 is a letter there, not a soft return to drop.
    show_first_page(f, "\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\r");
    EXPECT_EQ(shown_row(6), "Привет Н");
    Fixture g;
    show_first_page(g, std::string("\x01"
                                   "CHRS: CP437 2\r\x82\r"));
    EXPECT_EQ(shown_row(6), "é");
}

TEST(MessageCharset, utf8_lines_wrap_at_the_width_in_characters) {
    // 30 words of two-byte letters: a byte count would wrap after about 40 characters.
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "ЖЖЖЖЖЖ ";
    Fixture f;
    show_first_page(f, std::string(chrs("CHRS: UTF-8 4")) + words + "\r");
    EXPECT_EQ(shown_row(6), trimmed([] {
                  std::string s;
                  for (int i = 0; i < 11; ++i)
                      s += "ЖЖЖЖЖЖ ";
                  return s;
              }()));
    // 81 letters without a blank: 80 on the first line, one on the next.
    std::string letters;
    for (int i = 0; i < 81; ++i)
        letters += "я";
    const std::string text = letters;
    std::size_t pos = 0;
    std::vector<std::string> lines;
    while (!is_text_end(text, pos)) {
        DisplayLine l = next_line(text, pos, 80, false, {true, false});
        lines.push_back(l.text);
        pos = l.next;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 160u);
    EXPECT_EQ(lines[1], "я");
}

TEST(MessageCharset, a_utf8_quote_mark_is_looked_for_among_six_characters) {
    EXPECT_EQ(classify_line("Олег> да", false, true), LineKind::quote);
    EXPECT_EQ(classify_line("Олег> да", false, false), LineKind::text); // ">" is byte 9
    EXPECT_EQ(classify_line("Ольга-> да", false, true), LineKind::text);
}

TEST(MessageCharset, viewing_leaves_the_stored_bytes_as_they_arrived) {
    DefaultCharset cp866("CP866");
    Fixture f;
    // Byte 141 in each set: a CP866 letter, a UTF-8 continuation byte.
    const std::string texts[] = {"\x8d\x8d \x8d\r", std::string(chrs("CHRS: UTF-8 4")) + "Нн\r"};
    f.add_area(1, "Local", msgbase::area_public);
    for (const std::string &t : texts)
        f.add_message(1, t);
    const std::string file = msgbase::text_file_name(f.dir, 1);
    const std::string before = platform::read_whole_file(file).value_or("");
    ASSERT_FALSE(before.empty());
    for (std::uint16_t n = 1; n <= 2; ++n) {
        f.select(1, n);
        keys({ui::key_escape});
        std::uint16_t highest = 0;
        (void)view_message(f.s, highest, false);
    }
    EXPECT_EQ(shown_row(6), "Нн");
    EXPECT_EQ(platform::read_whole_file(file).value_or(""), before);
}
