// The key codes every screen compares with: a key that gives a character returns its
// code, any other key its PC BIOS scan code with bit 7 set (a scan code of 128 or more
// keeps its value). The terminal decoder produces them; ui/ re-exports them.
#pragma once

#include <string>

namespace platform::keys {

inline constexpr int key_ctrl_a = 1;
inline constexpr int key_ctrl_c = 3;
inline constexpr int key_backspace = 8;
inline constexpr int key_tab = 9;
inline constexpr int key_ctrl_j = 10;
inline constexpr int key_enter = 13;
inline constexpr int key_ctrl_s = 19;
inline constexpr int key_ctrl_q = 17;
inline constexpr int key_ctrl_w = 23;
inline constexpr int key_ctrl_y = 25;
inline constexpr int key_ctrl_z = 26;
inline constexpr int key_escape = 27;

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

// Alt with a letter (either case): its scan code | 128, e.g. Alt-Q 144, Alt-X 173; 0 for
// anything that is not a letter.
[[nodiscard]] int alt_letter_key(char letter);
// Alt with a digit, '-' or '='; 0 otherwise.
[[nodiscard]] int alt_digit_key(char digit);
// F1..F10 (n 1..10) alone or with Shift, Ctrl or Alt; F11, F12 too.
enum class Modifier { none, shift, ctrl, alt };
[[nodiscard]] int function_key(int n, Modifier m = Modifier::none);

// A readable name: "F1", "Alt-Q", "Ctrl-A", "Enter", "'a'", "char 200".
[[nodiscard]] std::string key_name(int code);

} // namespace platform::keys
