// Looking for a text inside message bytes, ignoring the case of letters in the text's own
// set: accented and Cyrillic letters fold as ASCII ones do. A typed text is code page 437;
// texts in other character sets are searched for it in their own bytes.
#pragma once

#include "platform/charset.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reader {

// A pattern prepared once for many texts: its folded bytes, and the bytes its first and
// last ones may be in the text, compared with 32 text bytes at a time, so a body search
// over a whole area stays near the speed of reading it.
struct NocaseFinder {
    std::string folded;
    const std::array<std::uint8_t, 256> *fold = nullptr; // the set's lower-case bytes
    // Each end matches one of two bytes (a letter's two cases); a letter with more forms
    // (Latin-5's I, i and dotted I) makes every position a candidate.
    unsigned char first_a = 0, first_b = 0, last_a = 0, last_b = 0;
    bool every_position = false;
    // UTF-8 texts and a pattern beyond ASCII: the pattern's folded characters, compared
    // character by character where a text character may start it.
    std::u32string folded_chars;
    std::array<bool, 256> starts{};
};
// For code page 437 texts.
[[nodiscard]] NocaseFinder nocase_finder(std::string_view pattern);
// An empty pattern is found in every text.
[[nodiscard]] bool nocase_contains(const NocaseFinder &finder, std::string_view text);
[[nodiscard]] bool nocase_contains(std::string_view text, std::string_view pattern);
// The typed pattern prepared for texts in `set`; none when the set cannot hold it (such a
// text cannot contain it).
[[nodiscard]] std::optional<NocaseFinder> nocase_finder_in(const platform::Charset &set,
                                                           std::string_view pattern);
// The same for a pattern of any letters, as characters.
[[nodiscard]] std::optional<NocaseFinder> nocase_finder_of(const platform::Charset &set,
                                                           std::u32string_view pattern);

// Without blanks at the end, and then without a leading "RE: " in any letter case.
[[nodiscard]] std::string_view subject_core(std::string_view subject);
[[nodiscard]] std::string_view trim_trailing_blanks(std::string_view s);

} // namespace reader
