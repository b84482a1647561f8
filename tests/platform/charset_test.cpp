#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Cell;

std::string shown(const platform::Charset &set, std::string_view bytes) {
    std::vector<Cell> cells;
    platform::charset_decode_cells(set, bytes, 0x07, cells);
    std::string out;
    for (const Cell &c : cells)
        platform::append_cell_utf8(out, c);
    return out;
}

platform::Charset named(const char *id) {
    auto set = platform::charset_named(id);
    EXPECT_TRUE(set.has_value()) << id;
    return set.value_or(platform::cp437_charset());
}

TEST(Charset, identifiers_of_chrs_lines_name_their_sets) {
    struct Case {
        const char *id;
        platform::CharsetKind kind;
        const char *name;
        int level;
    };
    using K = platform::CharsetKind;
    for (auto c :
         {Case{"CP437", K::cp437, "CP437", 2}, Case{"ibmpc", K::cp437, "CP437", 2},
          Case{"ASCII", K::cp437, "CP437", 2}, Case{"UTF-8", K::utf8, "UTF-8", 4},
          Case{"CP866", K::single_byte, "CP866", 2}, Case{"cp850", K::single_byte, "CP850", 2},
          Case{"LATIN-1", K::single_byte, "LATIN-1", 2},
          Case{"CP1251", K::single_byte, "CP1251", 2}, Case{"KOI8-R", K::single_byte, "KOI8-R", 2},
          Case{"GERMAN", K::single_byte, "GERMAN", 1}}) {
        const platform::Charset set = named(c.id);
        EXPECT_EQ(set.kind, c.kind) << c.id;
        EXPECT_EQ(set.name, c.name) << c.id;
        EXPECT_EQ(set.level, c.level) << c.id;
    }
    // Unknown sets, multi-byte sets no FidoNet text is in, and names that are no plain set
    // names (outside input must not steer iconv).
    for (const char *id : {"KLINGON", "UTF-16", "", "../../etc/x", "CP866//TRANSLIT"})
        EXPECT_FALSE(platform::charset_named(id).has_value()) << id;
}

TEST(Charset, each_set_shows_its_characters_as_themselves) {
    struct Case {
        const char *id;
        std::string bytes;
        const char *want;
    };
    for (const auto &c : {
             Case{"CP866", "\x8f\xe0\xa8\xa2\xa5\xe2 \x8d", "Привет Н"},
             Case{"CP1251", "\xcf\xf0\xe8\xe2\xe5\xf2", "Привет"},
             Case{"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", "Привет"},
             Case{"LATIN-1", "caf\xe9 \xdf", "café ß"},
             Case{"CP850", "\x82\xd0", "éð"},
             Case{"UTF-8", "Grüße, Привет €", "Grüße, Привет €"},
             Case{"CP437", "\x82\xb0\x01", "é░☺"},
             Case{"GERMAN", "{|}", "äöü"},
         })
        EXPECT_EQ(shown(named(c.id), c.bytes), c.want) << c.id;
}

TEST(Charset, controls_never_reach_the_terminal) {
    // Latin-1 bytes 128-159 decode to C1 controls (0x9b would be CSI): each shows as the
    // glyph of its byte, and so do C0 controls and DEL.
    EXPECT_EQ(shown(named("LATIN-1"), "\x9b\x85\x1b\x7f"), "¢à←⌂");
    // UTF-8 C1, bidi and format controls: one cell each, never the code point itself.
    std::vector<Cell> cells;
    platform::charset_decode_cells(named("UTF-8"), "\xc2\x9b\xe2\x80\xae\xef\xbb\xbf\x1b", 7,
                                   cells);
    ASSERT_EQ(cells.size(), 4u);
    for (const Cell &c : cells)
        EXPECT_TRUE(c.uc == 0) << std::hex << c.ch;
    EXPECT_EQ(cells[0].ch, 0x9b);
    EXPECT_EQ(cells[3].ch, 0x1b);
}

TEST(Charset, utf8_counts_malformed_bytes_one_by_one) {
    // Overlong, surrogate, cut short, lone continuation: each byte is a character.
    for (std::string bad : {"\xc0\xaf", "\xed\xa0\x80", "\xe2\x82", "\x80\x80"}) {
        std::vector<Cell> cells;
        platform::charset_decode_cells(named("UTF-8"), bad, 7, cells);
        EXPECT_EQ(cells.size(), bad.size());
        for (std::size_t i = 0; i < bad.size(); ++i)
            EXPECT_EQ(platform::utf8_sequence_length(bad, i), 1u);
    }
    const std::string good = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(platform::utf8_sequence_length(good, 0), 1u);
    EXPECT_EQ(platform::utf8_sequence_length(good, 1), 2u);
    EXPECT_EQ(platform::utf8_sequence_length(good, 3), 3u);
    EXPECT_EQ(platform::utf8_sequence_length(good, 6), 4u);
}

TEST(Charset, wide_characters_take_two_cells_and_combining_marks_none) {
    // As the terminal places them: 漢 and 😀 over two columns, the accent on x over none.
    std::vector<Cell> wide;
    platform::charset_decode_cells(named("UTF-8"), "\xe6\xbc\xa2x\xcc\x81y\xf0\x9f\x98\x80", 7,
                                   wide);
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_EQ(wide[0].uc, U'漢');
    EXPECT_TRUE(platform::is_wide_right_half(wide[1]));
    EXPECT_EQ(wide[2].ch, 'x');
    EXPECT_EQ(wide[3].ch, 'y');
    EXPECT_EQ(wide[4].uc, U'😀');
    EXPECT_TRUE(platform::is_wide_right_half(wide[5]));
    EXPECT_EQ(shown(named("UTF-8"), "\xe6\xbc\xa2x\xcc\x81y\xf0\x9f\x98\x80"), "漢xy😀");
    // Cut between the halves, the left one becomes a blank.
    platform::cells_cut(wide, 5);
    EXPECT_EQ(wide[4].ch, ' ');
    EXPECT_EQ(wide[4].uc, 0u);
    // A character code page 437 lacks keeps its code point; the byte is what a
    // terminal without Unicode shows.
    std::vector<Cell> cells;
    platform::charset_decode_cells(named("CP866"), "\x8f", 0x1e, cells);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].uc, U'П');
    EXPECT_EQ(cells[0].ch, '?');
    EXPECT_EQ(cells[0].attr, 0x1e);
}

TEST(Charset, converting_keeps_what_the_target_has_and_marks_the_rest) {
    const auto cp437 = platform::cp437_charset();
    struct Case {
        const char *from, *to;
        std::string bytes, want;
    };
    for (const auto &c : {
             Case{"UTF-8", "CP437", "Grüße Привет\r\x01MSGID: x\r",
                  "Gr\x81\xe1"
                  "e ??????\r\x01MSGID: x\r"},
             Case{"CP866", "UTF-8", "\x8f\xe0\xa8\xa2\xa5\xe2", "Привет"},
             Case{"KOI8-R", "CP866", "\xf0\xd2\xc9\xd7\xc5\xd4", "\x8f\xe0\xa8\xa2\xa5\xe2"},
             Case{"CP437", "CP866", "\xc9\xcd\xbb \x82", "\xc9\xcd\xbb ?"},
             Case{"CP866", "CP866", "\x8d\x01", "\x8d\x01"},
             // A glyph code page 437 shows for a control byte is no control in the text.
             Case{"UTF-8", "CP437", "\xe2\x98\xba", "?"},
         }) {
        const auto from = named(c.from), to = named(c.to);
        EXPECT_EQ(platform::charset_convert(from, to, c.bytes), c.want) << c.from << c.to;
    }
    EXPECT_EQ(platform::charset_convert(cp437, cp437, "\x8d\x01\xff"), "\x8d\x01\xff");
}

} // namespace
