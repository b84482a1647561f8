// Subjects as the utilities compare them: a reply's leading "RE:" and the blanks after it
// do not make another subject.
#pragma once

#include "platform/ascii.h"

#include <string_view>

namespace tools {

[[nodiscard]] constexpr bool starts_with_re(std::string_view s) {
    return s.size() >= 3 && platform::equal_nocase(s.substr(0, 3), "RE:");
}

// The subject without a leading "RE:" (any case) and the blanks after it.
[[nodiscard]] constexpr std::string_view without_re(std::string_view s) {
    if (!starts_with_re(s))
        return s;
    s.remove_prefix(3);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

[[nodiscard]] constexpr std::string_view without_trailing_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace tools
