// The terminal backend: a record of functions that shows screen cells and delivers input
// as key codes and mouse presses. The ncurses backend drives a real terminal, the
// headless one keeps everything in memory for tests, and the non-terminal mode serves
// runs whose standard input or output is not a terminal (a mail pass from cron).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// One screen cell: a code page 437 character and a PC attribute (bits 0-3 foreground,
// 4-6 background, 7 blink). A cell of message text may show a character code page 437
// lacks: uc holds its code point (ch is then '?', what a terminal without Unicode shows).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    char32_t uc = 0;
    friend bool operator==(const Cell &, const Cell &) = default;
};

enum class InputKind {
    none,
    key,         // key holds the key code (a character key for a typed character)
    mouse_press, // button 0 left, 1 right, 2 middle at column, row (0-based cells)
    mouse_move,  // the pointer is now at column, row
    wheel,       // the mouse wheel turned one notch: button 0 up, 1 down
    resize,      // the terminal changed size: redraw everything
    ctrl_break,  // Ctrl-C or SIGINT
};

struct InputEvent {
    InputKind kind = InputKind::none;
    int key = 0;
    int button = 0;
    int column = 0;
    int row = 0;
};

enum class OutputStream { out, err };

struct Terminal {
    // False in non-terminal mode: nothing is drawn and waits for a key do not block.
    bool interactive = false;
    int (*width)();
    int (*height)();
    bool (*has_colours)();
    bool (*has_mouse)();
    // Mouse reporting on or off (off at first, and whenever the program has no mouse).
    void (*enable_mouse)(bool on);
    // Cells of one row from column on; cells beyond the terminal's edge are dropped.
    void (*put_cells)(int column, int row, const Cell *cells, int count);
    void (*set_cursor)(int column, int row);
    // 0 hidden, 1 normal, 2 block.
    void (*set_cursor_visibility)(int visibility);
    // Makes what was put visible.
    void (*flush)();
    // The next input event, waiting at most timeout_ms (0: only what is there already);
    // InputKind::none when nothing came.
    InputEvent (*poll)(int timeout_ms);
    void (*bell)();
    // Plain text for non-terminal mode (console lines, pop-ups as lines).
    void (*write_plain)(OutputStream stream, std::string_view text);
    // Hands the terminal to a child program and takes it back; after resume everything
    // must be drawn again.
    void (*suspend)();
    void (*resume)();
    // Restores the terminal as it was found; safe to call twice.
    void (*shutdown)();
};

// Non-terminal mode (the ncurses backend is in terminal/, linked only by the programs that
// draw a screen).
[[nodiscard]] Terminal non_terminal();
[[nodiscard]] bool standard_streams_are_terminals();

} // namespace platform
