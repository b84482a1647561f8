// The window stack: creating, framing, showing and closing windows, and the cells they
// cover.
#include "ui/window.h"

#include "platform/memory.h"
#include "ui/form.h"
#include "ui/key_codes.h"
#include "ui/popup_state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

namespace ui {
namespace {

// Keeps pop-up windows in a doubly linked stack and draws them into the cells of the virtual
// screen. create_window clamps and links a record without drawing; show_window saves the covered
// cells, blanks the inside and draws the frame; close_window puts the cells back, unlinks the
// record and frees it. Text goes through a per-window position counted from the inside corner,
// which window_put_raw advances and window_putc moves for tabs and line feeds. The saved cells are
// a snapshot from the moment of showing, so overlapping windows have to be closed in the reverse
// order.
struct FrameChars {
    std::uint8_t top_left, top_right, bottom_right, bottom_left, vertical, horizontal;
};

// Close box, arrows and corners; the symbols mark the mouse targets.
constexpr FrameChars frames[frame_style_count] = {
    {0xFE, 0x18, 0xD9, 0x19, 0xB3, 0xC4}, {0xFE, 0x18, 0xBC, 0x19, 0xBA, 0xCD},
    {0xFE, 0x18, 0xBD, 0x19, 0xBA, 0xC4}, {0xFE, 0x18, 0xBE, 0x19, 0xB3, 0xCD},
    {0xC2, 0x1A, 0xD9, 0x1B, 0xB3, 0xC4}, {0xC9, 0xBB, 0xBC, 0xC8, 0xBA, 0xCD},
    {0xFE, 0xB7, 0xBD, 0xD3, 0xBA, 0xC4},
};

// Null means that no window is open; the operations that change or draw a window test this besides
// their own argument.
PopupWindow *topmost = nullptr;

void put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    screen_set_cell(column, row, Cell{ch, attr});
}

// Frame cells are left alone, and a window less than three cells wide or high has no inside, so
// the loops do nothing. The output position does not move.
void blank_inside(PopupWindow *w) {
    for (int r = 1; r < w->height - 1; ++r)
        for (int c = 1; c < w->width - 1; ++c)
            put(w->left + c, w->top + r, ' ', w->text_attr);
}

void draw_top_edge(const PopupWindow *w, const FrameChars &f) {
    int inner = w->width - 2;
    std::string_view title = w->title ? w->title : "";
    if (static_cast<int>(title.size()) > inner)
        title = title.substr(0, static_cast<std::size_t>(std::max(inner, 0)));
    // Rounds down, so an odd cell goes to the right: an inner width of 38 and a 9-character title
    // give 14 cells of edge before it and 15 after.
    int before = (inner - static_cast<int>(title.size())) / 2;
    put(w->left, w->top, f.top_left, w->frame_attr);
    for (int i = 0; i < inner; ++i) {
        int t = i - before;
        if (t >= 0 && t < static_cast<int>(title.size()))
            put(w->left + 1 + i, w->top, static_cast<std::uint8_t>(title[t]), w->title_attr);
        else
            put(w->left + 1 + i, w->top, f.horizontal, w->frame_attr);
    }
    put(w->left + w->width - 1, w->top, f.top_right, w->frame_attr);
}

// Rows count from the frame's top, so row 1 is the first inside one. Whole cells are copied, which
// lets attributes scroll along with their text.
void copy_row(const PopupWindow *w, int from, int to) {
    for (int c = 1; c < w->width - 1; ++c)
        screen_set_cell(w->left + c, w->top + to, screen_cell(w->left + c, w->top + from));
}

void blank_row(const PopupWindow *w, int row) {
    for (int c = 1; c < w->width - 1; ++c)
        put(w->left + c, w->top + row, ' ', w->text_attr);
}

// The style, attribute and title setters all end here, so a text_attr a caller put aside in
// current_attr is lost when one of them runs.
void reset_current(PopupWindow *w) {
    w->current_attr = w->text_attr;
}

} // namespace

PopupWindow *top_window() {
    return topmost;
}

PopupWindow *create_window(int left, int top, int height, int width) {
    const Screen &s = screen();
    height = std::clamp(height, 0, s.height);
    width = std::clamp(width, 0, s.width);
    left = std::clamp(left, 0, s.width - width);
    top = std::clamp(top, 0, s.height - height);
    std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!platform::allocation_fits(cells * 2))
        return nullptr;
    auto *w = new (std::nothrow) PopupWindow;
    if (!w)
        return nullptr;
    w->left = left;
    w->top = top;
    w->width = width;
    w->height = height;
    w->placed_screen_width = s.width;
    w->placed_screen_height = s.height;
    w->placed_serial = screen_size_serial();
    w->below = topmost;
    if (topmost)
        topmost->above = w;
    topmost = w;
    return w;
}

// Both are defined here because destroying the fields vector needs the full FormField type, which
// the header only declares.
PopupWindow::PopupWindow() = default;
PopupWindow::~PopupWindow() = default;

namespace {

// Where a window of `size` at `at` goes when its screen side grows or shrinks from `was`
// to `now` cells: as far from the nearer edge as before, or centred again when it was
// centred with room on both sides.
int replaced(int at, int size, int was, int now) {
    const int after = was - (at + size);
    int moved = at;
    if (at > 1 && after > 1 && at - after >= -1 && at - after <= 1)
        moved = (now - size) / 2;
    else if (after < at)
        moved = now - size - after;
    return std::clamp(moved, 0, std::max(0, now - size));
}

std::vector<Cell> cells_of(const PopupWindow &w) {
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(w.width * w.height));
    for (int r = 0; r < w.height; ++r)
        for (int c = 0; c < w.width; ++c)
            cells.push_back(screen_cell(w.left + c, w.top + r));
    return cells;
}

void put_cells_of(const PopupWindow &w, const std::vector<Cell> &cells) {
    std::size_t i = 0;
    for (int r = 0; r < w.height; ++r)
        for (int c = 0; c < w.width; ++c)
            screen_set_cell(w.left + c, w.top + r, cells[i++]);
}

} // namespace

void windows_follow_screen() {
    std::vector<PopupWindow *> stack; // top first
    for (PopupWindow *w = topmost; w; w = w->below)
        stack.push_back(w);
    std::vector<std::vector<Cell>> shown(stack.size());
    for (std::size_t i = 0; i < stack.size(); ++i) {
        PopupWindow &w = *stack[i];
        if (!w.shown)
            continue;
        shown[i] = cells_of(w);
        put_cells_of(w, w.saved_cells);
    }
    const Screen &s = screen();
    for (std::size_t i = stack.size(); i-- > 0;) {
        PopupWindow &w = *stack[i];
        const int dx = replaced(w.left, w.width, w.placed_screen_width, s.width) - w.left;
        const int dy = replaced(w.top, w.height, w.placed_screen_height, s.height) - w.top;
        w.left += dx;
        w.top += dy;
        w.placed_screen_width = s.width;
        w.placed_screen_height = s.height;
        w.placed_serial = screen_size_serial();
        if (!w.shown)
            continue;
        w.saved_cells = cells_of(w);
        put_cells_of(w, shown[i]);
        if (i == 0)
            set_cursor(screen().cursor_col + dx, screen().cursor_row + dy);
    }
}

void WindowCloser::operator()(PopupWindow *w) const {
    close_window(w);
}

OwnedWindow open_window(int left, int top, int height, int width) {
    return OwnedWindow(create_window(left, top, height, width));
}

void set_frame_style(PopupWindow *w, int style) {
    // draw_window_frame indexes the frames table with this number unchecked, so a style out of
    // range has to be refused here.
    if (!w || !topmost || style < 0 || style >= frame_style_count)
        return;
    w->frame_style = style;
    reset_current(w);
}

void set_window_attr(PopupWindow *w, int slot, std::uint8_t attr) {
    if (!w || !topmost)
        return;
    // The order must match WindowSlot, whose values index this array.
    std::uint8_t *slots[] = {&w->frame_attr, &w->title_attr, &w->highlight_attr, &w->text_attr};
    if (slot >= slot_frame && slot <= slot_text)
        *slots[slot] = attr;
    else if (slot == slot_all)
        for (auto *p : slots)
            *p = attr;
    reset_current(w);
}

void set_window_colours(PopupWindow *w, int slot, int background, int foreground, int extra) {
    // Compared without extra, so a bright foreground on the same background number is refused too.
    if (foreground == background)
        return;
    auto mono_ok = [](int c) { return c == 0 || c == 7; };
    if (screen().monochrome && !(mono_ok(background) && mono_ok(foreground)))
        return;
    // Foreground in the low bits, background from bit 4: foreground 7, background 1 and extra 8
    // give 0x1F.
    set_window_attr(w, slot, static_cast<std::uint8_t>(foreground | (background << 4) | extra));
}

void set_window_title(PopupWindow *w, const char *title) {
    if (!w || !topmost)
        return;
    // Only the pointer is kept, so the text must live as long as the window uses it. Nothing is
    // redrawn here.
    w->title = title ? title : "";
    reset_current(w);
}

void draw_window_frame(PopupWindow *w) {
    if (!w || !topmost || w->width < 2 || w->height < 2)
        return;
    const FrameChars &f = frames[w->frame_style];
    draw_top_edge(w, f);
    int right = w->left + w->width - 1;
    int bottom = w->top + w->height - 1;
    for (int r = w->top + 1; r < bottom; ++r) {
        put(w->left, r, f.vertical, w->frame_attr);
        put(right, r, f.vertical, w->frame_attr);
    }
    put(w->left, bottom, f.bottom_left, w->frame_attr);
    for (int c = w->left + 1; c < right; ++c)
        put(c, bottom, f.horizontal, w->frame_attr);
    put(right, bottom, f.bottom_right, w->frame_attr);
}

void show_window(PopupWindow *w) {
    // A second call while shown would save the window's own cells as the covered ones.
    if (!w || !topmost || w->shown)
        return;
    // Stored as r * width + c, and close_window reads them back the same way, so the window's
    // place and size must not change while it is shown.
    w->saved_cells.resize(static_cast<std::size_t>(w->width * w->height));
    for (int r = 0; r < w->height; ++r)
        for (int c = 0; c < w->width; ++c)
            w->saved_cells[static_cast<std::size_t>(r * w->width + c)] =
                screen_cell(w->left + c, w->top + r);
    blank_inside(w);
    draw_window_frame(w);
    w->shown = true;
    screen_refresh(); // a window may stand while the program works
}

void close_window(PopupWindow *w) {
    if (!w || !topmost)
        return;
    if (w->shown)
        for (int r = 0; r < w->height; ++r)
            for (int c = 0; c < w->width; ++c)
                screen_set_cell(w->left + c, w->top + r,
                                w->saved_cells[static_cast<std::size_t>(r * w->width + c)]);
    // Joins the neighbours to each other, so a window can be taken out at any depth; topmost moves
    // only when it was this window.
    if (w->above)
        w->above->below = w->below;
    if (w->below)
        w->below->above = w->above;
    if (topmost == w)
        topmost = w->below;
    // Cleared before the delete so that the pending pop-up never points at a freed window.
    if (pending_popup_slot() == w)
        pending_popup_slot() = nullptr;
    delete w;
    screen_refresh();
}

void clear_window(PopupWindow *w) {
    if (!w || !topmost)
        return;
    blank_inside(w);
}

void window_gotoxy(PopupWindow *w, int column, int row) {
    // Lets the column reach one past the last inside cell, where window_put_raw drops characters.
    // A refused call leaves the old position in place.
    if (!w || !topmost || column < 0 || row < 0 || column >= w->width - 1 || row >= w->height - 1)
        return;
    w->cursor_col = column;
    w->cursor_row = row;
    set_cursor(w->left + column + 1, w->top + row + 1);
}

void window_put_raw(PopupWindow *w, std::uint8_t ch) {
    // In a window 40 wide, columns 0 to 37 are written; at 38 the character is dropped and the
    // position stays.
    if (!w || !topmost || w->cursor_col + 1 >= w->width - 1)
        return;
    put(w->left + w->cursor_col + 1, w->top + w->cursor_row + 1, ch, w->text_attr);
    ++w->cursor_col;
}

void window_put_cell(PopupWindow *w, Cell c) {
    if (!w || !topmost || w->cursor_col + 1 >= w->width - 1)
        return;
    c.attr = w->text_attr;
    screen_set_cell(w->left + w->cursor_col + 1, w->top + w->cursor_row + 1, c);
    ++w->cursor_col;
}

void window_putc(PopupWindow *w, std::uint8_t ch) {
    if (!w || !topmost)
        return;
    if (ch == '\t') {
        // Writes at least one blank, so column 4 goes on to 8 and column 5 takes three. The edge
        // test is needed because window_put_raw stops advancing there, and the loop would not end.
        do
            window_put_raw(w, ' ');
        while (w->cursor_col % 4 != 0 && w->cursor_col + 1 < w->width - 1);
    } else if (ch == '\n') {
        // Inside rows run from 0 to height - 3: with height 8, a line feed on row 5 scrolls and
        // the position stays on row 5.
        w->cursor_col = 0;
        // Past the last inside row only by window_gotoxy; scroll there too.
        if (w->cursor_row >= w->height - 3)
            scroll_window(w, ScrollDirection::up);
        else
            ++w->cursor_row;
    } else {
        window_put_raw(w, ch);
    }
}

void window_puts(PopupWindow *w, std::string_view text) {
    for (char c : text)
        window_putc(w, static_cast<std::uint8_t>(c));
}

void append_text_cells(std::vector<Cell> &line, const platform::Charset &set, std::string_view text,
                       int columns, bool pad) {
    std::vector<Cell> cells;
    platform::charset_decode_cells(set, text, 0, cells);
    if (columns >= 0)
        platform::cells_cut(cells, static_cast<std::size_t>(columns));
    const std::size_t shown = cells.size();
    line.insert(line.end(), cells.begin(), cells.end());
    if (pad && columns > 0)
        line.resize(line.size() + static_cast<std::size_t>(columns) - shown, Cell{' ', 0});
}

void append_text_cells(std::vector<Cell> &line, std::string_view text) {
    for (char ch : text)
        line.push_back(Cell{static_cast<std::uint8_t>(ch), 0});
}

void window_put_text(PopupWindow *w, const platform::Charset &set, std::string_view text,
                     int columns, bool pad) {
    if (!w || !topmost)
        return;
    std::vector<Cell> cells;
    append_text_cells(cells, set, text, columns, pad);
    platform::cells_cut(cells, static_cast<std::size_t>(std::max(0, w->width - 2 - w->cursor_col)));
    for (std::size_t i = 0; i < cells.size() && w->cursor_col + 1 < w->width - 1;
         ++i, ++w->cursor_col) {
        cells[i].attr = w->text_attr;
        screen_set_cell(w->left + w->cursor_col + 1, w->top + w->cursor_row + 1, cells[i]);
    }
}

void window_printf(PopupWindow *w, const char *format, ...) {
    char buffer[104];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the length the whole text would have had, which can exceed the buffer; the
    // smaller figure keeps the view inside it.
    window_puts(w, std::string_view(buffer, std::min<std::size_t>(static_cast<std::size_t>(n),
                                                                  sizeof buffer - 1)));
}

void scroll_window(PopupWindow *w, ScrollDirection direction) {
    if (!w || !topmost || w->height < 3)
        return;
    int last = w->height - 2;
    if (direction == ScrollDirection::up) {
        // Going from the top down reads each row before it is overwritten; scrolling down needs
        // the opposite order for the same reason.
        for (int r = 1; r < last; ++r)
            copy_row(w, r + 1, r);
        blank_row(w, last);
    } else {
        for (int r = last; r > 1; --r)
            copy_row(w, r - 1, r);
        blank_row(w, 1);
    }
}

// Changes attributes and keeps characters. The light bar calls it with highlight_attr and then
// with text_attr, so a row it has passed over ends in text_attr throughout.
void highlight_line(PopupWindow *w, std::uint8_t attr) {
    if (!w || !topmost || w->selected_line < 1 || w->selected_line > w->height - 2)
        return;
    int row = w->top + w->selected_line;
    for (int c = 1; c < w->width - 1; ++c) {
        Cell cell = screen_cell(w->left + c, row);
        cell.attr = attr;
        screen_set_cell(w->left + c, row, cell);
    }
}

FrameSpot window_spot(const PopupWindow &w, int column, int row) {
    int right = w.left + w.width - 1;
    int bottom = w.top + w.height - 1;
    if (column < w.left || column > right || row < w.top || row > bottom)
        return FrameSpot::outside;
    // Corners are decided before edges, as a corner cell lies on two of them.
    bool at_left = column == w.left, at_right = column == right;
    if (row == w.top)
        return at_left ? FrameSpot::top_left
                       : (at_right ? FrameSpot::top_right : FrameSpot::top_edge);
    if (row == bottom)
        return at_left ? FrameSpot::bottom_left
                       : (at_right ? FrameSpot::bottom_right : FrameSpot::bottom_edge);
    if (at_left)
        return FrameSpot::left_edge;
    if (at_right)
        return FrameSpot::right_edge;
    return FrameSpot::inside;
}

// A result of 0 tells the caller to go on with its own mapping of edges and inside cells.
int corner_key(FrameSpot spot, int bottom_right_key) {
    switch (spot) {
    case FrameSpot::top_left:
        return key_escape;
    case FrameSpot::top_right:
        return key_page_up;
    case FrameSpot::bottom_left:
        return key_page_down;
    case FrameSpot::bottom_right:
        return bottom_right_key;
    default:
        return 0;
    }
}

} // namespace ui
