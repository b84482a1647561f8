// The key codes every screen compares with: a key that gives an ASCII character returns
// its code, any other key its PC BIOS scan code with bit 7 set (a scan code of 128 or more
// keeps its value). A character beyond ASCII is its code point with character_flag set,
// so a typed letter never equals a key such as Ctrl-F7. The terminal decoder produces
// them; ui/ re-exports them.
#pragma once

#include <string>

namespace platform::keys {

// Ctrl with a letter (either case): 1 for Ctrl-A ... 26 for Ctrl-Z; 0 for anything else.
[[nodiscard]] constexpr int ctrl_key(char letter) {
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
}

inline constexpr int key_ctrl_a = ctrl_key('A');
inline constexpr int key_ctrl_b = ctrl_key('B');
inline constexpr int key_ctrl_c = ctrl_key('C');
inline constexpr int key_ctrl_d = ctrl_key('D');
inline constexpr int key_ctrl_e = ctrl_key('E');
inline constexpr int key_ctrl_f = ctrl_key('F');
inline constexpr int key_backspace = 8;
inline constexpr int key_tab = 9;
inline constexpr int key_ctrl_j = 10;
inline constexpr int key_ctrl_k = ctrl_key('K');
inline constexpr int key_ctrl_l = ctrl_key('L');
inline constexpr int key_enter = 13;
inline constexpr int key_ctrl_n = ctrl_key('N');
inline constexpr int key_ctrl_o = ctrl_key('O');
inline constexpr int key_ctrl_q = ctrl_key('Q');
inline constexpr int key_ctrl_r = ctrl_key('R');
inline constexpr int key_ctrl_s = ctrl_key('S');
inline constexpr int key_ctrl_t = ctrl_key('T');
inline constexpr int key_ctrl_w = ctrl_key('W');
inline constexpr int key_ctrl_x = ctrl_key('X');
inline constexpr int key_ctrl_y = ctrl_key('Y');
inline constexpr int key_ctrl_z = ctrl_key('Z');
inline constexpr int key_escape = 27;
inline constexpr int key_space = ' ';
// Above every code point: a key code with this bit is a character, the rest of it its
// code point.
inline constexpr int character_flag = 0x200000;

// The key code of a typed character: ASCII as itself, anything else flagged.
[[nodiscard]] constexpr int character_key(char32_t code_point) {
    return code_point < 0x80 ? static_cast<int>(code_point)
                             : character_flag | static_cast<int>(code_point & 0x1FFFFF);
}
// Whether the key is a printable character (space included), not a control or named key.
[[nodiscard]] constexpr bool is_character_key(int key) {
    return (key >= 0x20 && key < 0x7F) || (key & character_flag) != 0;
}
// An ASCII letter key in capitals; every other key as it is (std::toupper is undefined
// for a character key's number).
[[nodiscard]] constexpr int upper_key(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}
// The code point of a character key (its own value for ASCII).
[[nodiscard]] constexpr char32_t key_code_point(int key) {
    return static_cast<char32_t>(key & ~character_flag);
}

inline constexpr int key_alt_9 = 128;
inline constexpr int key_alt_0 = 129;
inline constexpr int key_alt_minus = 130;
inline constexpr int key_alt_equals = 131;
inline constexpr int key_ctrl_page_up = 132;
inline constexpr int key_f11 = 133;
inline constexpr int key_f12 = 134;
inline constexpr int key_shift_f11 = 135;
inline constexpr int key_shift_f12 = 136;
inline constexpr int key_ctrl_f11 = 137;
inline constexpr int key_ctrl_f12 = 138;
inline constexpr int key_alt_f11 = 139;
inline constexpr int key_alt_f12 = 140;
inline constexpr int key_ctrl_up = 141;
inline constexpr int key_shift_tab = 143;
inline constexpr int key_ctrl_down = 145;
inline constexpr int key_ctrl_insert = 146;
inline constexpr int key_ctrl_delete = 147;
inline constexpr int key_ctrl_tab = 148;

inline constexpr int key_f1 = 187;
inline constexpr int key_f2 = 188;
inline constexpr int key_f3 = 189;
inline constexpr int key_f4 = 190;
inline constexpr int key_f5 = 191;
inline constexpr int key_f6 = 192;
inline constexpr int key_f7 = 193;
inline constexpr int key_f8 = 194;
inline constexpr int key_f9 = 195;
inline constexpr int key_f10 = 196;
inline constexpr int key_home = 199;
inline constexpr int key_up = 200;
inline constexpr int key_page_up = 201;
inline constexpr int key_left = 203;
inline constexpr int key_right = 205;
inline constexpr int key_end = 207;
inline constexpr int key_down = 208;
inline constexpr int key_page_down = 209;
inline constexpr int key_insert = 210;
inline constexpr int key_delete = 211;
inline constexpr int key_shift_f1 = 212; // ... Shift-F10 221
inline constexpr int key_ctrl_f1 = 222;  // ... Ctrl-F10 231
inline constexpr int key_alt_f1 = 232;   // ... Alt-F10 241
inline constexpr int key_alt_f10 = 241;
inline constexpr int key_ctrl_left = 243;
inline constexpr int key_ctrl_right = 244;
inline constexpr int key_ctrl_end = 245;
inline constexpr int key_ctrl_page_down = 246;
inline constexpr int key_ctrl_home = 247;
inline constexpr int key_alt_1 = 248; // ... Alt-8 255; Alt-9 and Alt-0 are 128, 129

// PC scan codes of the letters A..Z.
inline constexpr int letter_scan_codes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with a letter (either case): its scan code | 128, e.g. Alt-Q 144, Alt-X 173; 0 for
// anything that is not a letter.
[[nodiscard]] constexpr int alt_letter_key(char letter) {
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z')
        return 0;
    return letter_scan_codes[letter - 'A'] | 128;
}

// Alt with a digit, '-' or '='; 0 otherwise.
[[nodiscard]] constexpr int alt_digit_key(char digit) {
    if (digit >= '1' && digit <= '9')
        return (0x78 + digit - '1') | 128;
    if (digit == '0')
        return 0x81 | 128;
    if (digit == '-')
        return key_alt_minus;
    if (digit == '=')
        return key_alt_equals;
    return 0;
}

// F1..F10 (n 1..10) alone or with Shift, Ctrl or Alt; F11, F12 too; 0 for any other n.
enum class Modifier { none, shift, ctrl, alt };
[[nodiscard]] constexpr int function_key(int n, Modifier m = Modifier::none) {
    const int index = static_cast<int>(m);
    if (n >= 1 && n <= 10) {
        constexpr int base[] = {key_f1, key_shift_f1, key_ctrl_f1, key_alt_f1};
        return base[index] + n - 1;
    }
    if (n == 11 || n == 12) {
        constexpr int base[] = {key_f11, key_shift_f11, key_ctrl_f11, key_alt_f11};
        return base[index] + n - 11;
    }
    return 0;
}

// The keys with Alt or Ctrl the program gives a meaning to.
inline constexpr int key_alt_a = alt_letter_key('A');
inline constexpr int key_alt_b = alt_letter_key('B');
inline constexpr int key_alt_c = alt_letter_key('C');
inline constexpr int key_alt_d = alt_letter_key('D');
inline constexpr int key_alt_f = alt_letter_key('F');
inline constexpr int key_alt_h = alt_letter_key('H');
inline constexpr int key_alt_j = alt_letter_key('J');
inline constexpr int key_alt_l = alt_letter_key('L');
inline constexpr int key_alt_m = alt_letter_key('M');
inline constexpr int key_alt_n = alt_letter_key('N');
inline constexpr int key_alt_o = alt_letter_key('O');
inline constexpr int key_alt_q = alt_letter_key('Q');
inline constexpr int key_alt_r = alt_letter_key('R');
inline constexpr int key_alt_s = alt_letter_key('S');
inline constexpr int key_alt_t = alt_letter_key('T');
inline constexpr int key_alt_u = alt_letter_key('U');
inline constexpr int key_alt_x = alt_letter_key('X');
inline constexpr int key_alt_y = alt_letter_key('Y');
inline constexpr int key_alt_8 = alt_digit_key('8');
inline constexpr int key_ctrl_f2 = function_key(2, Modifier::ctrl);
inline constexpr int key_ctrl_f3 = function_key(3, Modifier::ctrl);
inline constexpr int key_ctrl_f4 = function_key(4, Modifier::ctrl);
inline constexpr int key_ctrl_f5 = function_key(5, Modifier::ctrl);
inline constexpr int key_ctrl_f6 = function_key(6, Modifier::ctrl);
inline constexpr int key_ctrl_f7 = function_key(7, Modifier::ctrl);

// A readable name: "F1", "Alt-Q", "Ctrl-A", "Enter", "'a'", "char 200".
[[nodiscard]] std::string key_name(int code);

} // namespace platform::keys
