// Splitting a message text into screen lines and telling what kind of line each is, so
// the viewer can colour quotes, control lines, tear and origin lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace layout {

struct DisplayLine {
    std::string text;     // at most width characters, width + 1 in one case
    std::size_t next = 0; // where the following display line starts
};

// How a text's bytes make characters: a UTF-8 character counts once toward the width,
// and byte 141 is a soft return only in code page 437 (elsewhere it is a letter or part
// of one).
struct LineCoding {
    bool utf8 = false;
    bool soft_returns = true;
};

// Lays out the display line that starts at pos. The text ends at its end or at a NUL.
[[nodiscard]] DisplayLine next_line(std::string_view text, std::size_t pos, int width,
                                    bool show_control_lines, LineCoding coding = {});

[[nodiscard]] bool is_text_end(std::string_view text, std::size_t pos);

// The next line shown from pos on, as the viewer shows it, for writing a text out: its
// text into line, the start of the one after as the result, npos when no line is left.
[[nodiscard]] std::size_t next_shown_line(std::string_view text, std::size_t pos, int width,
                                          bool show_control_lines, std::string &line);

enum class LineKind { text, kludge, quote, origin, tear };

// echo_area: origin and tear lines are recognised only where echomail carries them. A
// quote's ">" is looked for among the first six characters, not bytes, of a UTF-8 line.
[[nodiscard]] LineKind classify_line(std::string_view line, bool echo_area, bool utf8 = false);

struct TextColours {
    std::uint8_t text_fore = 11, text_back = 0;
    std::uint8_t kludge_fore = 2, kludge_back = 0;
    std::uint8_t quote_fore = 9, quote_back = 0;
    std::uint8_t tear_fore = 1, tear_back = 0;
    std::uint8_t orig_fore = 6, orig_back = 0;
    bool no_hilite = false;
};

[[nodiscard]] std::uint8_t colour_attribute(std::uint8_t fore, std::uint8_t back);
[[nodiscard]] std::uint8_t line_attribute(LineKind kind, const TextColours &colours);

} // namespace layout
