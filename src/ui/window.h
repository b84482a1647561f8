// Framed pop-up windows on a stack: each saves the cells it covers when shown and gives
// them back when closed. Window operations act on the window given, which callers keep
// the topmost one; a null window, or an empty stack, makes them do nothing.
#pragma once

#include "platform/charset.h"
#include "ui/screen.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {

struct FormField; // the forms engine's field record

struct PopupWindow {
    bool shown = false;
    std::vector<Cell> saved_cells; // width x height, what the window covers
    const char *title = "";        // referenced, not copied
    int left = 0;                  // 0-based top-left frame corner
    int top = 0;
    int width = 0; // frame included
    int height = 0;
    int cursor_row = 0; // output position inside the frame, 0-based
    int cursor_col = 0;
    int selected_line = 1; // select_line's light bar, 1-based
    int frame_style = 0;
    std::uint8_t frame_attr = 15;
    std::uint8_t title_attr = 15;
    std::uint8_t highlight_attr = 0x70;
    std::uint8_t text_attr = 15;
    std::uint8_t current_attr = 15; // where a caller keeps text_attr while changing it
    PopupWindow *above = nullptr;
    PopupWindow *below = nullptr;
    // The window owns its fields; first and last are the ends of their Tab order.
    std::vector<std::unique_ptr<FormField>> fields;
    FormField *first_field = nullptr;
    FormField *last_field = nullptr;
    // The screen the window was placed on: its size and size serial.
    int placed_screen_width = 0;
    int placed_screen_height = 0;
    unsigned placed_serial = 0;

    PopupWindow();
    ~PopupWindow(); // where FormField is complete
    PopupWindow(const PopupWindow &) = delete;
    PopupWindow &operator=(const PopupWindow &) = delete;
};

inline constexpr int frame_style_count = 7;

// The topmost window, or null.
[[nodiscard]] PopupWindow *top_window();

// Null when memory for the record or its saved cells is short. Clamped to the screen
// and moved left or up to fit; not drawn yet. The caller closes it with close_window.
[[nodiscard]] PopupWindow *create_window(int left, int top, int height, int width);

struct WindowCloser {
    void operator()(PopupWindow *w) const;
};
// A window closed when its owner goes: on every way out of the function that opened it,
// the last opened first, as the stack wants.
using OwnedWindow = std::unique_ptr<PopupWindow, WindowCloser>;
// create_window with an owner; empty when memory is short.
[[nodiscard]] OwnedWindow open_window(int left, int top, int height, int width);
void set_frame_style(PopupWindow *w, int style);
// The attributes of a window that the colour setters change.
enum WindowSlot : int { slot_frame, slot_title, slot_highlight, slot_text, slot_all };
// extra: 8 bright, 128 blink. Refused when foreground equals background, or on a
// monochrome screen for colours other than black and light grey.
void set_window_colours(PopupWindow *w, int slot, int background, int foreground, int extra);
// Sets the attribute of a slot directly (the pop-ups' fixed colours).
void set_window_attr(PopupWindow *w, int slot, std::uint8_t attr);
void set_window_title(PopupWindow *w, const char *title);
void show_window(PopupWindow *w);
// Puts back what the window covered (when shown), then frees it.
void close_window(PopupWindow *w);
void clear_window(PopupWindow *w);
// Draws the frame and title again (after a colour or title change).
void draw_window_frame(PopupWindow *w);
void window_gotoxy(PopupWindow *w, int column, int row);
// After the terminal changed size: every window on the stack is placed again on the new
// screen, keeping its distance from the edge it lay nearer to (a centred one stays
// centred) and carrying its cells along. What lies under the lowest window is its
// caller's to draw again.
void windows_follow_screen();

// Tab to the next multiple of 4, line feed to the next row (scrolling on the last),
// anything else written with text_attr; nothing wraps, the right edge drops characters.
void window_putc(PopupWindow *w, std::uint8_t ch);
void window_put_raw(PopupWindow *w, std::uint8_t ch);
// The same for a cell that may hold a character code page 437 lacks; its attribute is the
// window's text attribute.
void window_put_cell(PopupWindow *w, Cell c);
void window_puts(PopupWindow *w, std::string_view text);
// Appends message data in its own set to a line of cells: cut to `columns` cells (all of
// it when negative) and, when pad, filled up to them with blanks.
void append_text_cells(std::vector<Cell> &line, const platform::Charset &set, std::string_view text,
                       int columns = -1, bool pad = false);
// Plain program text (code page 437) appended to a line of cells.
void append_text_cells(std::vector<Cell> &line, std::string_view text);
// Message data in its own character set at the output position, in text_attr: cut to
// `columns` cells (all of it when negative) and, when pad, filled up to them with blanks.
// Nothing in it is taken as a tab or line feed.
void window_put_text(PopupWindow *w, const platform::Charset &set, std::string_view text,
                     int columns = -1, bool pad = false);
// printf into a 103-character buffer, then window_putc for each character.
void window_printf(PopupWindow *w, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Moves the inside one row up (the bottom row blank) or down (the top row blank).
enum class ScrollDirection { up, down };
void scroll_window(PopupWindow *w, ScrollDirection direction);
void highlight_line(PopupWindow *w, std::uint8_t attr);

// The light-bar choice among the lines printed into w: a line number (1-based), 0 for
// Escape, or one of the keys that end it (Page Up/Down, F10, Home, End, Alt-F1..F10,
// Left, Right: all 196 or more). hot_keys, when given, answers i + 1 for the key equal
// to its character i (either letter case).
[[nodiscard]] int select_line(PopupWindow *w, int start_line, const char *hot_keys);

// Where a cell lies on a window: a corner, an edge, inside or outside; the press
// mappings of wait_prompt_key, select_line and the forms turn it into a key.
enum class FrameSpot {
    top_left,
    top_right,
    bottom_left,
    bottom_right,
    left_edge,
    right_edge,
    top_edge,
    bottom_edge,
    inside,
    outside
};
[[nodiscard]] FrameSpot window_spot(const PopupWindow &w, int column, int row);
// The key a click on a frame corner stands for: Escape, Page Up, Page Down, and the
// caller's key for the bottom-right corner; 0 elsewhere.
[[nodiscard]] int corner_key(FrameSpot spot, int bottom_right_key);

} // namespace ui
