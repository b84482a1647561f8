// The menu bar and its pull-down lists: titles across a 3-row window at the top,
// a framed list under the current title, and the keys and clicks that move
// between them.
#include "ui/menu.h"

#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/select_line.h"

#include <algorithm>

namespace ui {

namespace {

// Runs a modal menu: run_menu_bar opens the bar, run_bar reads keys and clicks there, and
// run_lists opens the list under the current title until an item is chosen. They share one Bar,
// whose current title can be moved from the bar or from an open list. Code 0 means no choice at
// both levels: from a list it leads back to the bar, and from the bar it is the result of Escape,
// so an item's own code must not be 0.
constexpr std::uint8_t menu_attr = 0x1B; // bright cyan on blue
constexpr std::uint8_t menu_highlight = 0x70;
constexpr int title_spacing = 11;
constexpr int title_width = 9;

} // namespace

int menu_title_column(int index) {
    return title_spacing * index + 2;
}

// A list starts near its title but moves left if it would pass screen column 78. Index 6 starts at
// 11 * 7 - 9 = 68; with width 28 it would end at 95, so it starts at 79 - 28 = 51 instead. A width
// above 79 is held at column 0.
int menu_list_left(int index, int width) {
    int left = title_spacing * (index + 1) - 9;
    if (left + width - 1 > 78)
        left = 79 - width;
    return std::max(left, 0);
}

int menu_title_at(int entries, int inside_column) {
    for (int k = 0; k < entries; ++k) {
        int from = menu_title_column(k);
        if (inside_column >= from && inside_column <= from + title_width + 2)
            return k;
    }
    return -1;
}

namespace {

// Holds the menu by reference, so the definition must outlive the bar.
struct Bar {
    PopupWindow *window = nullptr;
    const MenuDefinition &menu;
    int current = 0;
};

void colour_window(PopupWindow *w, int frame_style) {
    set_frame_style(w, frame_style);
    set_window_attr(w, slot_all, menu_attr);
    set_window_attr(w, slot_highlight, menu_highlight);
}

void draw_title(Bar &bar, int k, std::uint8_t attr) {
    PopupWindow *w = bar.window;
    // The window's own attribute is borrowed for the print and must be put back, because
    // make_current reads it as the colour of an unselected title.
    std::uint8_t saved = w->text_attr;
    w->text_attr = attr;
    window_gotoxy(w, menu_title_column(k), 0);
    window_printf(w, "%-9.9s", bar.menu[static_cast<std::size_t>(k)].title.c_str());
    w->text_attr = saved;
}

// The old title is redrawn plain before the new one is highlighted, so choosing the title that is
// already current still leaves it highlighted.
void make_current(Bar &bar, int k) {
    draw_title(bar, bar.current, bar.window->text_attr);
    bar.current = k;
    draw_title(bar, bar.current, bar.window->highlight_attr);
}

int entry_count(const Bar &bar) {
    return static_cast<int>(bar.menu.size());
}

void step_title(Bar &bar, int delta) {
    int n = entry_count(bar);
    // Adding n keeps the left operand of % from going negative: with 7 titles, a step left from 0
    // gives (0 - 1 + 7) % 7 = 6. An empty menu would divide by zero, which run_menu_bar rules out.
    make_current(bar, (bar.current + delta + n) % n);
}

// select_line over the current title's items: an item number or a key code.
int pull_down(const MenuEntry &e, int index) {
    std::size_t longest = 0;
    for (const auto &item : e.items)
        longest = std::max(longest, item.size());
    // The frame takes two columns here and two rows below: 19 items ask for 21 rows, and a 25-row
    // screen allows up to 23.
    int width = static_cast<int>(longest) + 2;
    // Below the bar down to the last row; a longer list scrolls inside.
    int height = std::min(static_cast<int>(e.items.size()) + 2, std::max(3, screen().height - 2));
    OwnedWindow owned = open_window(menu_list_left(index, width), 2, height, width);
    PopupWindow *w = owned.get();
    if (!w)
        return 0;
    colour_window(w, 4);
    show_window(w);
    return select_line_of(w, e.items, 1, nullptr);
}

// 0: back to the bar; otherwise the chosen code.
int run_lists(Bar &bar) {
    for (;;) {
        const MenuEntry &e = bar.menu[static_cast<std::size_t>(bar.current)];
        // Item numbers count from 1 and share the result with key codes: 3 picks codes[2], while
        // 26 and above is not taken as an item, so a list can offer at most 25 choices. A title
        // step loops round and opens the neighbouring list at once; an unhandled result reopens
        // the same one.
        int result = pull_down(e, bar.current);
        if (result == key_page_up)
            step_title(bar, 1);
        else if (result == key_page_down)
            step_title(bar, -1);
        else if (result == 0)
            return 0;
        else if (result < 26 && static_cast<std::size_t>(result) <= e.codes.size())
            return e.codes[static_cast<std::size_t>(result) - 1];
    }
}

// What a press on the bar means: Escape, a title to open, or nothing.
int press_on_bar(Bar &bar, const MousePress &p) {
    PopupWindow *w = bar.window;
    if (p.button == 1)
        return key_escape;
    if (p.button != 0)
        return 0;
    FrameSpot spot = window_spot(*w, p.column, p.row);
    if (spot == FrameSpot::top_left)
        return key_escape;
    if (spot != FrameSpot::inside)
        return 0;
    // Screen column to inside column: with the bar at left 0, screen column 3 is inside column 2,
    // the start of title 0.
    int k = menu_title_at(entry_count(bar), p.column - w->left - 1);
    if (k < 0)
        return 0;
    // The clicked title must be current before key_enter goes back, since run_bar opens whichever
    // title is current.
    make_current(bar, k);
    return key_enter;
}

int run_bar(Bar &bar) {
    show_pointer();
    confine_pointer(bar.window);
    int code = 0;
    for (;;) {
        KeyOrPress in = wait_key_or_press();
        // A press is turned into a key so both inputs share the branches below. One that means
        // nothing is skipped silently, whereas an unknown key beeps.
        int key = in.press ? press_on_bar(bar, *in.press) : in.key;
        if (in.press && key == 0)
            continue;
        if (key == key_left) {
            step_title(bar, -1);
        } else if (key == key_right) {
            step_title(bar, 1);
        } else if (key == key_enter || key == key_down) {
            hide_pointer();
            code = run_lists(bar);
            if (code != 0)
                break;
            show_pointer();
            confine_pointer(bar.window);
        } else if (key == key_escape) {
            break;
        } else {
            // The bar always beeps, whatever the BELL setting says.
            terminal().bell();
        }
    }
    hide_pointer();
    return code;
}

} // namespace

int run_menu_bar(const char *title, const MenuDefinition &menu) {
    if (menu.empty())
        return 0;
    int cursor_col = 0, cursor_row = 0;
    get_cursor(cursor_col, cursor_row);
    // A row beyond the screen makes the renderer hide the cursor; the saved position is put back
    // at the end.
    set_cursor(0, screen().height + 1);
    set_help_topic("kmenu     ", 30, 10);
    int code = 0;
    if (OwnedWindow owned = open_window(0, 0, 3, 80)) {
        PopupWindow *w = owned.get();
        colour_window(w, 6);
        set_window_title(w, title);
        show_window(w);
        Bar bar{w, menu, 0};
        for (int k = 0; k < entry_count(bar); ++k)
            draw_title(bar, k, w->text_attr);
        make_current(bar, 0);
        code = run_bar(bar);
    }
    set_help_topic("", 0, 0);
    set_cursor(cursor_col, cursor_row);
    return code;
}

} // namespace ui
