// The light bar over the lines of a window, driven by keys or the mouse. When the window
// has fewer rows than lines, the lines scroll inside it and a line's number is its place
// in the list, never its row.
#include "ui/select_line.h"

#include "ui/keys.h"
#include "ui/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>

namespace ui {
namespace {

// Keys that end the choice and are handed back as they are.
constexpr int returned_keys[] = {key_page_down, key_page_up, key_f10,  key_home,
                                 key_end,       key_left,    key_right};

// Keys that end the choice with their own code as the result, so a caller has to tell such codes
// from line numbers. key_resized is among them: it comes up only inside a caller's ResizeKeyScope,
// and that caller must get it back to lay itself out again.
bool is_returned_key(int key) {
    for (int k : returned_keys)
        if (k == key)
            return true;
    return (key >= key_alt_f1 && key <= key_alt_f10) || key == key_resized;
}

// What the window shows: lines offset + 1 ... offset + rows of count.
struct ListView {
    // The entry points fill this struct by position, so the order of the fields matters.
    PopupWindow &w;
    const std::vector<std::string> *texts; // null: the lines were printed by the caller
    int count = 0;
    int rows = 0;
    int offset = 0;
    int selected = 1;
    const std::vector<std::vector<Cell>> *cells = nullptr; // lines of other sets' letters
    std::span<const int> acting_keys = {};                 // end the choice on the lit line
    int *acting_key = nullptr;
};

void draw_cell_rows(ListView &v) {
    const int inside = v.w.width - 2;
    for (int r = 0; r < v.rows; ++r) {
        const int line = v.offset + r;
        // A named empty line lets the conditional yield a reference; a temporary there would copy
        // the whole line for each row.
        const std::vector<Cell> empty;
        const std::vector<Cell> &text =
            line < v.count ? (*v.cells)[static_cast<std::size_t>(line)] : empty;
        for (int c = 0; c < inside; ++c) {
            Cell cell =
                c < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(c)] : Cell{};
            // The cell's own attribute is dropped: rows are drawn in the window's text colour,
            // whatever the caller prepared.
            cell.attr = v.w.text_attr;
            screen_set_cell(v.w.left + 1 + c, v.w.top + 1 + r, cell);
        }
    }
}

void draw_rows(ListView &v) {
    if (v.cells)
        return draw_cell_rows(v);
    // Lines the caller printed cannot be drawn again. They never need it: their rows equal their
    // count, so keep_in_view holds the offset at 0.
    if (!v.texts)
        return;
    const int inside = v.w.width - 2;
    for (int r = 0; r < v.rows; ++r) {
        window_gotoxy(&v.w, 0, r);
        const int line = v.offset + r;
        const std::string empty;
        const std::string &text =
            line < v.count ? (*v.texts)[static_cast<std::size_t>(line)] : empty;
        // Runs to the full inside width, cutting long lines and padding short ones, so nothing of
        // the line shown here before a scroll remains.
        for (int c = 0; c < inside; ++c)
            window_put_raw(&v.w, c < static_cast<int>(text.size())
                                     ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(c)])
                                     : ' ');
    }
}

// Scrolls so that the selected line is shown.
void keep_in_view(ListView &v) {
    int offset = v.offset;
    if (v.selected <= offset)
        offset = v.selected - 1;
    else if (v.selected > offset + v.rows)
        offset = v.selected - v.rows;
    // The inner max keeps the upper bound from going below 0 when there are more rows than lines;
    // std::clamp is undefined with crossed bounds.
    offset = std::clamp(offset, 0, std::max(0, v.count - v.rows));
    if (offset != v.offset) {
        v.offset = offset;
        draw_rows(v);
    }
}

void light(ListView &v, std::uint8_t attr) {
    // selected_line is a row of the window counted from 1, not a place in the list, so the
    // selected line must already be in view.
    v.w.selected_line = v.selected - v.offset;
    highlight_line(&v.w, attr);
}

// What a left press means: a key, or a line chosen (then Enter).
int key_for_press(ListView &v, const MousePress &p) {
    const FrameSpot spot = window_spot(v.w, p.column, p.row);
    if (int corner = corner_key(spot, key_end))
        return corner;
    switch (spot) {
    case FrameSpot::right_edge:
        return key_right;
    case FrameSpot::left_edge:
        return key_left;
    case FrameSpot::bottom_edge:
        return key_down;
    case FrameSpot::top_edge:
        return key_up;
    case FrameSpot::inside: {
        const int row = p.row - v.w.top;
        const int line = v.offset + row;
        if (row < 1 || row > v.rows || line > v.count)
            return 0;
        // Moved before Enter is handed back, because run answers Enter with the selected line.
        v.selected = line;
        return key_enter;
    }
    default:
        break;
    }
    return 0;
}

int next_input(ListView &v) {
    KeyOrPress in = wait_key_or_press();
    if (!in.press)
        return in.key;
    if (in.press->button == 1)
        return key_escape;
    if (in.press->button == 0)
        return key_for_press(v, *in.press);
    return 0;
}

// The hot key's position + 1, or 0.
int hot_key_answer(const char *hot_keys, int key) {
    // Keeps the argument in the range std::tolower accepts, and keeps extended key codes from
    // matching a letter.
    if (!hot_keys || key <= 0 || key >= 0x80)
        return 0;
    const int lower = std::tolower(key); // ASCII only, checked above
    // With hot keys "YN", 'n' matches at index 1 and answers 2. The first of two equal letters
    // wins.
    for (int i = 0; hot_keys[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(hot_keys[i])) == lower)
            return i + 1;
    return 0;
}

int run(ListView &v, const char *hot_keys) {
    show_pointer();
    confine_pointer(&v.w);
    // Needed even though keep_in_view draws: that redraws only when the offset changes, which it
    // does not for a start line on the first page.
    draw_rows(v);
    keep_in_view(v);
    int result = 0;
    for (;;) {
        light(v, v.w.highlight_attr);
        int key = next_input(v);
        light(v, v.w.text_attr);
        // The order of these tests is the precedence: the arrows always move the bar, even if
        // listed as acting keys, while an acting key wins over the returned keys, Enter, Escape
        // and hot keys.
        if (key == key_up) {
            v.selected = v.selected <= 1 ? v.count : v.selected - 1;
            keep_in_view(v);
        } else if (key == key_down) {
            v.selected = v.selected >= v.count ? 1 : v.selected + 1;
            keep_in_view(v);
        } else if (std::find(v.acting_keys.begin(), v.acting_keys.end(), key) !=
                   v.acting_keys.end()) {
            *v.acting_key = key;
            result = v.selected;
            break;
        } else if (is_returned_key(key)) {
            result = key;
            break;
        } else if (key == key_enter) {
            result = v.selected;
            break;
        } else if (key == key_escape) {
            result = 0;
            break;
        } else if (int hot = hot_key_answer(hot_keys, key)) {
            result = hot;
            break;
        }
    }
    // Every ending breaks out to here instead of returning, so the pointer shown at the start is
    // hidden again.
    hide_pointer();
    return result;
}

} // namespace

int select_line(PopupWindow *w, int start_line, const char *hot_keys) {
    if (!w || !top_window())
        return 0;
    // The line count comes from the window's cursor, which must still stand on the last line
    // printed: cursor_row 4 means 5 lines. start_line is not clamped here, so it must lie within
    // them.
    const int lines = w->cursor_row + 1;
    ListView v{*w, nullptr, lines, lines, 0, start_line};
    return run(v, hot_keys);
}

int select_line_acting(PopupWindow *w, int start_line, const char *hot_keys,
                       std::span<const int> acting_keys, int &acting_key) {
    // Cleared before the early return, so a caller can rely on it: 0 with a line number means
    // Enter, a press or a hot key chose it.
    acting_key = 0;
    if (!w || !top_window())
        return 0;
    const int lines = w->cursor_row + 1;
    ListView v{*w, nullptr, lines, lines, 0, start_line, nullptr, acting_keys, &acting_key};
    return run(v, hot_keys);
}

int select_line_of(PopupWindow *w, const std::vector<std::string> &lines, int start_line,
                   const char *hot_keys) {
    if (!w || !top_window() || lines.empty())
        return 0;
    // The list is not empty here, so count is at least 1 and the clamp of start_line has valid
    // bounds. The 2 taken from the height is the frame.
    const int count = static_cast<int>(lines.size());
    ListView v{*w, &lines, count, std::max(1, w->height - 2), 0, std::clamp(start_line, 1, count)};
    return run(v, hot_keys);
}

int select_cells_of(PopupWindow *w, const std::vector<std::vector<Cell>> &lines, int start_line,
                    const char *hot_keys) {
    if (!w || !top_window() || lines.empty())
        return 0;
    const int count = static_cast<int>(lines.size());
    // texts stays null and the lines go in as cells, which draw_rows looks at first.
    ListView v{
        *w,    nullptr, count, std::max(1, w->height - 2), 0, std::clamp(start_line, 1, count),
        &lines};
    return run(v, hot_keys);
}

} // namespace ui
