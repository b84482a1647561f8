// The ncurses backend: ncurses owns terminfo and the screen update; input bytes are read
// here and decoded by terminal_input so that every terminal's sequences map to the same
// PC key codes. CP437 cells are drawn as their Unicode glyphs in the PC's 16 colours,
// sent in the locale's codeset; frames fall back on the terminal's line-drawing set.
#include "terminal/terminal_ncurses.h"

#include "platform/charset.h"
#include "platform/cp437.h"
#include "platform/terminal_input.h"
#include "terminal/terminal_restore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <cwchar>
#include <iterator>
#include <langinfo.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// How long the rest of an escape sequence may take to arrive after its ESC.
constexpr int sequence_wait_ms = 40;
// SGR mouse reports of presses and of every movement (for the tracking mark).
constexpr const char *mouse_on = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr const char *mouse_off = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// ANSI colour numbers are red-green-blue bits; PC attributes blue-green-red.
constexpr short pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Backend {
    SCREEN *screen = nullptr;
    FILE *out = nullptr;
    FILE *in = nullptr;
    int in_fd = 0;
    int out_fd = 1;
    bool active = false;
    bool colours = false;
    bool sixteen = false; // bright colours of their own; else bold
    bool mouse = false;   // reporting asked for
    std::string pending;  // input bytes not yet decoded
    int wake[2] = {-1, -1};
    // The user's locale is UTF-8: characters of message texts that code page 437 lacks
    // can be shown as themselves.
    bool unicode_text = false;
    // The locale names a codeset of its own (KOI8-R, Latin-1, EUC-JP...): the terminal
    // shows that set, so every character goes out in it or not at all.
    bool locale_codeset = false;
    // Per code point below 0x10000: 0 not yet asked, 1 the codeset has it, 2 it lacks it.
    std::vector<std::uint8_t> in_codeset;
    // Otherwise the locale's own single-byte set, which the keyboard types in.
    std::optional<Charset> input_codeset;
};

Backend backend;
volatile sig_atomic_t resized = 0;

void on_winch(int) {
    resized = 1;
    if (backend.wake[1] >= 0) {
        char b = 0;
        ssize_t n = write(backend.wake[1], &b, 1);
        static_cast<void>(n);
    }
}

void write_raw(const char *s) {
    std::fflush(backend.out);
    ssize_t n = write(backend.out_fd, s, std::strlen(s));
    static_cast<void>(n);
}

// The C locale says nothing of the terminal, and most terminals are UTF-8 then.
bool is_plain_ascii_codeset(const std::string &codeset) {
    return codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
           codeset == "US-ASCII";
}

void choose_output_codeset() {
    std::setlocale(LC_ALL, "");
    const char *langinfo = nl_langinfo(CODESET);
    // Copied: the next setlocale may reuse the buffer.
    const std::string codeset = langinfo ? langinfo : "";
    backend.unicode_text = codeset == "UTF-8";
    backend.locale_codeset = !backend.unicode_text && !is_plain_ascii_codeset(codeset);
    backend.in_codeset.assign(0x10000, 0);
    backend.input_codeset.reset();
    if (backend.unicode_text)
        return;
    if (std::optional<Charset> set = charset_named(codeset); set && is_eight_bit_codeset(*set))
        backend.input_codeset = set;
    if (backend.locale_codeset)
        return;
    // The glyphs need Unicode output.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

// Whether the locale's codeset has a byte sequence for the character.
bool codeset_has(char32_t c) {
    const auto ask = [c] {
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        return std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) != static_cast<std::size_t>(-1);
    };
    if (c < 0x80)
        return true;
    if (c >= backend.in_codeset.size())
        return ask();
    std::uint8_t &known = backend.in_codeset[c];
    if (known == 0)
        known = ask() ? 1 : 2;
    return known == 1;
}

// Frame, arrow and block glyphs of code page 437 in the terminal's line-drawing set, for
// a codeset that lacks them (Latin-1 has no box characters). Double lines become single
// ones there: the set has no others.
struct LineGlyph {
    char32_t c;
    char acs; // the line-drawing set's letter, as terminfo's acsc names it
};
constexpr LineGlyph line_glyphs[] = {
    {0x00A3, '}'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x00B7, '~'}, {0x03C0, '{'}, {0x2190, ','},
    {0x2191, '-'}, {0x2192, '+'}, {0x2193, '.'}, {0x2219, '~'}, {0x2260, '|'}, {0x2264, 'y'},
    {0x2265, 'z'}, {0x2500, 'q'}, {0x2502, 'x'}, {0x250C, 'l'}, {0x2510, 'k'}, {0x2514, 'm'},
    {0x2518, 'j'}, {0x251C, 't'}, {0x2524, 'u'}, {0x252C, 'w'}, {0x2534, 'v'}, {0x253C, 'n'},
    {0x2550, 'q'}, {0x2551, 'x'}, {0x2552, 'l'}, {0x2553, 'l'}, {0x2554, 'l'}, {0x2555, 'k'},
    {0x2556, 'k'}, {0x2557, 'k'}, {0x2558, 'm'}, {0x2559, 'm'}, {0x255A, 'm'}, {0x255B, 'j'},
    {0x255C, 'j'}, {0x255D, 'j'}, {0x255E, 't'}, {0x255F, 't'}, {0x2560, 't'}, {0x2561, 'u'},
    {0x2562, 'u'}, {0x2563, 'u'}, {0x2564, 'w'}, {0x2565, 'w'}, {0x2566, 'w'}, {0x2567, 'v'},
    {0x2568, 'v'}, {0x2569, 'v'}, {0x256A, 'n'}, {0x256B, 'n'}, {0x256C, 'n'}, {0x2580, '0'},
    {0x2584, '0'}, {0x2588, '0'}, {0x258C, '0'}, {0x2590, '0'}, {0x2591, 'a'}, {0x2592, 'a'},
    {0x2593, 'a'}, {0x25A0, '0'}, {0x25B2, '-'}, {0x25BA, '+'}, {0x25BC, '.'}, {0x25C4, ','},
    {0x2666, '`'},
};

std::optional<chtype> line_drawing_glyph(char32_t c) {
    const auto *end = std::end(line_glyphs);
    const auto *it = std::lower_bound(std::begin(line_glyphs), end, c,
                                      [](const LineGlyph &g, char32_t v) { return g.c < v; });
    if (it == end || it->c != c)
        return std::nullopt;
    return NCURSES_ACS(it->acs);
}

void init_colour_pairs() {
    if (!has_colors())
        return;
    start_color();
    backend.colours = true;
    backend.sixteen = COLORS >= 16 && COLOR_PAIRS > 128;
    for (short bg = 0; bg < 8; ++bg)
        for (short fg = 0; fg < (backend.sixteen ? 16 : 8); ++fg) {
            short ansi_fg = static_cast<short>(pc_to_ansi[fg & 7] + (fg & 8));
            short pair = static_cast<short>(1 + fg + bg * (backend.sixteen ? 16 : 8));
            init_pair(pair, ansi_fg, pc_to_ansi[bg]);
        }
}

void style_of(std::uint8_t a, attr_t &attrs, short &pair) {
    int fg = a & 15, bg = (a >> 4) & 7;
    attrs = (a & 0x80) ? A_BLINK : A_NORMAL;
    pair = 0;
    if (!backend.colours) {
        // Monochrome: a background means reverse video, bright means bold.
        if (bg != 0)
            attrs |= A_REVERSE;
        if (fg & 8)
            attrs |= A_BOLD;
        return;
    }
    if (backend.sixteen) {
        pair = static_cast<short>(1 + fg + bg * 16);
    } else {
        pair = static_cast<short>(1 + (fg & 7) + bg * 8);
        if (fg & 8)
            attrs |= A_BOLD;
    }
}

int nc_width() {
    return backend.active ? getmaxx(stdscr) : 80;
}
int nc_height() {
    return backend.active ? getmaxy(stdscr) : 25;
}
bool nc_colours() {
    return backend.colours;
}
bool nc_mouse() {
    return true;
}

void nc_enable_mouse(bool on) {
    if (backend.active && on != backend.mouse)
        write_raw(on ? mouse_on : mouse_off);
    backend.mouse = on;
}

void nc_put_cells(int column, int row, const Cell *cells, int count) {
    if (!backend.active || row < 0 || row >= getmaxy(stdscr))
        return;
    const int w = getmaxx(stdscr);
    const bool in_codeset = backend.locale_codeset;
    const bool own_letters = backend.unicode_text || in_codeset;
    bool took_next = false; // the cell before was drawn over two columns
    for (int i = 0; i < count; ++i) {
        const Cell &cell = cells[i];
        const int c = column + i;
        const bool right_half = is_wide_right_half(cell);
        if (right_half && took_next) {
            took_next = false;
            continue;
        }
        took_next = false;
        if (c < 0 || c >= w)
            continue;
        attr_t attrs;
        short pair;
        style_of(cell.attr, attrs, pair);
        char32_t shown = cell.uc != 0 && own_letters ? cell.uc : cp437_to_unicode(cell.ch);
        if (right_half) {
            shown = ' '; // its wide character was not drawn
        } else if (in_codeset && !codeset_has(shown)) {
            if (std::optional<chtype> g = line_drawing_glyph(shown)) {
                mvaddch(row, c, *g | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
                continue;
            }
            shown = '?';
        } else if (cell.uc != 0 && shown == cell.uc && char_cells(shown) == 2) {
            // Both halves must be on the terminal, or it shows half a character.
            took_next = i + 1 < count && is_wide_right_half(cells[i + 1]) && c + 1 < w;
            if (!took_next)
                shown = '?';
        }
        wchar_t text[2] = {static_cast<wchar_t>(shown), 0};
        cchar_t cc;
        setcchar(&cc, text, attrs, pair, nullptr);
        mvadd_wch(row, c, &cc); // the bottom-right cell reports ERR but is drawn
    }
}

int cursor_col = 0, cursor_row = 0;

void nc_set_cursor(int column, int row) {
    cursor_col = column;
    cursor_row = row;
}

void nc_set_cursor_visibility(int v) {
    if (backend.active)
        curs_set(v);
}

void nc_flush() {
    if (!backend.active)
        return;
    if (cursor_row >= 0 && cursor_row < getmaxy(stdscr) && cursor_col >= 0 &&
        cursor_col < getmaxx(stdscr))
        move(cursor_row, cursor_col);
    refresh();
}

InputEvent resize_event() {
    resized = 0;
    struct winsize ws {};
    if (ioctl(backend.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    InputEvent e;
    e.kind = InputKind::resize;
    e.column = getmaxx(stdscr);
    e.row = getmaxy(stdscr);
    return e;
}

// Waits for input bytes; false on timeout or a resize.
bool read_more(int timeout_ms) {
    struct pollfd fds[2] = {{backend.in_fd, POLLIN, 0}, {backend.wake[0], POLLIN, 0}};
    int n = ::poll(fds, backend.wake[0] >= 0 ? 2 : 1, timeout_ms);
    if (n <= 0)
        return false;
    if (fds[1].revents & POLLIN) {
        char drain[16];
        ssize_t got = read(backend.wake[0], drain, sizeof drain);
        static_cast<void>(got);
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP)))
        return false;
    char buf[256];
    ssize_t got = read(backend.in_fd, buf, sizeof buf);
    if (got <= 0) {
        // The terminal went away (hangup): nothing more will be typed.
        if (got == 0 || (errno != EINTR && errno != EAGAIN))
            std::raise(SIGHUP);
        return false;
    }
    backend.pending.append(buf, static_cast<std::size_t>(got));
    return true;
}

const Charset *input_codeset() {
    return backend.input_codeset ? &*backend.input_codeset : nullptr;
}

// The first event of the pending bytes, waiting briefly for the rest of a sequence.
InputEvent take_pending() {
    while (!backend.pending.empty()) {
        DecodedInput d = decode_input(backend.pending, true, input_codeset());
        if (d.consumed == 0) {
            if (!read_more(sequence_wait_ms))
                d = decode_input(backend.pending, false, input_codeset());
            else
                continue;
        }
        backend.pending.erase(0, static_cast<std::size_t>(d.consumed));
        if (d.event.kind != InputKind::none)
            return d.event;
    }
    return {};
}

InputEvent nc_poll(int timeout_ms) {
    if (!backend.active)
        return {};
    if (resized)
        return resize_event();
    InputEvent e = take_pending();
    if (e.kind != InputKind::none)
        return e;
    if (read_more(timeout_ms) || resized) {
        if (resized)
            return resize_event();
        return take_pending();
    }
    return {};
}

void nc_bell() {
    write_raw("\a");
}

void nc_write_plain(OutputStream stream, std::string_view text) {
    // Only reached before the screen exists or after it is gone.
    std::FILE *f = stream == OutputStream::err ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

void nc_suspend() {
    if (!backend.active)
        return;
    if (backend.mouse)
        write_raw(mouse_off);
    endwin();
    terminal_restore::ignore_interrupts(true);
}

void nc_resume() {
    if (!backend.active)
        return;
    terminal_restore::ignore_interrupts(false);
    reset_prog_mode();
    clearok(curscr, TRUE);
    refresh();
    if (backend.mouse)
        write_raw(mouse_on);
    backend.pending.clear();
}

void nc_shutdown() {
    if (!backend.active)
        return;
    write_raw(mouse_off);
    endwin();
    backend.active = false;
    terminal_restore::disarm();
}

void shutdown_at_exit() {
    nc_shutdown();
}

// The bytes that undo our set-up, for the signal handlers.
std::string undo_bytes() {
    std::string undo = mouse_off;
    for (const char *cap : {"sgr0", "cnorm", "rmcup"}) {
        const char *s = tigetstr(cap);
        if (s && s != reinterpret_cast<const char *>(-1))
            undo += s;
    }
    return undo;
}

Terminal record() {
    Terminal t{};
    t.interactive = true;
    t.width = nc_width;
    t.height = nc_height;
    t.has_colours = nc_colours;
    t.has_mouse = nc_mouse;
    t.enable_mouse = nc_enable_mouse;
    t.put_cells = nc_put_cells;
    t.set_cursor = nc_set_cursor;
    t.set_cursor_visibility = nc_set_cursor_visibility;
    t.flush = nc_flush;
    t.poll = nc_poll;
    t.bell = nc_bell;
    t.write_plain = nc_write_plain;
    t.suspend = nc_suspend;
    t.resume = nc_resume;
    t.shutdown = nc_shutdown;
    return t;
}

bool start(int in_fd, int out_fd, const char *term) {
    backend.in_fd = in_fd;
    backend.out_fd = out_fd;
    backend.out = fdopen(dup(out_fd), "w");
    backend.in = fdopen(dup(in_fd), "r");
    if (!backend.out || !backend.in)
        return false;
    backend.screen = newterm(term, backend.out, backend.in);
    if (!backend.screen)
        return false;
    set_term(backend.screen);
    raw(); // Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-C come in as keys
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    init_colour_pairs();
    backend.active = true;
    return true;
}

} // namespace

Terminal ncurses_terminal_on(int in_fd, int out_fd, const char *term, int width, int height) {
    choose_output_codeset();
    if (!backend.active && start(in_fd, out_fd, term))
        resize_term(height, width);
    return record();
}

Terminal open_terminal() {
    if (backend.active) // asked again: there is one terminal
        return record();
    if (!standard_streams_are_terminals())
        return non_terminal();
    choose_output_codeset();
    bool saved = terminal_restore::save_modes(1);
    if (pipe(backend.wake) != 0)
        backend.wake[0] = backend.wake[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr); // before ncurses, which then leaves it to us
    if (!start(0, 1, nullptr))
        return non_terminal();
    if (saved)
        terminal_restore::arm(undo_bytes());
    std::atexit(shutdown_at_exit);
    return record();
}

} // namespace platform
