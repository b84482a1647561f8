// Looking for a text inside message bytes, ignoring the case of ASCII letters only (the
// BBS never folds other letters). A typed text is code page 437; texts in other character
// sets are searched for it in their own bytes.
#pragma once

#include "platform/charset.h"

#include <optional>
#include <string>
#include <string_view>

namespace reader {

// A pattern prepared once for many texts: its folded bytes, and what its first and last
// bytes are compared with 32 text bytes at a time, so a body search over a whole area
// stays near the speed of reading it.
struct NocaseFinder {
    std::string folded;
    unsigned char first = 0, last = 0;       // folded
    unsigned char first_or = 0, last_or = 0; // 0x20 for a letter: both cases fold alike
};
[[nodiscard]] NocaseFinder nocase_finder(std::string_view pattern);
// An empty pattern is found in every text.
[[nodiscard]] bool nocase_contains(const NocaseFinder &finder, std::string_view text);
[[nodiscard]] bool nocase_contains(std::string_view text, std::string_view pattern);
// The typed pattern prepared for texts in `set`; none when the set cannot hold it (such a
// text cannot contain it).
[[nodiscard]] std::optional<NocaseFinder> nocase_finder_in(const platform::Charset &set,
                                                           std::string_view pattern);

// Without blanks at the end, and then without a leading "RE: " in any letter case.
[[nodiscard]] std::string_view subject_core(std::string_view subject);
[[nodiscard]] std::string_view trim_trailing_blanks(std::string_view s);

} // namespace reader
