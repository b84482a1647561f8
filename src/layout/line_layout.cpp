// The wrapping rule counts every byte it passes, also the line feeds and soft returns it
// drops and a whole hidden control line (as one), so texts wrap where the BBS's own
// reader wraps them; a UTF-8 letter counts the cells it takes on the screen.
#include "layout/line_layout.h"

#include "platform/charset.h"

#include <algorithm>
#include <vector>

namespace layout {

namespace {

constexpr unsigned char soft_return = 141;

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Past a control line and its carriage return.
std::size_t skip_control_line(std::string_view text, std::size_t pos) {
    while (!is_text_end(text, pos) && text[pos] != '\r')
        ++pos;
    return is_text_end(text, pos) ? pos : pos + 1;
}

DisplayLine cut_at_last_blank(std::string line, const std::vector<std::size_t> &where,
                              std::size_t blank) {
    const std::size_t next = where[blank] + 1;
    line.resize(blank);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return {std::move(line), next};
}

int utf8_cells(std::string_view text, std::size_t pos, std::size_t n) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(text[pos + i] & 0xFF); };
    char32_t c = 0;
    if (n == 2)
        c = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    else if (n == 3)
        c = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    else
        c = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    return platform::char_cells(c);
}

} // namespace

bool is_text_end(std::string_view text, std::size_t pos) {
    return pos >= text.size() || text[pos] == '\0';
}

DisplayLine next_line(std::string_view text, std::size_t pos, int width, bool show_control_lines,
                      LineCoding coding) {
    const std::size_t start = pos;
    std::string line;
    std::vector<std::size_t> where; // text position of each copied character
    int consumed = 0;
    bool full = false; // a wide letter did not fit in the cells left
    while (consumed < width && !is_text_end(text, pos) && text[pos] != '\r') {
        const auto c = static_cast<unsigned char>(text[pos]);
        const bool line_start = pos == start || text[pos - 1] == '\r';
        if (c == '\n' || (c == soft_return && coding.soft_returns)) {
            ++pos;
        } else if (c == 1 && line_start && !show_control_lines) {
            pos = skip_control_line(text, pos);
        } else {
            std::size_t n = 1;
            if (coding.utf8 && c >= 0x80) {
                n = platform::utf8_sequence_length(text, pos);
                // A UTF-8 letter counts the cells it takes: two for a wide one, none for a
                // mark. Latin letters below U+0300 and Cyrillic ones take one.
                if (n > 1 && !(n == 2 && (c < 0xCC || c == 0xD0 || c == 0xD1))) {
                    const int cells = utf8_cells(text, pos, n);
                    if (consumed + cells > width) {
                        full = true;
                        break;
                    }
                    consumed += cells - 1;
                }
            }
            for (std::size_t i = 0; i < n; ++i) {
                line += text[pos];
                where.push_back(pos);
                ++pos;
            }
        }
        ++consumed;
    }
    // Marks after the last letter belong to it.
    while (coding.utf8 && !is_text_end(text, pos) &&
           static_cast<unsigned char>(text[pos]) >= 0x80) {
        const std::size_t n = platform::utf8_sequence_length(text, pos);
        if (n == 1 || utf8_cells(text, pos, n) != 0)
            break;
        for (std::size_t i = 0; i < n; ++i) {
            line += text[pos];
            where.push_back(pos++);
        }
    }
    if (!is_text_end(text, pos) && text[pos] == '\r')
        return {std::move(line), pos + 1};
    if (!is_text_end(text, pos) && text[pos] == ' ') {
        while (!is_text_end(text, pos) && text[pos] == ' ')
            ++pos;
        return {std::move(line), pos};
    }
    // A full line is cut back even when the text ends right after it.
    if (consumed == width || full) {
        const std::size_t blank = line.find_last_of(' ');
        if (blank != std::string::npos && blank > 0)
            return cut_at_last_blank(std::move(line), where, blank);
        if (blank == 0) {
            // A lone leading blank: the line takes one byte more, unfiltered, as the
            // stored texts of other readers expect.
            std::size_t end = start;
            for (int n = 0; n < width + 1 && !is_text_end(text, end); ++n)
                end += coding.utf8 ? platform::utf8_sequence_length(text, end) : 1;
            end = std::min(end, text.size());
            return {std::string(text.substr(start, end - start)), end};
        }
    }
    return {std::move(line), pos};
}

LineKind classify_line(std::string_view line, bool echo_area, bool utf8) {
    if (!line.empty() && line[0] == '\x01')
        return LineKind::kludge;
    for (std::size_t i = 0, n = 0; i < line.size() && n < 6; ++n) {
        if (line[i] == '<')
            break;
        if (line[i] == '>')
            return LineKind::quote;
        i += utf8 ? platform::utf8_sequence_length(line, i) : 1;
    }
    if (echo_area && starts_with(line, " * Origin: "))
        return LineKind::origin;
    if (echo_area && (starts_with(line, "--- ") || line == "---"))
        return LineKind::tear;
    return LineKind::text;
}

std::uint8_t colour_attribute(std::uint8_t fore, std::uint8_t back) {
    return static_cast<std::uint8_t>((fore & 0x0F) | ((back & 0x0F) << 4));
}

std::uint8_t line_attribute(LineKind kind, const TextColours &c) {
    if (c.no_hilite)
        return colour_attribute(c.text_fore, c.text_back);
    switch (kind) {
    case LineKind::kludge:
        return colour_attribute(c.kludge_fore, c.kludge_back);
    case LineKind::quote:
        return colour_attribute(c.quote_fore, c.quote_back);
    case LineKind::origin:
        return colour_attribute(c.orig_fore, c.orig_back);
    case LineKind::tear:
        return colour_attribute(c.tear_fore, c.tear_back);
    case LineKind::text:
        break;
    }
    return colour_attribute(c.text_fore, c.text_back);
}

std::size_t next_shown_line(std::string_view text, std::size_t pos, int width,
                            bool show_control_lines, std::string &line) {
    if (is_text_end(text, pos))
        return std::string_view::npos;
    DisplayLine d = next_line(text, pos, width, show_control_lines);
    // Only hidden control lines were left: the display shows nothing more.
    if (d.text.empty() && !show_control_lines && text[pos] == '\x01' && is_text_end(text, d.next))
        return std::string_view::npos;
    line = std::move(d.text);
    return d.next;
}

} // namespace layout
