// The light bar over the lines printed into a window, driven by keys or the mouse.
#include "ui/keys.h"
#include "ui/window.h"

#include <cctype>
#include <cstring>

namespace ui {
namespace {

// Keys that end the choice and are handed back as they are.
constexpr int returned_keys[] = {key_page_down, key_page_up, key_f10,  key_home,
                                 key_end,       key_left,    key_right};

bool is_returned_key(int key) {
    for (int k : returned_keys)
        if (k == key)
            return true;
    return key >= key_alt_f1 && key <= key_alt_f10;
}

// What a left press means: a key, or a line chosen (then Enter).
int key_for_press(PopupWindow &w, const MousePress &p, int lines) {
    const FrameSpot spot = window_spot(w, p.column, p.row);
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
        int line = p.row - w.top;
        if (line < 1 || line > lines)
            return 0;
        w.selected_line = line;
        return key_enter;
    }
    default:
        break;
    }
    return 0;
}

int next_input(PopupWindow &w, int lines) {
    KeyOrPress in = wait_key_or_press();
    if (!in.press)
        return in.key;
    if (in.press->button == 1)
        return key_escape;
    if (in.press->button == 0)
        return key_for_press(w, *in.press, lines);
    return 0;
}

// The hot key's position + 1, or 0.
int hot_key_answer(const char *hot_keys, int key) {
    if (!hot_keys || key <= 0 || key > key_last_character)
        return 0;
    int lower = std::tolower(key);
    for (int i = 0; hot_keys[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(hot_keys[i])) == lower)
            return i + 1;
    return 0;
}

} // namespace

int select_line(PopupWindow *w, int start_line, const char *hot_keys) {
    if (!w || !top_window())
        return 0;
    int lines = w->cursor_row + 1;
    show_pointer();
    confine_pointer(w);
    w->selected_line = start_line;
    int result = 0;
    for (;;) {
        highlight_line(w, w->highlight_attr);
        int key = next_input(*w, lines);
        highlight_line(w, w->text_attr);
        if (key == key_up) {
            w->selected_line = w->selected_line <= 1 ? lines : w->selected_line - 1;
        } else if (key == key_down) {
            w->selected_line = w->selected_line >= lines ? 1 : w->selected_line + 1;
        } else if (is_returned_key(key)) {
            result = key;
            break;
        } else if (key == key_enter) {
            result = w->selected_line;
            break;
        } else if (key == key_escape) {
            result = 0;
            break;
        } else if (int hot = hot_key_answer(hot_keys, key)) {
            result = hot;
            break;
        }
    }
    hide_pointer();
    return result;
}

} // namespace ui
