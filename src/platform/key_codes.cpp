// Scan-code arithmetic for the keys without a character, and their names.
#include "platform/key_codes.h"

#include <cstdio>
#include <cstring>

namespace platform::keys {
namespace {

// Turns a key code into a readable name. key_name tries a fixed table first, then the control and
// printable ranges, then flagged characters, and last a search that rebuilds candidate codes until
// one equals the input. Its tests run in order and the first match wins, so moving one can rename
// keys.
struct NamedKey {
    int code;
    const char *name;
};

// Keys whose names do not come from the arithmetic below.
constexpr NamedKey named_keys[] = {
    {key_backspace, "Backspace"},
    {key_tab, "Tab"},
    {key_enter, "Enter"},
    {key_escape, "Escape"},
    {' ', "Space"},
    {key_alt_minus, "Alt--"},
    {key_alt_equals, "Alt-="},
    {key_ctrl_page_up, "Ctrl-Page Up"},
    {key_ctrl_up, "Ctrl-Up"},
    {key_shift_tab, "Shift-Tab"},
    {key_home, "Home"},
    {key_up, "Up"},
    {key_page_up, "Page Up"},
    {key_left, "Left"},
    {key_right, "Right"},
    {key_end, "End"},
    {key_down, "Down"},
    {key_page_down, "Page Down"},
    {key_insert, "Insert"},
    {key_delete, "Delete"},
    {key_ctrl_left, "Ctrl-Left"},
    {key_ctrl_right, "Ctrl-Right"},
    {key_ctrl_end, "Ctrl-End"},
    {key_ctrl_page_down, "Ctrl-Page Down"},
    {key_ctrl_home, "Ctrl-Home"},
};

const char *modifier_prefix(Modifier m) {
    switch (m) {
    case Modifier::shift:
        return "Shift-";
    case Modifier::ctrl:
        return "Ctrl-";
    case Modifier::alt:
        return "Alt-";
    case Modifier::none:
        break;
    }
    // Reached for Modifier::none, so a plain function key gets no prefix.
    return "";
}

// Searches the function keys, Alt-letters and Alt-digits for the code.
std::string arithmetic_name(int code) {
    // Inverts function_key by trial, up to 48 calls, so no copy of its code layout is kept here.
    const Modifier mods[] = {Modifier::none, Modifier::shift, Modifier::ctrl, Modifier::alt};
    for (Modifier m : mods)
        for (int n = 1; n <= 12; ++n)
            if (function_key(n, m) == code)
                return std::string(modifier_prefix(m)) + "F" + std::to_string(n);
    for (char c = 'A'; c <= 'Z'; ++c)
        if (alt_letter_key(c) == code)
            return std::string("Alt-") + c;
    for (char c = '0'; c <= '9'; ++c)
        if (alt_digit_key(c) == code)
            return std::string("Alt-") + c;
    // Empty tells key_name that nothing matched.
    return "";
}

} // namespace

std::string key_name(int code) {
    for (const auto &k : named_keys)
        if (k.code == code)
            return k.name;
    // Code 3 gives 'A' + 3 - 1, so "Ctrl-C".
    if (code >= key_ctrl_a && code <= key_ctrl_z)
        return std::string("Ctrl-") + static_cast<char>('A' + code - 1);
    // Space (32) lies outside this range and gets its name from the table.
    if (code >= 33 && code < 127)
        return std::string("'") + static_cast<char>(code) + "'";
    // At least four hex digits: code point 0xE9 becomes "U+00E9". Eight digits would still fit the
    // buffer.
    if (code & character_flag) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(key_code_point(code)));
        return hex;
    }
    std::string name = arithmetic_name(code);
    if (!name.empty())
        return name;
    // An unmatched code still gets a non-empty name, showing its decimal value.
    return "char " + std::to_string(code);
}

} // namespace platform::keys
