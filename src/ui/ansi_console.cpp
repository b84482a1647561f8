// The ANSI.SYS subset over the virtual screen. Console text is remote input (message
// texts, packet names), so every byte either draws a cell through the write primitives
// or is swallowed here; nothing reaches the terminal.
#include "ui/ansi_console.h"

#include "platform/output.h"
#include "ui/keys.h"
#include "ui/screen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace ui {
namespace {

// Interprets console bytes as teletype text and ANSI sequences and turns them into cells and
// cursor moves on the virtual screen. On an interactive screen draw runs the bytes through feed,
// which hands text to control_or_text and finished sequences to finish_csi; otherwise the
// sequences are stripped and plain text goes to the terminal backend. Parser state, colours and
// the saved cursor live in one static Console and carry over from write to write until
// console_reset. The live cursor is the Screen's own, counted from 0 where the drawing primitives
// count from 1.
constexpr int max_params = 16;
// Applied as each digit arrives, so the largest intermediate value is 9999 * 10 + 9 = 99999 and a
// long run of digits cannot overflow an int.
constexpr int max_param_value = 9999;

enum class ParseState { text, escape, csi };

struct Parser {
    ParseState state = ParseState::text;
    int params[max_params] = {};
    int count = 0;             // parameters seen so far, the one being read included
    bool private_mode = false; // "ESC [ ?" or "ESC [ =": modes we ignore
};

struct Console {
    Parser parser; // both streams draw on the one screen
    int fg = 7, bg = 0;
    bool bold = false, blink = false, reverse = false, conceal = false;
    int saved_col = 0, saved_row = 0;
};

Console &console() {
    static Console c;
    return c;
}

// ANSI colour numbers are red-green-blue bits; PC attributes blue-green-red.
constexpr int ansi_to_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint8_t attribute(const Console &c) {
    int fg = c.fg, bg = c.bg;
    // Only the local copies are swapped, so SGR 27 finds the chosen colours unchanged in the
    // Console.
    if (c.reverse)
        std::swap(fg, bg);
    if (c.conceal)
        fg = bg;
    // Foreground in the low bits, background from bit 4: ESC[1;33;44m selects fg 6 and bg 1,
    // giving 0x16, and the bold bit makes it 0x1E.
    int a = fg | (bg << 4);
    if (c.bold)
        a |= 8;
    if (c.blink)
        a |= 0x80;
    return static_cast<std::uint8_t>(a);
}

// Runs a primitive with the console's colours as text_attribute.
template <typename F> void with_console_attr(F f) {
    Screen &s = screen();
    // The screen's own attribute is put back afterwards, so console colours do not leak into other
    // drawing.
    std::uint8_t saved = s.text_attribute;
    s.text_attribute = attribute(console());
    f();
    s.text_attribute = saved;
}

void line_feed() {
    Screen &s = screen();
    if (s.cursor_row + 1 < s.height) {
        ++s.cursor_row;
        return;
    }
    // On the last row the contents scroll up and the cursor stays on that row.
    s.cursor_row = s.height - 1;
    with_console_attr([&] { scroll_rect_up(1, 1, s.width, s.height); });
}

void put_text_char(std::uint8_t ch) {
    Screen &s = screen();
    // Brings a cursor outside the current screen size back inside before a cell is addressed.
    s.cursor_col = std::clamp(s.cursor_col, 0, s.width - 1);
    s.cursor_row = std::clamp(s.cursor_row, 0, s.height - 1);
    with_console_attr([&] { put_char_at(s.cursor_col + 1, s.cursor_row + 1, ch); });
    // The wrap happens as soon as the last column is filled: with 80 columns, a character at
    // column 79 leaves the cursor at column 0 of the next row, scrolling at once if there is none.
    if (++s.cursor_col >= s.width) {
        s.cursor_col = 0;
        line_feed();
    }
}

void control_or_text(std::uint8_t ch) {
    Screen &s = screen();
    switch (ch) {
    case '\r':
        s.cursor_col = 0;
        break;
    case '\n': // the C library's text mode makes a line feed a new line
        s.cursor_col = 0;
        line_feed();
        break;
    case '\b':
        s.cursor_col = std::max(0, s.cursor_col - 1);
        break;
    case '\t':
        // Writes at least one blank, so a tab at column 8 goes on to 16. A wrap also ends the
        // loop, since column 0 is a multiple of 8.
        do
            put_text_char(' ');
        while (s.cursor_col % 8 != 0);
        break;
    case 7:
        beep();
        break;
    case 0:
        break;
    default:
        put_text_char(ch);
    }
}

int param(const Parser &p, int i, int fallback) {
    // An omitted parameter and an explicit 0 both give the fallback: ESC[;5H means row 1, column
    // 5.
    return i < p.count && p.params[i] > 0 ? p.params[i] : fallback;
}

void select_graphic(const Parser &p) {
    Console &c = console();
    // With no parameters the loop still runs once with the value 0, which makes ESC[m a full
    // reset.
    int n = std::max(p.count, 1);
    for (int i = 0; i < n; ++i) {
        int v = i < p.count ? p.params[i] : 0;
        if (v == 0) {
            c.fg = 7, c.bg = 0;
            c.bold = c.blink = c.reverse = c.conceal = false;
        } else if (v == 1) {
            c.bold = true;
        } else if (v == 5 || v == 6) {
            c.blink = true;
        } else if (v == 7) {
            c.reverse = true;
        } else if (v == 8) {
            c.conceal = true;
        } else if (v == 22) {
            c.bold = false;
        } else if (v == 25) {
            c.blink = false;
        } else if (v == 27) {
            c.reverse = false;
        } else if (v >= 30 && v <= 37) {
            c.fg = ansi_to_pc[v - 30];
        } else if (v == 39) {
            c.fg = 7;
        } else if (v >= 40 && v <= 47) {
            c.bg = ansi_to_pc[v - 40];
        } else if (v == 49) {
            c.bg = 0;
        }
    }
}

void erase_display(int mode) {
    Screen &s = screen();
    int col = s.cursor_col + 1, row = s.cursor_row + 1;
    with_console_attr([&] {
        if (mode == 2) {
            clear_screen();
        } else if (mode == 0) {
            clear_rect(col, row, s.width, row);
            // On the last row there is nothing beneath, and the second rectangle would start past
            // the screen.
            if (row < s.height)
                clear_rect(1, row + 1, s.width, s.height);
        } else if (mode == 1) {
            if (row > 1)
                clear_rect(1, 1, s.width, row - 1);
            clear_rect(1, row, col, row);
        }
    });
    if (mode == 2) // ANSI.SYS homes the cursor as it clears
        s.cursor_col = s.cursor_row = 0;
}

// Modes 0, 1 and 2 all include the cursor's own cell, and the cursor stays where it is.
void erase_line(int mode) {
    Screen &s = screen();
    int col = s.cursor_col + 1, row = s.cursor_row + 1;
    with_console_attr([&] {
        if (mode == 0)
            clear_rect(col, row, s.width, row);
        else if (mode == 1)
            clear_rect(1, row, col, row);
        else if (mode == 2)
            clear_rect(1, row, s.width, row);
    });
}

void move_cursor(int dcol, int drow) {
    Screen &s = screen();
    // Moves stop at the edges; they neither wrap nor scroll.
    s.cursor_col = std::clamp(s.cursor_col + dcol, 0, s.width - 1);
    s.cursor_row = std::clamp(s.cursor_row + drow, 0, s.height - 1);
}

void finish_csi(const Parser &p, std::uint8_t final) {
    Screen &s = screen();
    Console &c = console();
    // A private sequence is swallowed whole, whatever its final byte: ESC[?25h changes nothing.
    if (p.private_mode)
        return;
    switch (final) {
    case 'H':
    case 'f':
        // Parameters count from 1 and come row first: ESC[12;40H sets cursor_row 11 and cursor_col
        // 39.
        s.cursor_row = std::clamp(param(p, 0, 1) - 1, 0, s.height - 1);
        s.cursor_col = std::clamp(param(p, 1, 1) - 1, 0, s.width - 1);
        break;
    case 'A':
        move_cursor(0, -param(p, 0, 1));
        break;
    case 'B':
        move_cursor(0, param(p, 0, 1));
        break;
    case 'C':
        move_cursor(param(p, 0, 1), 0);
        break;
    case 'D':
        move_cursor(-param(p, 0, 1), 0);
        break;
    case 'J':
        erase_display(p.count > 0 ? p.params[0] : 0);
        break;
    case 'K':
        erase_line(p.count > 0 ? p.params[0] : 0);
        break;
    case 'm':
        select_graphic(p);
        break;
    case 's':
        c.saved_col = s.cursor_col, c.saved_row = s.cursor_row;
        break;
    case 'u':
        // Clamped again because the screen may have become smaller since the save. Without an
        // earlier save this goes to the top left corner.
        s.cursor_col = std::clamp(c.saved_col, 0, s.width - 1);
        s.cursor_row = std::clamp(c.saved_row, 0, s.height - 1);
        break;
    default: // reports, modes and the rest of VT100 are not ANSI.SYS's
        break;
    }
}

// Feeds one byte; text bytes go to emit.
template <typename Emit> void feed(Parser &p, std::uint8_t ch, bool act, Emit emit) {
    switch (p.state) {
    case ParseState::text:
        if (ch == 0x1B)
            p.state = ParseState::escape;
        else
            emit(ch);
        return;
    case ParseState::escape:
        if (ch == '[') {
            // Starts from a fresh Parser so that parameters and the private mark of the previous
            // sequence cannot carry over.
            p = Parser{};
            p.state = ParseState::csi;
            return;
        }
        // A byte other than '[' ends the sequence and is swallowed; ESC 7 and ESC 8 also act, as
        // save and restore cursor.
        p.state = ParseState::text;
        if (act && (ch == '7' || ch == '8')) {
            Parser save{};
            save.count = 0;
            finish_csi(save, ch == '7' ? 's' : 'u');
        }
        return;
    case ParseState::csi:
        break;
    }
    if (ch >= '0' && ch <= '9') {
        // The first digit opens the first parameter; later digits extend the last one opened.
        if (p.count == 0)
            p.count = 1;
        int &v = p.params[p.count - 1];
        v = std::min(v * 10 + (ch - '0'), max_param_value);
    } else if (ch == ';') {
        if (p.count == 0)
            p.count = 1;
        // Keeps the write inside params; once all max_params are open, a further ';' opens none.
        if (p.count < max_params)
            p.params[p.count++] = 0;
    } else if (ch == '?' || ch == '=' || ch == '>') {
        p.private_mode = true;
    } else if (ch >= 0x40 && ch <= 0x7E) {
        p.state = ParseState::text;
        if (act)
            finish_csi(p, ch);
    } else if (ch < 0x20 || ch > 0x7E) {
        // A broken sequence: drop it and treat the byte as text.
        p.state = ParseState::text;
        // An ESC inside an unfinished sequence begins a new one and never reaches emit.
        if (ch != 0x1B)
            emit(ch);
        else
            p.state = ParseState::escape;
    }
}

void draw(std::string_view bytes) {
    // The parser outlives the call, so a sequence split across two writes is still recognised.
    Parser &p = console().parser;
    for (char b : bytes)
        feed(p, static_cast<std::uint8_t>(b), true, control_or_text);
    screen_refresh();
}

// Without a terminal the screen's backend prints the plain text (tests capture it there).
void screen_sink_write(void *, OutputStream stream, std::string_view bytes) {
    if (screen_interactive()) {
        draw(bytes);
        return;
    }
    std::string text = platform::plain_text_of(stream, bytes);
    // A write made up of sequences alone leaves no text, and then the backend is not called.
    if (!text.empty())
        terminal().write_plain(stream, text);
}

platform::ProgressLines screen_sink_progress(void *, OutputStream) {
    return screen_interactive() ? platform::ProgressLines::throttled
                                : platform::ProgressLines::dropped;
}

} // namespace

platform::OutputSink screen_output_sink() {
    return platform::OutputSink{nullptr, screen_sink_write, screen_sink_progress};
}

void console_write(std::string_view bytes, OutputStream stream) {
    if (screen_interactive())
        draw(bytes);
    else
        platform::output(stream, bytes);
}

namespace {
void vprint(OutputStream stream, const char *format, va_list args) {
    char small[512];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets the copy and args stays fresh for
    // a second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return;
    // n excludes the terminator: 511 characters fit in small, while 512 need the second pass with
    // a 513-byte string.
    if (static_cast<std::size_t>(n) < sizeof small) {
        console_write(std::string_view(small, static_cast<std::size_t>(n)), stream);
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    // Drops the terminator that vsnprintf needed room for, so it is not written as a console byte.
    big.resize(static_cast<std::size_t>(n));
    console_write(big, stream);
}
} // namespace

void console_printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vprint(OutputStream::out, format, args);
    va_end(args);
}

void console_error_printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vprint(OutputStream::err, format, args);
    va_end(args);
}

void console_reset() {
    // Colours also return to 7 on 0; the cells and the screen's live cursor are left alone.
    console() = Console{};
}

} // namespace ui
