// The case-blind search against a plain byte-by-byte one, over texts of every length around
// the 16-byte steps and bytes that differ from a letter by the case bit alone.
#include "reader/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using reader::nocase_contains;

namespace {

// Folds ASCII letters only. Setting bit 0x20 on every byte would be wrong here: it would make "@"
// (0x40) equal to "`" (0x60).
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The reference the fast search is measured against: it tries each start in turn and compares byte
// by byte, with no steps or tails to get wrong.
bool plain_contains(const std::string &text, const std::string &pattern) {
    if (pattern.size() > text.size())
        return false;
    // The last start is the one where the pattern ends with the text: 5 bytes of text and 2 of
    // pattern give starts 0 to 3.
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < pattern.size() && lower(text[at + i]) == lower(pattern[i]))
            ++i;
        if (i == pattern.size())
            return true;
    }
    return pattern.empty();
}

} // namespace

TEST(TextSearch, agrees_with_a_plain_search_on_every_length_and_position) {
    // Pairs that differ only in bit 0x20 but are not letters, or not ASCII.
    const std::string alphabet = "aAzZ@`[{^~\xc1\xe1 \r0";
    // The fixed seed gives the same texts on every run, so a failing pair can be reproduced.
    std::mt19937 r(7);
    // Captures the generator by reference, so each call goes on from where the last one stopped
    // and draws new text.
    auto random_text = [&](std::size_t n) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i)
            t.push_back(alphabet[r() % alphabet.size()]);
        return t;
    };
    for (std::size_t m = 1; m <= 5; ++m) {
        // Starting at 0 includes texts shorter than the pattern; 70 is four 16-byte steps and a
        // tail of 6.
        for (std::size_t n = 0; n <= 70; ++n) {
            for (int round = 0; round < 20; ++round) {
                const std::string text = random_text(n);
                const std::string pattern = random_text(m);
                ASSERT_EQ(nocase_contains(text, pattern), plain_contains(text, pattern))
                    << "text \"" << text << "\" pattern \"" << pattern << "\"";
            }
        }
    }
}

TEST(TextSearch, finds_a_word_in_either_case_anywhere_in_a_long_text) {
    const std::string filler(1000, 'x');
    // The word starts just before, on and after a 16-byte border; at 990 its ten letters end
    // exactly at the end of the 1000-byte text.
    for (std::size_t at : {0, 1, 15, 16, 17, 500, 990}) {
        std::string text = filler;
        text.replace(at, 10, "ZebraFINCH");
        EXPECT_TRUE(nocase_contains(text, "zebrafinch")) << at;
        EXPECT_TRUE(nocase_contains(text, "ZEBRAfinch")) << at;
        // The first ten letters match, but the rest of the pattern never does, as after the word
        // comes only filler or the end of the text. A search that stops at a partial match would
        // fail here.
        EXPECT_FALSE(nocase_contains(text, "zebrafinchx y")) << at;
        // Cutting the text at nine letters leaves "ZebraFINC", so a match here would mean reading
        // past the end.
        EXPECT_FALSE(nocase_contains(text.substr(0, at + 9), "zebrafinch")) << at;
    }
    EXPECT_TRUE(nocase_contains("anything", ""));
    EXPECT_FALSE(nocase_contains("", "a"));
}

// The distance between a capital and its small letter depends on the set: Ä and ä are 0x8E and
// 0x84 in CP437, but 0xC4 and 0xE4 in LATIN-1. The pattern is therefore given as Unicode and a
// finder is made for each set.
TEST(TextSearch, letters_beyond_ascii_fold_in_the_texts_own_set) {
    struct Case {
        const char *set;
        std::string text;       // in the set
        std::u32string pattern; // as typed
        bool found;
    };
    const std::string filler(40, '.'); // puts the word past the first 32-byte step
    const Case cases[] = {
        {"CP437", filler + "GR\x9a\xe1" + "E", U"grüße", true},
        {"CP437", "M\x8eKINEN", U"mäkinen", true},
        {"CP437", "MAKINEN", U"mäkinen", false},
        {"KOI8-R", filler + "\xf0\xf2\xe9\xf7\xe5\xf4", U"привет", true}, // ПРИВЕТ
        {"CP866", "\x8f\x90\x88\x82\x85\x92!", U"привет", true},
        {"CP866", "\x8f\x90\x88\x82\x85", U"привет", false},
        {"LATIN-1", "M\xc4KINEN", U"mäkinen", true},
        {"LATIN-5", filler + "\xddSTANBUL", U"istanbul", true}, // dotted capital I
        {"UTF-8", filler + "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2 x", U"привет", true},
        {"UTF-8", "\xd0\xbc\xd0\xb8\xd1\x80", U"Мир", true},
        {"UTF-8", "\xd0\xbc\xd0\xb8\xd1\x80", U"Мира", false},
        {"UTF-8",
         "Gr\xc3\x9c\xc3\x9f"
         "e",
         U"GRüßE", true},
        {"UTF-8", "plain ASCII", U"ascii", true},
    };
    for (const Case &c : cases) {
        const auto set = platform::charset_named(c.set);
        // Stops before an unknown set name is dereferenced below.
        ASSERT_TRUE(set) << c.set;
        const auto finder = reader::nocase_finder_of(*set, c.pattern);
        ASSERT_TRUE(finder) << c.set << " " << c.text;
        EXPECT_EQ(nocase_contains(*finder, c.text), c.found) << c.set << " " << c.text;
    }
    // Typed in code page 437, and a letter the text's set lacks.
    EXPECT_TRUE(nocase_contains(
        *reader::nocase_finder_in(*platform::charset_named("LATIN-1"), "m\x84kinen"),
        "M\xc4KINEN"));
    // KOI8-R has no "ä", so no finder is made at all; callers must test the result before they use
    // it.
    EXPECT_FALSE(reader::nocase_finder_of(*platform::charset_named("KOI8-R"), U"mäkinen"));
}
