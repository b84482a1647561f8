// The light bar: moving with keys, wrapping round, keys that end it, hot keys, clicks.
#include "headless_screen.h"

#include "ui/select_line.h"

using namespace ui;
namespace hl = platform::headless;

namespace {

class SelectLine : public ui_test::HeadlessScreen {
  protected:
    // A window at (10, 5) of 7 rows (5 inside) and 20 columns, with n items.
    PopupWindow *list(int n) {
        PopupWindow *w = create_window(10, 5, 7, 20);
        show_window(w);
        for (int i = 1; i <= n; ++i)
            window_printf(w, "\nitem %d", i);
        return w;
    }
    void TearDown() override {
        while (PopupWindow *w = top_window())
            close_window(w);
        ui_test::HeadlessScreen::TearDown();
    }
};

TEST_F(SelectLine, keys_move_the_bar_wrapping_at_both_ends) {
    struct Case {
        int start;
        std::vector<int> keys;
        int want;
    };
    const Case cases[] = {
        {1, {key_enter}, 1},
        {1, {key_up, key_enter}, 5},
        {5, {key_down, key_enter}, 1},
        {2, {key_down, key_down, key_up, key_enter}, 3},
        {3, {key_escape}, 0},
        {3, {'x', key_tab, key_down, key_enter}, 4}, // other keys change nothing
    };
    for (const auto &c : cases) {
        PopupWindow *w = list(5);
        for (int k : c.keys)
            hl::push_key(k);
        EXPECT_EQ(select_line(w, c.start, nullptr), c.want) << "start " << c.start;
        close_window(w);
    }
}

// The wheel moves the bar a line a notch, as the arrow keys do; without a mouse it is not
// there at all.
TEST_F(SelectLine, the_mouse_wheel_moves_the_bar) {
    const char *down = "\x1b[<65;12;7M", *up = "\x1b[<64;12;7M";
    const struct {
        bool mouse;
        std::vector<const char *> notches;
        int want;
    } cases[] = {
        {true, {down, down}, 3},
        {true, {up}, 5},
        {true, {down, down, up}, 2},
        {false, {down, down}, 1},
    };
    for (const auto &c : cases) {
        set_mouse_present(c.mouse);
        PopupWindow *w = list(5);
        for (const char *n : c.notches)
            hl::push_terminal_bytes(n);
        hl::push_key(key_enter);
        EXPECT_EQ(select_line(w, 1, nullptr), c.want) << c.notches.size();
        close_window(w);
    }
    set_mouse_present(true);
}

TEST_F(SelectLine, returns_the_keys_that_end_it) {
    for (int k : {key_page_down, key_page_up, key_f10, key_home, key_end, key_alt_f1, 236,
                  key_alt_f10, key_left, key_right}) {
        PopupWindow *w = list(3);
        hl::push_key(k);
        EXPECT_EQ(select_line(w, 1, nullptr), k);
        close_window(w);
    }
}

TEST_F(SelectLine, hot_keys_answer_their_position_in_either_case) {
    struct Case {
        int key, want;
    };
    for (auto c : {Case{'r', 1}, Case{'W', 2}, Case{'q', 3}, Case{'Q', 3}}) {
        PopupWindow *w = list(3);
        hl::push_key(c.key);
        EXPECT_EQ(select_line(w, 1, "RwQ"), c.want);
        close_window(w);
    }
}

TEST_F(SelectLine, clicks_on_the_frame_mean_keys_and_inside_choose_a_line) {
    // Frame corners at columns 10 and 29, rows 5 and 11.
    struct Case {
        int button, column, row, want;
    };
    const Case cases[] = {
        {0, 10, 5, 0}, // close box: Escape
        {0, 29, 5, key_page_up}, {0, 10, 11, key_page_down},
        {0, 29, 11, key_end},    {0, 29, 8, key_right},
        {0, 10, 8, key_left},    {0, 15, 8, 3}, // inside on line 3: chosen
        {1, 15, 8, 0},                          // right button: Escape
        {0, 50, 20, key_end},                   // outside: held to the nearest cell, the corner
    };
    for (const auto &c : cases) {
        PopupWindow *w = list(5);
        hl::push_press(c.button, c.column, c.row);
        EXPECT_EQ(select_line(w, 1, nullptr), c.want) << c.column << "," << c.row;
        close_window(w);
    }
}

TEST_F(SelectLine, edge_clicks_move_the_bar_and_clicks_below_the_items_do_nothing) {
    PopupWindow *w = list(3);
    hl::push_press(0, 15, 11); // bottom edge: Down
    hl::push_press(0, 15, 5);  // top edge: Up
    hl::push_press(0, 15, 5);
    hl::push_press(0, 15, 10); // inside, line 5: no item there
    hl::push_key(key_enter);
    // "\n%s" leaves line 1 blank until the first scroll: three items make four lines.
    EXPECT_EQ(select_line(w, 1, nullptr), 4);
}

TEST_F(SelectLine, twelve_items_in_ten_rows_offer_the_last_ten) {
    PopupWindow *w = create_window(0, 0, 12, 20);
    show_window(w);
    for (int i = 1; i <= 12; ++i)
        window_printf(w, "\nitem %d", i);
    hl::push_keys({key_up, key_enter});
    EXPECT_EQ(select_line(w, 1, nullptr), 10);
    EXPECT_EQ(ui_test::cells_text(1, 10, 7), "item 12");
}

TEST_F(SelectLine, highlights_the_current_line_while_waiting) {
    PopupWindow *w = list(3);
    w->highlight_attr = 0x4F;
    hl::set_idle_hook([] {
        if (hl::attr_at(11, 7) == 0x4F && hl::attr_at(11, 6) == 15)
            hl::push_key(key_escape);
        else
            hl::push_key(key_down);
    });
    EXPECT_EQ(select_line(w, 2, nullptr), 0);
    hl::set_idle_hook(nullptr);
    // The bar is taken off before returning.
    EXPECT_EQ(screen_cell(11, 7).attr, w->text_attr);
}

// The text of an inside row of the window at (10, 5).
std::string shown(int r) {
    std::string s = ui_test::cells_text(11, r, 7);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::vector<std::string> items(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back("item " + std::to_string(i));
    return out;
}

// A window of 5 inside rows at (10, 5) over 12 lines: the lit line is always the one
// returned, and the window scrolls to show it.
TEST_F(SelectLine, a_list_longer_than_the_window_scrolls_and_returns_the_lit_line) {
    struct Case {
        const char *name;
        int start;
        std::vector<int> keys;
        int want;
        const char *top_row; // inside row 0 afterwards
    };
    const Case cases[] = {
        {"enter on the first", 1, {key_enter}, 1, "item 1"},
        {"down past the window",
         1,
         {key_down, key_down, key_down, key_down, key_down, key_enter},
         6,
         "item 2"},
        {"up from the first wraps to the last", 1, {key_up, key_enter}, 12, "item 8"},
        {"down from the last wraps to the first", 12, {key_down, key_enter}, 1, "item 1"},
        {"a start below the window is shown", 9, {key_enter}, 9, "item 5"},
        {"hot key of a hidden line", 1, {'k'}, 11, "item 1"},
    };
    for (const auto &c : cases) {
        PopupWindow *w = create_window(10, 5, 7, 20);
        show_window(w);
        for (int k : c.keys)
            hl::push_key(k);
        EXPECT_EQ(select_line_of(w, items(12), c.start, "abcdefghijkl"), c.want) << c.name;
        EXPECT_EQ(shown(6), c.top_row) << c.name;
        close_window(w);
    }
}

TEST_F(SelectLine, a_click_chooses_the_line_shown_in_that_row) {
    PopupWindow *w = create_window(10, 5, 7, 20);
    show_window(w);
    static int lit_row = -1;
    lit_row = -1;
    hl::push_keys({key_up});  // to item 12: items 8..12 shown
    hl::push_press(0, 15, 7); // inside row 1: item 9
    EXPECT_EQ(select_line_of(w, items(12), 1, nullptr), 9);
    hl::push_press(0, 15, 5); // top edge: Up, from 1 to 12
    hl::set_idle_hook([] {
        for (int r = 6; r <= 10; ++r)
            if (hl::attr_at(11, r) == 0x70)
                lit_row = r;
        hl::push_key(key_enter);
    });
    EXPECT_EQ(select_line_of(w, items(12), 1, nullptr), 12);
    hl::set_idle_hook(nullptr);
    EXPECT_EQ(lit_row, 10); // the last inside row shows item 12, lit
    EXPECT_EQ(shown(10), "item 12");
    close_window(w);
}

} // namespace
