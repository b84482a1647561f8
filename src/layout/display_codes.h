// The "^" display codes of MCI areas, expanded into ANSI sequences and values, and the
// ANSI colour prefix the console gets before such a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace layout {

struct DisplayCodeContext {
    std::string_view user_name;
    bool bell = false; // ^B rings only when the bell is configured
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

struct ExpandedLine {
    std::string text;                          // ends with CR LF
    std::size_t slow_from = std::string::npos; // ^S: written slowly from here on
};

[[nodiscard]] ExpandedLine expand_display_codes(std::string_view line,
                                                const DisplayCodeContext &context);

// "\x1b[0;...;..m" for a text-mode foreground 0-15 and background 0-7.
[[nodiscard]] std::string console_colour_prefix(int fore, int back);

} // namespace layout
