// Argument forms: numbers that wrap to their setting's width, cut texts, printer strings
// and own addresses.
#include "config/config_forms.h"

namespace app::config_forms {
namespace {

// What the C library counts as white space ahead of a number.
bool is_number_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view strip_line_end(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

NumberScan scan_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_number_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
        ++i;
    }
    return NumberScan{negative ? 0u - value : value, i};
}

std::uint16_t number16(std::string_view text) {
    return static_cast<std::uint16_t>(scan_number(text).value);
}

std::uint8_t number8(std::string_view text) {
    return static_cast<std::uint8_t>(scan_number(text).value);
}

std::string text_cut(std::string_view text, std::size_t n) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    text = strip_line_end(text);
    return std::string(text.substr(0, n));
}

std::string printer_string(std::string_view text, std::size_t n) {
    std::string s = text_cut(text, n);
    for (char &c : s) {
        if (c == '~')
            c = '\x1b';
        else if (c == '`')
            c = '\n';
    }
    return s;
}

// zone:net/node.point@domain; a missing separator ends the parsing with zeros after it.
// The domain is only taken after a point part.
NetAddress parse_address(std::string_view text) {
    static constexpr char separators[] = {':', '/', '.', '@'};
    std::uint16_t parts[4] = {};
    NetAddress a;
    std::size_t pos = 0;
    bool complete = true;
    for (int k = 0; k < 4; ++k) {
        std::size_t at = text.find(separators[k], pos);
        if (at == std::string_view::npos) {
            parts[k] = number16(text.substr(pos));
            complete = false;
            break;
        }
        parts[k] = number16(text.substr(pos, at - pos));
        pos = at + 1;
    }
    a.zone = parts[0];
    a.net = parts[1];
    a.node = parts[2];
    a.point = parts[3];
    if (complete)
        a.domain = std::string(text.substr(pos, 36));
    return a;
}

} // namespace app::config_forms
