// Terminal input sequences to PC key codes. Tables rather than branches: each sequence
// family maps a number or a letter to a key, and a modifier parameter picks its Shift,
// Ctrl or Alt form.
#include "platform/terminal_input.h"

#include "platform/charset.h"
#include "platform/key_codes.h"

#include <cstring>

namespace platform {
namespace {

using namespace keys;

constexpr int max_csi_length = 32;

// A key without a character and its Ctrl and Alt forms (Shift keeps the plain code).
struct Motion {
    int plain, ctrl, alt;
};
constexpr Motion up{key_up, key_ctrl_up, 152}, down{key_down, key_ctrl_down, 160},
    left{key_left, key_ctrl_left, 155}, right{key_right, key_ctrl_right, 157},
    home{key_home, key_ctrl_home, 151}, end{key_end, key_ctrl_end, 159},
    page_up{key_page_up, key_ctrl_page_up, 153}, page_down{key_page_down, key_ctrl_page_down, 161},
    insert{key_insert, key_ctrl_insert, 162}, del{key_delete, key_ctrl_delete, 163};

struct LetterKey {
    char final;
    const Motion *motion;
    int function; // F1..F4 when motion is null
};
// CSI 1;m X and SS3 X (xterm, VT100 application mode).
constexpr LetterKey letter_keys[] = {
    {'A', &up, 0},  {'B', &down, 0},   {'C', &right, 0},  {'D', &left, 0},   {'H', &home, 0},
    {'F', &end, 0}, {'P', nullptr, 1}, {'Q', nullptr, 2}, {'R', nullptr, 3}, {'S', nullptr, 4},
};

struct TildeKey {
    int number;
    const Motion *motion;
    int function;
    Modifier implied; // F13..F20 are Shift-F3..F10 on VT220 and the Linux console
};
// CSI n ~ (VT220, xterm, Linux console) and rxvt's CSI n ^ / CSI n $.
constexpr TildeKey tilde_keys[] = {
    {1, &home, 0, Modifier::none},     {2, &insert, 0, Modifier::none},
    {3, &del, 0, Modifier::none},      {4, &end, 0, Modifier::none},
    {5, &page_up, 0, Modifier::none},  {6, &page_down, 0, Modifier::none},
    {7, &home, 0, Modifier::none},     {8, &end, 0, Modifier::none},
    {11, nullptr, 1, Modifier::none},  {12, nullptr, 2, Modifier::none},
    {13, nullptr, 3, Modifier::none},  {14, nullptr, 4, Modifier::none},
    {15, nullptr, 5, Modifier::none},  {17, nullptr, 6, Modifier::none},
    {18, nullptr, 7, Modifier::none},  {19, nullptr, 8, Modifier::none},
    {20, nullptr, 9, Modifier::none},  {21, nullptr, 10, Modifier::none},
    {23, nullptr, 11, Modifier::none}, {24, nullptr, 12, Modifier::none},
    {25, nullptr, 3, Modifier::shift}, {26, nullptr, 4, Modifier::shift},
    {28, nullptr, 5, Modifier::shift}, {29, nullptr, 6, Modifier::shift},
    {31, nullptr, 7, Modifier::shift}, {32, nullptr, 8, Modifier::shift},
    {33, nullptr, 9, Modifier::shift}, {34, nullptr, 10, Modifier::shift},
};

// rxvt's shifted and controlled cursor keys: CSI a..d, SS3 a..d.
constexpr struct {
    char final;
    const Motion *motion;
} rxvt_arrows[] = {{'a', &up}, {'b', &down}, {'c', &right}, {'d', &left}};

// The numeric keypad in application mode: ESC O p..y are the digits, and so on.
constexpr const char *keypad_finals = "pqrstuvwxyjkmnoM";
constexpr const char keypad_keys[] = "0123456789*+-./\r";

InputEvent key_event(int code) {
    InputEvent e;
    e.kind = code ? InputKind::key : InputKind::none;
    e.key = code;
    return e;
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
Modifier modifier_of(int param) {
    int bits = param > 1 ? param - 1 : 0;
    if (bits & 4)
        return Modifier::ctrl;
    if (bits & 2)
        return Modifier::alt;
    if (bits & 1)
        return Modifier::shift;
    return Modifier::none;
}

int motion_key(const Motion &m, Modifier mod) {
    if (mod == Modifier::ctrl)
        return m.ctrl;
    if (mod == Modifier::alt)
        return m.alt;
    return m.plain;
}

int keyed(const Motion *motion, int function, Modifier mod) {
    return motion ? motion_key(*motion, mod) : function_key(function, mod);
}

struct Csi {
    int params[4] = {};
    int count = 0;
    char prefix = 0; // '<' for SGR mouse
    char final = 0;
    int length = 0; // bytes from ESC to the final byte
};

// Parses ESC [ ...; false when unfinished (length 0) or malformed.
bool parse_csi(std::string_view b, Csi &csi) {
    std::size_t i = 2;
    if (i < b.size() && (b[i] == '<' || b[i] == '?')) {
        csi.prefix = b[i];
        ++i;
    }
    for (; i < b.size() && i < max_csi_length; ++i) {
        char c = b[i];
        if (c >= '0' && c <= '9') {
            if (csi.count == 0)
                csi.count = 1;
            if (csi.count <= 4) {
                int &v = csi.params[csi.count - 1];
                v = v > 99999 ? v : v * 10 + (c - '0');
            }
        } else if (c == ';') {
            ++csi.count;
            if (csi.count == 1)
                csi.count = 2;
        } else if ((static_cast<unsigned char>(c) >= 0x40 &&
                    static_cast<unsigned char>(c) <= 0x7E) ||
                   c == '$') { // rxvt ends shifted keys with '$'

            csi.final = c;
            csi.length = static_cast<int>(i) + 1;
            return true;
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            csi.length = static_cast<int>(i);
            return false;
        }
    }
    csi.length = i >= max_csi_length ? max_csi_length : 0;
    return false;
}

int csi_param(const Csi &c, int i, int fallback) {
    return i < c.count && i < 4 && c.params[i] > 0 ? c.params[i] : fallback;
}

// SGR mouse: ESC [ < b ; x ; y M (press, motion) or m (release).
InputEvent sgr_mouse(const Csi &c) {
    InputEvent e;
    int b = c.params[0];
    e.column = csi_param(c, 1, 1) - 1;
    e.row = csi_param(c, 2, 1) - 1;
    if (c.final != 'M')
        return e; // releases are not used
    if (b & 64) {
        if ((b & 3) < 2) { // 64 up, 65 down; 66 and 67 are sideways
            e.kind = InputKind::wheel;
            e.button = b & 1;
        }
        return e;
    }
    if (b & 32) {
        e.kind = InputKind::mouse_move;
        return e;
    }
    const int ours[] = {0, 2, 1, -1}; // terminal: left, middle, right
    if (ours[b & 3] < 0)
        return e;
    e.kind = InputKind::mouse_press;
    e.button = ours[b & 3];
    return e;
}

InputEvent csi_event(const Csi &c) {
    if (c.prefix == '<')
        return sgr_mouse(c);
    if (c.prefix)
        return {};
    Modifier mod = modifier_of(csi_param(c, 1, 1));
    if (c.final == 'Z')
        return key_event(key_shift_tab);
    for (const auto &k : letter_keys)
        if (k.final == c.final)
            return key_event(keyed(k.motion, k.function, mod));
    for (const auto &r : rxvt_arrows)
        if (r.final == c.final)
            return key_event(r.motion->plain);
    if (c.final == '~' || c.final == '^' || c.final == '$') {
        if (c.final == '^')
            mod = Modifier::ctrl;
        if (c.final == '$')
            mod = Modifier::shift;
        for (const auto &k : tilde_keys)
            if (k.number == c.params[0])
                return key_event(
                    keyed(k.motion, k.function, k.implied != Modifier::none ? k.implied : mod));
    }
    return {};
}

DecodedInput decoded(int consumed, InputEvent e) {
    return DecodedInput{consumed, e};
}

DecodedInput decode_csi(std::string_view b, bool more) {
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (b.size() >= 3 && b[2] == '[') {
        if (b.size() < 4)
            return more ? decoded(0, {}) : decoded(3, {});
        char c = b[3];
        return decoded(4, key_event(c >= 'A' && c <= 'E' ? function_key(c - 'A' + 1) : 0));
    }
    // X10 mouse: ESC [ M and three bytes.
    if (b.size() >= 3 && b[2] == 'M') {
        if (b.size() < 6)
            return more ? decoded(0, {}) : decoded(static_cast<int>(b.size()), {});
        Csi c;
        c.prefix = '<';
        c.final = 'M';
        c.count = 3;
        int button = static_cast<unsigned char>(b[3]) - 32;
        c.params[0] = (button & 3) == 3 && !(button & 64) ? 3 : button; // releases: button 3
        c.params[1] = static_cast<unsigned char>(b[4]) - 32;
        c.params[2] = static_cast<unsigned char>(b[5]) - 32;
        return decoded(6, sgr_mouse(c));
    }
    Csi c;
    if (parse_csi(b, c))
        return decoded(c.length, csi_event(c));
    if (c.length == 0 && more)
        return decoded(0, {});
    // Malformed or cut short: drop what was read.
    return decoded(c.length > 0 ? c.length : static_cast<int>(b.size()), {});
}

// ESC O X (application cursor keys, F1..F4, rxvt's Ctrl-arrows); ESC O m X (old xterm).
DecodedInput decode_ss3(std::string_view b, bool more) {
    std::size_t i = 2;
    int modifier = 1;
    if (i < b.size() && b[i] >= '1' && b[i] <= '9') {
        modifier = b[i] - '0';
        ++i;
    }
    if (i >= b.size()) {
        if (more)
            return decoded(0, {});
        return decoded(2, key_event(alt_letter_key('O')));
    }
    char f = b[i];
    if (const char *k = std::strchr(keypad_finals, f); k && f)
        return decoded(static_cast<int>(i) + 1, key_event(keypad_keys[k - keypad_finals]));
    for (const auto &r : rxvt_arrows)
        if (r.final == f)
            return decoded(static_cast<int>(i) + 1, key_event(r.motion->ctrl));
    for (const auto &k : letter_keys)
        if (k.final == f)
            return decoded(static_cast<int>(i) + 1,
                           key_event(keyed(k.motion, k.function, modifier_of(modifier))));
    return decoded(static_cast<int>(i) + 1, {});
}

DecodedInput decode_escape(std::string_view b, bool more) {
    if (b.size() == 1)
        return more ? decoded(0, {}) : decoded(1, key_event(key_escape));
    char c = b[1];
    if (c == '[')
        return decode_csi(b, more);
    if (c == 'O')
        return decode_ss3(b, more);
    if (c == '\t') // the Linux console's Shift-Tab
        return decoded(2, key_event(key_shift_tab));
    if (int k = alt_letter_key(c))
        return decoded(2, key_event(k));
    if (int k = alt_digit_key(c))
        return decoded(2, key_event(k));
    // ESC before anything else: the Escape key, then that byte on its own.
    return decoded(1, key_event(key_escape));
}

int utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

DecodedInput decode_utf8(std::string_view b, bool more) {
    auto lead = static_cast<unsigned char>(b[0]);
    int n = utf8_length(lead);
    if (n == 0)
        return decoded(1, {});
    char32_t cp = lead & (0x7F >> n);
    for (int i = 1; i < n; ++i) {
        if (static_cast<std::size_t>(i) >= b.size())
            return more ? decoded(0, {}) : decoded(static_cast<int>(b.size()), {});
        auto cont = static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
        if ((cont & 0xC0) != 0x80)
            return decoded(i, {});
        cp = (cp << 6) | (cont & 0x3F);
    }
    // Overlong forms, surrogates and controls are no characters anyone typed.
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ||
        is_control_code_point(cp))
        return decoded(n, {});
    return decoded(n, key_event(character_key(cp)));
}

// One byte of a single-byte codeset: the character it stands for there; none for a byte
// the set leaves undefined.
DecodedInput decode_codeset_byte(const Charset &codeset, unsigned char byte) {
    const char raw = static_cast<char>(byte);
    const std::u32string cp = charset_decode(codeset, std::string_view(&raw, 1));
    if (cp.size() != 1 || cp[0] < 0x80 || is_control_code_point(cp[0]) ||
        charset_byte_of(codeset, cp[0]) != byte)
        return decoded(1, {});
    return decoded(1, key_event(character_key(cp[0])));
}

} // namespace

bool is_eight_bit_codeset(const Charset &set) {
    if (set.kind != CharsetKind::single_byte)
        return false;
    const char raw = '\xe4';
    const std::u32string cp = charset_decode(set, std::string_view(&raw, 1));
    return cp.size() == 1 && charset_byte_of(set, cp[0]) == 0xE4;
}

DecodedInput decode_input(std::string_view b, bool more_may_come, const Charset *codeset) {
    if (b.empty())
        return {};
    auto c = static_cast<unsigned char>(b[0]);
    if (c == 0x1B)
        return decode_escape(b, more_may_come);
    if (c == 0x7F || c == 0x08)
        return decoded(1, key_event(key_backspace));
    if (c == key_ctrl_c) {
        InputEvent e;
        e.kind = InputKind::ctrl_break;
        return decoded(1, e);
    }
    if (c >= 0x80)
        return codeset && codeset->kind != CharsetKind::utf8 ? decode_codeset_byte(*codeset, c)
                                                             : decode_utf8(b, more_may_come);
    return decoded(1, key_event(c)); // 0 (Ctrl-Space) means nothing
}

} // namespace platform
