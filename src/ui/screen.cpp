// The virtual screen and its renderer: the cells, the backend, and the copy of what the
// terminal shows so that a refresh sends only the cells that changed.
#include "ui/screen.h"

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "ui/ansi_console.h"
#include "ui/input_queue.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ui {
namespace {

// On the PC every write to screen memory showed at once; drawing here shows at the next
// wait, or after this long while the program works without waiting.
constexpr std::uint64_t work_refresh_ms = 50;

// Until a backend is opened, output goes out as plain text.
struct Renderer {
    platform::Terminal backend = platform::non_terminal();
    std::vector<Cell> drawn; // what the terminal shows; empty: unknown
    int drawn_width = 0;
    std::uint64_t refreshed_at = 0; // milliseconds
    int single_cells = 0;           // cell writes since the clock was last read
    bool note_shown = false;        // the too-small note is on the terminal as it is
    bool follows = false;           // the screen takes the terminal's size
    int follow_min_width = 80;
    int follow_min_height = 25;
    unsigned size_serial = 0;
};

Renderer &renderer() {
    static Renderer r;
    return r;
}

std::size_t index_of(const Screen &s, int column, int row) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(s.width) +
           static_cast<std::size_t>(column);
}

int cursor_visibility(const Screen &s) {
    if (s.cursor_row < 0 || s.cursor_row >= s.height || s.cursor_col < 0 || s.cursor_col >= s.width)
        return 0;
    if (s.cursor_start > s.cursor_end || s.cursor_start >= 32)
        return 0;
    return s.cursor_start <= 1 ? 2 : 1;
}

// Sends cells start .. end of a row that changed, and notes them as shown; the end it
// reached. Kept out of the row's loop, which compares every cell.
[[gnu::noinline]] int send_run(Renderer &r, const Screen &s, int row, const Cell *now, Cell *was,
                               int start, int end) {
    // A wide character is sent with both its halves, or the terminal shows half of it.
    if (start > 0 &&
        (platform::is_wide_right_half(now[start]) || platform::is_wide_right_half(was[start])))
        --start;
    if (end < s.width &&
        (platform::is_wide_right_half(now[end]) || platform::is_wide_right_half(was[end])))
        ++end;
    r.backend.put_cells(start, row, now + start, end - start);
    std::copy(now + start, now + end, was + start);
    return end;
}

// Sends the changed runs of one row.
void render_row(Renderer &r, const Screen &s, int row) {
    const Cell *now = &s.cells[index_of(s, 0, row)];
    Cell *was = &r.drawn[index_of(s, 0, row)];
    int c = 0;
    while (c < s.width) {
        if (now[c] == was[c]) {
            ++c;
            continue;
        }
        int start = c;
        while (c < s.width && !(now[c] == was[c]))
            ++c;
        c = send_run(r, s, row, now, was, start, c);
    }
}

// Cells changed: show them if the terminal has not been brought up to date for a while.
void changed() {
    Renderer &r = renderer();
    if (r.backend.interactive &&
        platform::clock().milliseconds() - r.refreshed_at >= work_refresh_ms)
        screen_refresh();
}

// A terminal made smaller than the screen would show it cut, with commands under cells
// that cannot be seen: it shows only a note until it is large enough again.
bool show_too_small(Renderer &r, const Screen &s) {
    const int w = r.backend.width(), h = r.backend.height();
    if (w >= s.width && h >= s.height)
        return false;
    if (r.note_shown)
        return true; // keys wait meanwhile: no need to send it on every round
    r.note_shown = true;
    char text[120];
    std::snprintf(text, sizeof text, " The terminal is %dx%d; make it at least %dx%d ", w, h,
                  s.width, s.height);
    for (int row = 0; row < h; ++row) {
        std::vector<Cell> cells(static_cast<std::size_t>(std::max(w, 0)), Cell{' ', 0x07});
        for (int c = 0; row == 0 && c < w && text[c]; ++c)
            cells[static_cast<std::size_t>(c)] = Cell{static_cast<std::uint8_t>(text[c]), 0x70};
        r.backend.put_cells(0, row, cells.data(), w);
    }
    r.backend.set_cursor_visibility(0);
    r.backend.flush();
    r.drawn.clear(); // everything again once it fits
    return true;
}

} // namespace

Screen &screen() {
    static Screen s = [] {
        Screen fresh;
        fresh.cells.assign(static_cast<std::size_t>(fresh.width * fresh.height), Cell{});
        return fresh;
    }();
    return s;
}

const platform::Terminal &terminal() {
    return renderer().backend;
}

void screen_open(const platform::Terminal &backend, int width, int height) {
    Renderer &r = renderer();
    r.backend = backend;
    r.follows = false;
    ++r.size_serial;
    Screen &s = screen();
    s.width = width > 0 ? width : std::max(1, backend.width());
    s.height = height > 0 ? height : std::max(1, backend.height());
    s.cells.assign(static_cast<std::size_t>(s.width * s.height), Cell{});
    s.text_attribute = 0x07;
    s.cursor_col = s.cursor_row = 0;
    s.monochrome = !backend.has_colours();
    input::reset();
    screen_invalidate();
    platform::output_sink() = screen_output_sink();
}

void screen_resize(int width, int height) {
    Screen &s = screen();
    if (width <= 0 || height <= 0 || (width == s.width && height == s.height))
        return;
    std::vector<Cell> cells(static_cast<std::size_t>(width * height), Cell{});
    for (int row = 0; row < std::min(height, s.height); ++row)
        for (int c = 0; c < std::min(width, s.width); ++c)
            cells[static_cast<std::size_t>(row * width + c)] = s.cells[index_of(s, c, row)];
    s.cells = std::move(cells);
    s.width = width;
    s.height = height;
    s.cursor_col = std::min(s.cursor_col, width - 1);
    s.cursor_row = std::min(s.cursor_row, height - 1);
    ++renderer().size_serial;
    screen_invalidate();
}

void screen_follow_terminal(int min_width, int min_height) {
    Renderer &r = renderer();
    r.follows = true;
    r.follow_min_width = std::clamp(min_width, 1, 80);
    r.follow_min_height = std::clamp(min_height, 1, 25);
}

void screen_terminal_resized() {
    // A terminal beyond any real one would only exhaust memory for the cells.
    constexpr int largest_side = 1000;
    const Renderer &r = renderer();
    if (!r.follows || !r.backend.interactive)
        return;
    const int w = r.backend.width(), h = r.backend.height();
    if (w < r.follow_min_width || h < r.follow_min_height)
        return; // the note shows until it fits again
    screen_resize(std::min(w, largest_side), std::min(h, largest_side));
}

unsigned screen_size_serial() {
    return renderer().size_serial;
}

void screen_close() {
    Renderer &r = renderer();
    platform::output_flush();
    r.backend.shutdown();
    r.backend = platform::non_terminal();
    platform::output_sink() = platform::standard_output_sink();
}

bool screen_interactive() {
    return renderer().backend.interactive;
}

bool screen_too_small() {
    const Renderer &r = renderer();
    if (!r.backend.interactive)
        return false;
    const Screen &s = screen();
    return r.backend.width() < s.width || r.backend.height() < s.height;
}

void screen_invalidate() {
    renderer().drawn.clear();
    renderer().note_shown = false;
}

void screen_refresh() {
    Renderer &r = renderer();
    if (!r.backend.interactive)
        return;
    r.refreshed_at = platform::clock().milliseconds();
    const Screen &s = screen();
    if (show_too_small(r, s))
        return;
    if (r.drawn.size() != s.cells.size() || r.drawn_width != s.width) {
        r.drawn = s.cells;
        r.drawn_width = s.width;
        for (int row = 0; row < s.height; ++row)
            r.backend.put_cells(0, row, &s.cells[index_of(s, 0, row)], s.width);
    } else {
        for (int row = 0; row < s.height; ++row)
            render_row(r, s, row);
    }
    int v = cursor_visibility(s);
    if (v > 0)
        r.backend.set_cursor(s.cursor_col, s.cursor_row);
    r.backend.set_cursor_visibility(v);
    r.backend.flush();
}

Cell screen_cell(int column, int row) {
    const Screen &s = screen();
    if (column < 0 || row < 0 || column >= s.width || row >= s.height)
        return Cell{' ', s.text_attribute};
    return s.cells[index_of(s, column, row)];
}

void screen_set_cell(int column, int row, Cell c) {
    Screen &s = screen();
    if (column < 0 || row < 0 || column >= s.width || row >= s.height)
        return;
    s.cells[index_of(s, column, row)] = c;
    // Windows write cell by cell: look at the clock only now and then.
    if (++renderer().single_cells >= 32) {
        renderer().single_cells = 0;
        changed();
    }
}

std::string screen_row_text(int row) {
    std::string out;
    for (int c = 0; c < screen().width; ++c)
        platform::append_cell_utf8(out, screen_cell(c, row));
    return out;
}

bool screen_save(SavedScreen &out) {
    const Screen &s = screen();
    if (!platform::allocation_fits(s.cells.size() * 2))
        return false;
    out.cells = s.cells;
    out.width = s.width;
    out.height = s.height;
    out.cursor_col = s.cursor_col;
    out.cursor_row = s.cursor_row;
    return true;
}

void screen_restore(const SavedScreen &saved) {
    Screen &s = screen();
    for (int row = 0; row < std::min(s.height, saved.height); ++row)
        for (int c = 0; c < std::min(s.width, saved.width); ++c)
            s.cells[index_of(s, c, row)] =
                saved.cells[static_cast<std::size_t>(row * saved.width + c)];
    s.cursor_col = saved.cursor_col;
    s.cursor_row = saved.cursor_row;
    changed();
}

void clear_screen() {
    Screen &s = screen();
    std::fill(s.cells.begin(), s.cells.end(), Cell{' ', s.text_attribute});
    changed();
}

void put_char_at(int column, int row, std::uint8_t ch) {
    screen_set_cell(column - 1, row - 1, Cell{ch, screen().text_attribute});
}

// Screen memory is one run of cells: text past a row's end continues on the next row,
// and only the end of the screen stops it.
int put_string_at(int column, int row, std::string_view text) {
    Screen &s = screen();
    if (column < 1 || row < 1 || column > s.width || row > s.height)
        return 0;
    std::size_t at = index_of(s, column - 1, row - 1);
    std::size_t n = std::min(text.size(), s.cells.size() - at);
    for (std::size_t i = 0; i < n; ++i)
        s.cells[at + i] = Cell{static_cast<std::uint8_t>(text[i]), s.text_attribute};
    changed();
    return static_cast<int>(text.size());
}

int put_cells_at(int column, int row, const Cell *cells, int count) {
    Screen &s = screen();
    if (column < 1 || row < 1 || column > s.width || row > s.height || count <= 0)
        return 0;
    const std::size_t at = index_of(s, column - 1, row - 1);
    const std::size_t n = std::min(static_cast<std::size_t>(count), s.cells.size() - at);
    std::copy(cells, cells + n, s.cells.begin() + static_cast<std::ptrdiff_t>(at));
    changed();
    return count;
}

void clear_rect(int left, int top, int right, int bottom) {
    for (int row = top; row <= bottom; ++row)
        for (int c = left; c <= right; ++c)
            put_char_at(c, row, ' ');
}

void scroll_rect_up(int left, int top, int right, int bottom) {
    for (int row = top; row < bottom; ++row)
        for (int c = left; c <= right; ++c)
            screen_set_cell(c - 1, row - 1, screen_cell(c - 1, row));
    for (int c = left; c <= right; ++c)
        put_char_at(c, bottom, ' ');
}

void scroll_rect_down(int left, int top, int right, int bottom) {
    for (int row = bottom; row > top; --row)
        for (int c = left; c <= right; ++c)
            screen_set_cell(c - 1, row - 1, screen_cell(c - 1, row - 2));
    for (int c = left; c <= right; ++c)
        put_char_at(c, top, ' ');
}

std::uint8_t read_char_at(int column, int row) {
    return screen_cell(column, row).ch;
}

void set_cursor(int column, int row) {
    screen().cursor_col = column;
    screen().cursor_row = row;
}

void get_cursor(int &column, int &row) {
    column = screen().cursor_col;
    row = screen().cursor_row;
}

void set_cursor_shape(int start, int end) {
    screen().cursor_start = start;
    screen().cursor_end = end;
}

} // namespace ui
