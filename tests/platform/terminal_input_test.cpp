// Terminal input sequences of xterm, VT220, rxvt and the Linux console to PC key codes,
// mouse reports, UTF-8 and sequences cut short.
#include "platform/charset.h"
#include "platform/key_codes.h"
#include "platform/terminal_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::keys;

namespace {

// Decodes one complete sequence and insists that all of it is consumed, since leftover bytes would
// be read as typed text. Passing false says that no more bytes will come. A result that is not a
// key becomes -1, which no table expects, and the message leaves out the first byte so that no raw
// ESC reaches the terminal.
int key_of(std::string_view bytes) {
    DecodedInput d = decode_input(bytes, false);
    EXPECT_EQ(d.consumed, static_cast<int>(bytes.size())) << "for " << bytes.substr(1);
    return d.event.kind == InputKind::key ? d.event.key : -1;
}

struct Case {
    const char *bytes;
    int key;
};

TEST(TerminalInput, xterm_sequences_give_pc_key_codes) {
    // The parameter after the semicolon is the modifier: 2 for Shift, 3 for Alt, 5 for Ctrl. F1
    // with each gives 212, 232 and 222, and F10 lies nine higher in each row. Cursor keys come in
    // two forms, ESC [ and ESC O, which must give the same key. Shift with Up has no code of its
    // own here and reads as plain Up.
    const Case cases[] = {
        {"\x1bOP", key_f1},
        {"\x1bOS", key_f4},
        {"\x1b[15~", key_f5},
        {"\x1b[21~", key_f10},
        {"\x1b[23~", key_f11},
        {"\x1b[24~", key_f12},
        {"\x1b[1;2P", 212},
        {"\x1b[21;2~", 221},
        {"\x1b[1;5P", 222},
        {"\x1b[21;5~", 231},
        {"\x1b[1;3P", 232},
        {"\x1b[21;3~", 241},
        {"\x1b[A", key_up},
        {"\x1b[B", key_down},
        {"\x1b[C", key_right},
        {"\x1b[D", key_left},
        {"\x1bOA", key_up},
        {"\x1b[H", key_home},
        {"\x1b[F", key_end},
        {"\x1bOH", key_home},
        {"\x1bOF", key_end},
        {"\x1b[5~", key_page_up},
        {"\x1b[6~", key_page_down},
        {"\x1b[2~", key_insert},
        {"\x1b[3~", key_delete},
        {"\x1b[1;5D", 243},
        {"\x1b[1;5C", 244},
        {"\x1b[1;5F", 245},
        {"\x1b[6;5~", 246},
        {"\x1b[1;5H", 247},
        {"\x1b[5;5~", 132},
        {"\x1b[1;5A", 141},
        {"\x1b[1;3A", 152},
        {"\x1b[Z", key_shift_tab},
        {"\x1b[1;2A", key_up},
        {"\x1b[3;5~", 147},
        {"\x1b[23;2~", key_shift_f11},
        {"\x1b[24;5~", key_ctrl_f12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(key_of(c.bytes), c.key) << "for " << c.bytes + 1;
}

TEST(TerminalInput, linux_console_and_vt220_sequences_give_pc_key_codes) {
    // Home and End each arrive under two numbers, 1 and 7, 4 and 8, depending on the terminal.
    // Shifted function keys have numbers of their own here instead of a modifier: 25 gives 214,
    // which is Shift-F3, and 34 gives 221, which is Shift-F10.
    const Case cases[] = {
        {"\x1b[[A", key_f1},       {"\x1b[[B", key_f2},   {"\x1b[[E", key_f5},
        {"\x1b[17~", key_f6},      {"\x1b[1~", key_home}, {"\x1b[4~", key_end},
        {"\x1b[25~", 214},         {"\x1b[34~", 221},     {"\x1b[11~", key_f1},
        {"\x1b[14~", key_f4},      {"\x1b[7~", key_home}, {"\x1b[8~", key_end},
        {"\x1b\t", key_shift_tab}, // the console's back tab is ESC Tab
    };
    for (const auto &c : cases)
        EXPECT_EQ(key_of(c.bytes), c.key) << "for " << c.bytes + 1;
}

TEST(TerminalInput, rxvt_modified_keys) {
    // Here the last character carries the modifier: "^" for Ctrl and "$" for Shift, while small
    // letters mark modified cursor keys. ESC O d gives 243, the same code as the xterm form with
    // modifier 5. On the keypad, the letters p to y stand for the digits 0 to 9.
    const Case cases[] = {
        {"\x1b[5^", 132}, {"\x1b[11^", 222}, {"\x1b[23$", key_shift_f11},
        {"\x1bOd", 243},  {"\x1bOc", 244},   {"\x1b[a", key_up},
        {"\x1bOp", '0'},  {"\x1bOy", '9'},   {"\x1bOM", key_enter}, // application keypad
    };
    for (const auto &c : cases)
        EXPECT_EQ(key_of(c.bytes), c.key) << "for " << c.bytes + 1;
}

TEST(TerminalInput, single_bytes_and_alt_keys) {
    // ESC before a character means Alt, and q and Q give the same code. Most of these codes are
    // the PC scan code plus 128: Q is 16, so Alt-Q is 144. Some literals are split because a
    // following "a" or digit would be taken into the hex escape.
    const Case cases[] = {
        {"a", 'a'},
        {"\x7f", key_backspace},
        {"\x08", key_backspace},
        {"\t", key_tab},
        {"\r", key_enter},
        {"\x13", 19}, // Ctrl-S
        {"\x11", 17},
        {"\x1a", 26},
        {"\x1bq", 144},
        {"\x1bQ", 144},
        {"\x1b"
         "a",
         158},
        {"\x1bz", 172},
        {"\x1bx", 173},
        {"\x1b"
         "1",
         248},
        {"\x1b"
         "8",
         255},
        {"\x1b"
         "9",
         128},
        {"\x1b"
         "0",
         129},
        {"\x1b-", 130},
        {"\x1b=", 131},
        {"\x1b", key_escape},
    };
    for (const auto &c : cases)
        EXPECT_EQ(key_of(c.bytes), c.key) << "for " << c.bytes;
}

// A typed letter is a character, whatever number its code page 437 byte has: "ä" is
// byte 132 there (Ctrl-Page Up), "╚" 200 (Up), "Ш" none at all.
TEST(TerminalInput, utf8_characters_are_characters_never_named_keys) {
    const struct {
        const char *bytes;
        char32_t code_point;
    } cases[] = {
        {"\xc3\xa4", 0xE4},       // ä
        {"\xc3\xa9", 0xE9},       // é
        {"\xc2\xb1", 0xB1},       // ±
        {"\xe2\x96\x91", 0x2591}, // ░
        {"\xe2\x95\x9a", 0x255A}, // ╚
        {"\xd0\xa8", 0x428},      // Ш
        {"\xe6\x97\xa5", 0x65E5}, // 日
        {"\xf0\x9f\x98\x80", 0x1F600},
    };
    for (const auto &c : cases) {
        const int key = key_of(c.bytes);
        EXPECT_TRUE(is_character_key(key)) << c.bytes;
        EXPECT_EQ(key_code_point(key), c.code_point) << c.bytes;
        // Keeping characters above 0xFF is what lets one int hold both kinds of key without a
        // clash.
        EXPECT_GT(key, 0xFF) << c.bytes; // above every named key
    }
    EXPECT_EQ(key_of("\xc3\xa4"), character_key(0xE4));
    EXPECT_NE(key_of("\xc3\xa4"), key_ctrl_page_up);
}

// Nothing anyone typed: malformed, overlong, surrogate and control sequences give no key,
// and the bytes after them are read again.
TEST(TerminalInput, bytes_that_are_no_character_give_no_key) {
    // A sequence with the right shape but a forbidden value is consumed whole, so its tail is not
    // read again as further bad bytes. After 0xC3 a letter cannot continue the sequence, so one
    // byte is dropped and the "a" is left to be read as a key.
    const struct {
        const char *bytes;
        int consumed;
    } cases[] = {
        {"\xc2\x85", 2},         // NEL, a C1 control
        {"\xe0\x80\xaf", 3},     // overlong "/"
        {"\xed\xa0\x80", 3},     // a surrogate
        {"\xf4\x90\x80\x80", 4}, // beyond U+10FFFF
        {"\xe2\x80\xae", 3},     // right-to-left override
        {"\x80", 1},             // a lone continuation byte
        {"\xc3"
         "a",
         1}, // cut short by an ASCII letter
        {"\xff", 1},
    };
    for (const auto &c : cases) {
        DecodedInput d = decode_input(c.bytes, false);
        EXPECT_EQ(d.event.kind, InputKind::none) << c.consumed;
        EXPECT_EQ(d.consumed, c.consumed) << c.consumed;
    }
    // The same lead byte that is junk at the end of input is kept when more may follow. Zero
    // consumed tells the caller to hold on to it and ask again.
    EXPECT_EQ(decode_input("\xc3", true).consumed, 0); // the rest may still come
}

TEST(TerminalInput, a_single_byte_codeset_types_its_own_letters) {
    const struct {
        const char *set;
        const char *bytes;
        char32_t code_point;
    } cases[] = {
        {"LATIN-1", "\xe4", 0xE4}, // ä
        {"LATIN-1", "\xb1", 0xB1}, // ±
        {"KOI8-R", "\xf7", 0x412}, // В
        {"KOI8-R", "\xc1", 0x430}, // а
    };
    for (const auto &c : cases) {
        std::optional<Charset> set = charset_named(c.set);
        ASSERT_TRUE(set) << c.set;
        DecodedInput d = decode_input(c.bytes, false, &*set);
        EXPECT_EQ(d.consumed, 1) << c.set;
        EXPECT_EQ(d.event.key, character_key(c.code_point)) << c.set;
    }
    // Sequences and ASCII read as ever; a C1 control byte is no letter.
    std::optional<Charset> latin = charset_named("LATIN-1");
    // The set matters only for bytes above ASCII, so an escape sequence still gives F1 and a plain
    // letter its own code.
    EXPECT_EQ(decode_input("\x1bOP", false, &*latin).event.key, key_f1);
    EXPECT_EQ(decode_input("a", false, &*latin).event.key, 'a');
    EXPECT_EQ(decode_input("\x85", false, &*latin).event.kind, InputKind::none);
    // Only 8-bit sets are taken as the keyboard's; a byte a set leaves undefined is no key.
    EXPECT_TRUE(is_eight_bit_codeset(*latin));
    EXPECT_TRUE(is_eight_bit_codeset(*charset_named("KOI8-R")));
    EXPECT_FALSE(is_eight_bit_codeset(*charset_named("UTF-8")));
    // The lookup may find no set under this name, and the checks are then skipped.
    if (std::optional<Charset> ascii = charset_named("ANSI_X3.4-1968")) {
        EXPECT_FALSE(is_eight_bit_codeset(*ascii));
        EXPECT_EQ(decode_input("\xe4", false, &*ascii).event.kind, InputKind::none);
    }
    // UTF-8 as the codeset is the default reading.
    std::optional<Charset> utf8 = charset_named("UTF-8");
    EXPECT_EQ(decode_input("\xc3\xa4", false, &*utf8).event.key, character_key(0xE4));
}

// Byte 3 gives an event kind of its own and not a key with code 3, unlike other control bytes such
// as 0x13, which gives key 19.
TEST(TerminalInput, ctrl_c_is_ctrl_break) {
    EXPECT_EQ(decode_input("\x03", false).event.kind, InputKind::ctrl_break);
}

TEST(TerminalInput, mouse_reports_give_presses_at_zero_based_cells) {
    struct MouseCase {
        const char *bytes;
        InputKind kind;
        int button, column, row;
    };
    // Reports count cells from 1 and events from 0, so 10;5 becomes column 9, row 4. Buttons are
    // renumbered: the terminal's 2 (right) becomes 1 and its 1 (middle) becomes 2. The older form
    // adds 32 to the button and 33 to the zero-based cell: in the last row, the quote (34) is
    // button 2, "+" (43) column 10 and "$" (36) row 3.
    const MouseCase cases[] = {
        {"\x1b[<0;10;5M", InputKind::mouse_press, 0, 9, 4},
        {"\x1b[<2;1;1M", InputKind::mouse_press, 1, 0, 0},     // right
        {"\x1b[<1;80;25M", InputKind::mouse_press, 2, 79, 24}, // middle
        {"\x1b[<0;10;5m", InputKind::none, 0, 9, 4},           // release
        {"\x1b[<35;3;4M", InputKind::mouse_move, 0, 2, 3},
        {"\x1b[<64;3;4M", InputKind::wheel, 0, 2, 3},   // wheel up
        {"\x1b[<65;3;4M", InputKind::wheel, 1, 2, 3},   // wheel down
        {"\x1b[<66;3;4M", InputKind::none, 0, 2, 3},    // sideways
        {"\x1b[<64;3;4m", InputKind::none, 0, 2, 3},    // no release for a wheel
        {"\x1b[M`!!", InputKind::wheel, 0, 0, 0},       // X10 wheel up
        {"\x1b[Ma!!", InputKind::wheel, 1, 0, 0},       // X10 wheel down
        {"\x1b[M#!!", InputKind::none, 0, 0, 0},        // X10 release
        {"\x1b[M !!", InputKind::mouse_press, 0, 0, 0}, // X10
        {"\x1b[M\"+$", InputKind::mouse_press, 1, 10, 3},
    };
    for (const auto &c : cases) {
        DecodedInput d = decode_input(c.bytes, false);
        // Ignored reports must be consumed in full as well, or their digits would turn up as typed
        // characters.
        EXPECT_EQ(d.consumed, static_cast<int>(std::strlen(c.bytes))) << c.bytes + 1;
        EXPECT_EQ(d.event.kind, c.kind) << c.bytes + 1;
        // Button and cell are compared only for presses and wheel turns; for the other kinds the
        // numbers in the table are not checked.
        if (c.kind == InputKind::mouse_press || c.kind == InputKind::wheel) {
            EXPECT_EQ(d.event.button, c.button) << c.bytes + 1;
            EXPECT_EQ(d.event.column, c.column) << c.bytes + 1;
            EXPECT_EQ(d.event.row, c.row) << c.bytes + 1;
        }
    }
}

TEST(TerminalInput, an_unfinished_sequence_waits_for_more_bytes) {
    // Each of these could still grow into a longer sequence, so with more input possible nothing
    // may be consumed. Cutting one off early would split a key in two.
    for (const char *part :
         {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[<0;1", "\xe2\x96", "\x1b[[", "\x1b[M "})
        EXPECT_EQ(decode_input(part, true).consumed, 0) << part + 1;
    // When nothing more comes, ESC O was Alt-O and a lone ESC was Escape.
    EXPECT_EQ(key_of("\x1bO"), 152);
}

TEST(TerminalInput, events_are_taken_one_at_a_time) {
    // Two ESC bytes at the end must read as two presses of Escape, not as Alt with Escape.
    std::string bytes = "\x1b[Ax\x1b\x1b";
    std::vector<int> keys;
    while (!bytes.empty()) {
        DecodedInput d = decode_input(bytes, false);
        // Consuming nothing would make this loop run for ever, so the test stops at once.
        ASSERT_GT(d.consumed, 0);
        keys.push_back(d.event.key);
        bytes.erase(0, static_cast<std::size_t>(d.consumed));
    }
    EXPECT_EQ(keys, (std::vector<int>{key_up, 'x', key_escape, key_escape}));
}

TEST(TerminalInput, garbage_is_consumed_without_a_key) {
    // The first sequence has numbers too large for an int, the second is a terminal's answer to a
    // query, and the last ends in a letter that names no key. All must be consumed without an
    // event, so that a reader moves on.
    for (const char *junk :
         {"\x1b[999999999999;9999999999999~", "\x1b[?1;2c", "\xff", "\x80", "\x1b[1;5X"}) {
        DecodedInput d = decode_input(junk, false);
        EXPECT_GT(d.consumed, 0) << junk + 1;
        EXPECT_EQ(d.event.kind, InputKind::none) << junk + 1;
    }
}

TEST(KeyNames, name_the_keys_a_user_presses) {
    struct NameCase {
        int code;
        const char *name;
    };
    // F1 to F10 run from 187 to 196, and the Shift, Ctrl and Alt rows start at 212, 222 and 232.
    // Ctrl-F10 is therefore 222 + 9 = 231. Printable characters are named in quotes.
    const NameCase cases[] = {
        {187, "F1"},       {196, "F10"},          {232, "Alt-F1"},    {212, "Shift-F1"},
        {231, "Ctrl-F10"}, {132, "Ctrl-Page Up"}, {144, "Alt-Q"},     {173, "Alt-X"},
        {248, "Alt-1"},    {129, "Alt-0"},        {1, "Ctrl-A"},      {27, "Escape"},
        {'a', "'a'"},      {134, "F12"},          {143, "Shift-Tab"}, {200, "Up"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(key_name(c.code), c.name);
}

} // namespace

TEST(KeyCodes, constructors_are_constant_and_give_the_scan_code_numbers) {
    using namespace platform::keys;
    // These checks run at compile time, so they also prove that the functions can be used in
    // constants. Either case of a letter gives the same key.
    static_assert(alt_letter_key('q') == 144 && alt_letter_key('X') == 173);
    // Zero means that there is no such key; a digit is not accepted where a letter is expected.
    static_assert(alt_letter_key('1') == 0 && ctrl_key('1') == 0);
    // Alt-1 to Alt-8 fill 248 to 255. Alt-9 would be 256, beyond one byte, so the row goes on at
    // 128 and Alt-0 follows at 129.
    static_assert(alt_digit_key('1') == 248 && alt_digit_key('9') == 128 &&
                  alt_digit_key('0') == 129);
    static_assert(ctrl_key('a') == 1 && ctrl_key('Z') == 26);
    // The number counts from 1, so Ctrl-F6 is 222 + 5 = 227. There is no F13, which gives 0.
    static_assert(function_key(10) == 196 && function_key(1, Modifier::alt) == 232 &&
                  function_key(6, Modifier::ctrl) == 227 && function_key(13) == 0);
    EXPECT_EQ(key_name(key_ctrl_f6), "Ctrl-F6");
    EXPECT_EQ(key_name(key_alt_l), "Alt-L");
}
