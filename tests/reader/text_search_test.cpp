// The case-blind search against a plain byte-by-byte one, over texts of every length around
// the 16-byte steps and bytes that differ from a letter by the case bit alone.
#include "reader/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using reader::nocase_contains;

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool plain_contains(const std::string &text, const std::string &pattern) {
    if (pattern.size() > text.size())
        return false;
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
    std::mt19937 r(7);
    auto random_text = [&](std::size_t n) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i)
            t.push_back(alphabet[r() % alphabet.size()]);
        return t;
    };
    for (std::size_t m = 1; m <= 5; ++m) {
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
    for (std::size_t at : {0, 1, 15, 16, 17, 500, 990}) {
        std::string text = filler;
        text.replace(at, 10, "ZebraFINCH");
        EXPECT_TRUE(nocase_contains(text, "zebrafinch")) << at;
        EXPECT_TRUE(nocase_contains(text, "ZEBRAfinch")) << at;
        EXPECT_FALSE(nocase_contains(text, "zebrafinchx y")) << at;
        EXPECT_FALSE(nocase_contains(text.substr(0, at + 9), "zebrafinch")) << at;
    }
    EXPECT_TRUE(nocase_contains("anything", ""));
    EXPECT_FALSE(nocase_contains("", "a"));
}
