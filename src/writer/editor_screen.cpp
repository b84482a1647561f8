// The editor's window: the grid lines around the cursor, the marked block highlighted,
// the file name and the cursor position in the frame, and the cursor's shape for the mode.
#include "writer/editor_screen.h"

#include "platform/charset.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <algorithm>
#include <cstdio>

namespace writer {
namespace {

constexpr std::uint8_t text_attr = 0x07;
constexpr std::uint8_t block_attr = 0x70;

void scroll_to_cursor(Editor &e) {
    const int line = e.t.line;
    if (line < e.top)
        e.top = line;
    else if (line >= e.top + e.rows)
        e.top = line - e.rows + 1;
    e.top = std::clamp(e.top, 0, std::max(e.t.max_lines - e.rows, 0));
}

// Both marked lines belong to the block; the marks count from 1, hence `line + 1`.
bool in_block(const Editor &e, int line) {
    return editor_block_marked(e.t) && line + 1 >= e.t.block_begin && line + 1 <= e.t.block_end;
}

// Writes over the bottom frame row and stops before its right corner. The window must be open,
// which editor_draw checks.
void put_frame_text(const Editor &e, int column, const char *text) {
    const ui::PopupWindow *w = e.window.get();
    const int row = w->top + w->height - 1;
    for (int i = 0; text[i] && column + i < w->left + w->width - 1; ++i)
        ui::screen_set_cell(column + i, row, {static_cast<std::uint8_t>(text[i]), w->frame_attr});
}

} // namespace

bool editor_open_window(Editor &e) {
    const ui::Screen &s = ui::screen();
    e.laid_out = ui::screen_size_serial();
    e.rows = std::max(s.height - 7, 1);
    const int width = e.t.columns + 2;
    e.window = ui::open_window((s.width - width) / 2, 5, e.rows + 2, width);
    if (!e.window)
        return false;
    ui::set_window_attr(e.window.get(), 0, 0x0B);
    ui::set_window_attr(e.window.get(), 1, 0x0E);
    ui::set_window_attr(e.window.get(), 3, text_attr);
    ui::set_window_title(e.window.get(), " Mini Text Editor ");
    ui::show_window(e.window.get());
    return true;
}

bool editor_follow_screen(Editor &e) {
    if (e.laid_out == ui::screen_size_serial())
        return false;
    // A note over the old window would stay on the new one's text.
    ui::close_pending_popup();
    e.window.reset();
    (void)editor_open_window(e);
    return true;
}

void editor_close_window(Editor &e) {
    // The overwrite shape must not outlast the editor.
    ui::set_cursor_shape(6, 7);
    e.window.reset();
}

void editor_draw(Editor &e, bool) {
    if (!e.window)
        return;
    scroll_to_cursor(e);
    ui::PopupWindow *w = e.window.get();
    ui::draw_window_frame(w);
    for (int r = 0; r < e.rows; ++r) {
        const int line = e.top + r;
        const bool shown = line < e.t.max_lines;
        const std::uint8_t attr = shown && in_block(e, line) ? block_attr : text_attr;
        const char32_t *p = shown ? editor_line(e.t, line) : nullptr;
        for (int c = 0; c < e.t.columns; ++c)
            ui::screen_set_cell(w->left + 1 + c, w->top + 1 + r,
                                platform::charset_cell(p ? p[c] : U' ', attr));
    }
    char text[40];
    std::snprintf(text, sizeof text, " %.28s ", e.s.file_name.c_str());
    put_frame_text(e, w->left + 2, text);
    std::snprintf(text, sizeof text, " %3u | %-3u ", static_cast<unsigned>(e.t.line + 1),
                  static_cast<unsigned>(e.t.col + 1));
    put_frame_text(e, w->left + w->width - 15, text);
    ui::set_cursor(w->left + 1 + e.t.col, w->top + 1 + e.t.line - e.top);
    // The reverse of the forms' shapes: a low line for insert, a block for overwrite.
    if (e.t.insert)
        ui::set_cursor_shape(6, 7);
    else
        ui::set_cursor_shape(1, 6);
}

} // namespace writer
