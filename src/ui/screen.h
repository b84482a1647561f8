// The virtual text screen, the one truth of what is shown: width x height cells of a
// code page 437 character and an attribute. Every drawing operation writes here; the
// renderer sends the cells changed since the last frame to the terminal backend.
#pragma once

#include "platform/terminal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

using Cell = platform::Cell;

struct Screen {
    int width = 80;
    int height = 25;
    std::vector<Cell> cells; // row by row
    // The attribute of the plain writing operations; callers set it and put it back.
    std::uint8_t text_attribute = 0x07;
    int cursor_col = 0; // hardware cursor, 0-based
    int cursor_row = 0;
    int cursor_start = 6; // cursor shape as scan lines; start > end hides it
    int cursor_end = 7;
    bool monochrome = false;
};

[[nodiscard]] Screen &screen();
// The backend in use (set by screen_open).
[[nodiscard]] const platform::Terminal &terminal();

// Takes a backend and sizes the screen: width or height 0 means the terminal's size.
void screen_open(const platform::Terminal &backend, int width = 0, int height = 0);
// Gives the screen a new size on the same backend, keeping the cells that still fit and
// the cursor (start-up sizes the screen after its first console lines).
void screen_resize(int width, int height);
// From now on the screen takes the terminal's size when it changes, down to the smaller of
// min_width x min_height and 80x25 (the screens are laid out for 80x25 at least; below
// that the too-small note shows). A configured size never follows.
void screen_follow_terminal(int min_width, int min_height);
// A resize event: a following screen takes the terminal's size.
void screen_terminal_resized();
// Counts the size changes; a screen laid out at an older count lays itself out again.
[[nodiscard]] unsigned screen_size_serial();
// Restores the terminal; the screen stays readable.
void screen_close();
[[nodiscard]] bool screen_interactive();
// The terminal is smaller than the screen: it shows only a note, and keys wait until it
// is large enough again (acting on them unseen would do what nobody saw).
[[nodiscard]] bool screen_too_small();

// Sends the cells changed since the last frame, and the cursor.
void screen_refresh();
// Forgets what the terminal shows, so the next refresh draws every cell.
void screen_invalidate();

[[nodiscard]] Cell screen_cell(int column, int row); // 0-based; blank outside
void screen_set_cell(int column, int row, Cell c);   // 0-based; ignored outside
// A row as UTF-8 (code page 437 glyphs, or a cell's own code point), for tests and
// diagnostics.
[[nodiscard]] std::string screen_row_text(int row);

struct SavedScreen {
    std::vector<Cell> cells;
    int width = 0;
    int height = 0;
    int cursor_col = 0;
    int cursor_row = 0;
};
// A copy of every cell and the cursor; false when memory is short.
[[nodiscard]] bool screen_save(SavedScreen &out);
void screen_restore(const SavedScreen &saved);

// Plain writing: 1-based columns and rows, all in text_attribute.
void clear_screen();
void put_char_at(int column, int row, std::uint8_t ch);
// No wrapping and no clipping beyond the screen's last cell.
int put_string_at(int column, int row, std::string_view text);
// Prepared cells (message text in its own character set), as put_string_at places text.
int put_cells_at(int column, int row, const Cell *cells, int count);
void clear_rect(int left, int top, int right, int bottom);
void scroll_rect_up(int left, int top, int right, int bottom);
void scroll_rect_down(int left, int top, int right, int bottom);
// 0-based.
[[nodiscard]] std::uint8_t read_char_at(int column, int row);
void set_cursor(int column, int row); // 0-based
void get_cursor(int &column, int &row);
void set_cursor_shape(int start, int end);

} // namespace ui
