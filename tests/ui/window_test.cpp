// Windows: placement, frames and titles, saved cells, and output inside the frame.
#include "headless_screen.h"

#include "platform/memory.h"
#include "ui/form.h"

using namespace ui;
using ui_test::cells_text;
using ui_test::row;

namespace {

// Checks pop-up windows by reading back the cells of a headless screen, and the attributes,
// position and cursor kept in the window itself. A typical test creates a window, sets its style,
// title or colours, shows it, writes into it and compares rows of the screen. Closing matters as
// much as drawing, because a window holds the cells it covered and gives them back when it goes,
// so stacked windows have to close from the top down. Window positions and the cells read back
// count from 0, while put_string_at counts from 1.
class Window : public ui_test::HeadlessScreen {};

TEST_F(Window, is_clamped_and_moved_to_fit_the_screen) {
    struct Case {
        int left, top, height, width;
        int want_left, want_top, want_height, want_width;
    };
    // The size is cut first and the position moved afterwards. On 80x25 a left of 70 with width 20
    // becomes 80 - 20 = 60, and a top of 20 with height 10 becomes 25 - 10 = 15.
    const Case cases[] = {
        {10, 5, 10, 20, 10, 5, 10, 20}, // fits
        {70, 5, 3, 20, 60, 5, 3, 20},   // over the right edge: moved left
        {0, 20, 10, 20, 0, 15, 10, 20}, // over the bottom: moved up
        {5, 5, 40, 100, 0, 0, 25, 80},  // larger than the screen: cut, then moved
    };
    for (const auto &c : cases) {
        PopupWindow *w = create_window(c.left, c.top, c.height, c.width);
        // An ASSERT, so that a null window ends the test here and is not dereferenced below.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->left, c.want_left);
        EXPECT_EQ(w->top, c.want_top);
        EXPECT_EQ(w->height, c.want_height);
        EXPECT_EQ(w->width, c.want_width);
        close_window(w);
    }
}

TEST_F(Window, is_refused_when_memory_for_its_cells_is_short) {
    // The 10x20 window has 200 cells, which cannot fit in 100 bytes even at one byte a cell. The
    // limit covers just this one call.
    platform::set_allocation_limit(100);
    PopupWindow *w = create_window(0, 0, 10, 20);
    platform::set_allocation_limit(0);
    EXPECT_EQ(w, nullptr);
    // Every operation given nothing does nothing.
    show_window(w);
    window_printf(w, "x");
    // The 0 given for a null window is the same answer as for Escape.
    EXPECT_EQ(select_line(w, 1, nullptr), 0);
    close_window(w);
}

TEST_F(Window, draws_each_frame_style_with_a_centred_title) {
    struct Case {
        int style;
        const char *top, *middle, *bottom;
    };
    // Even styles have single horizontal lines up to 4 and odd ones double; the sides vary
    // separately, as in style 2 with single lines across and double sides. Width 8 leaves 6 cells
    // for the title, so "ab" has two line cells on either side.
    const Case cases[] = {
        {0, "■──ab──↑", "│      │", "↓──────┘"}, {1, "■══ab══↑", "║      ║", "↓══════╝"},
        {2, "■──ab──↑", "║      ║", "↓──────╜"}, {3, "■══ab══↑", "│      │", "↓══════╛"},
        {4, "┬──ab──→", "│      │", "←──────┘"}, {5, "╔══ab══╗", "║      ║", "╚══════╝"},
        {6, "■──ab──╖", "║      ║", "╙──────╜"},
    };
    for (const auto &c : cases) {
        PopupWindow *w = create_window(0, 0, 3, 8);
        set_frame_style(w, c.style);
        set_window_title(w, "ab");
        show_window(w);
        EXPECT_EQ(row(0), c.top) << "style " << c.style;
        EXPECT_EQ(row(1), c.middle) << "style " << c.style;
        EXPECT_EQ(row(2), c.bottom) << "style " << c.style;
        close_window(w);
    }
}

TEST_F(Window, cuts_a_long_title_and_colours_it_apart) {
    PopupWindow *w = create_window(0, 0, 3, 6);
    set_window_title(w, "abcdefgh");
    // Set before show_window, which draws the title with it. Width 6 leaves 4 cells between the
    // corners, so "abcd" is what remains of the title.
    w->title_attr = 0x1E;
    show_window(w);
    EXPECT_EQ(row(0), "■abcd↑");
    EXPECT_EQ(screen_cell(1, 0).attr, 0x1E);
    EXPECT_EQ(screen_cell(0, 0).attr, 15);
    close_window(w);
}

TEST_F(Window, closing_restores_the_covered_cells_and_the_window_below) {
    put_string_at(1, 1, "underneath the windows");
    PopupWindow *a = create_window(0, 0, 4, 12);
    show_window(a);
    // Overlaps the first window in columns 5 to 11 and the bare text in columns 12 to 14, so
    // closing it has to bring back both frame and text.
    PopupWindow *b = create_window(5, 0, 3, 10);
    show_window(b);
    EXPECT_EQ(top_window(), b);
    close_window(b);
    EXPECT_EQ(top_window(), a);
    EXPECT_EQ(row(0), "■──────────↑he windows");
    close_window(a);
    EXPECT_EQ(top_window(), nullptr);
    EXPECT_EQ(row(0), "underneath the windows");
}

// The owners go in reverse order on every way out, the fields with their window (the
// sanitizer build reports a field left behind).
TEST_F(Window, owners_close_the_stack_in_order_with_their_fields) {
    put_string_at(1, 1, "underneath the windows");
    // Locals are destroyed in reverse order, so b closes before a, and the early return closes a
    // alone. The checks inside are EXPECTs because an ASSERT needs a function that returns void.
    auto open_two = [](bool leave_early) {
        OwnedWindow a = open_window(0, 0, 4, 12);
        show_window(a.get());
        char buffer[3] = "  ";
        EXPECT_NE(add_field(a.get(), 1, 1, "__", buffer, 'a'), nullptr);
        if (leave_early)
            return 1;
        OwnedWindow b = open_window(5, 0, 3, 10);
        show_window(b.get());
        EXPECT_NE(add_field(b.get(), 1, 1, "__", buffer, 'a'), nullptr);
        EXPECT_EQ(top_window(), b.get());
        return 2;
    };
    for (bool early : {true, false}) {
        EXPECT_EQ(open_two(early), early ? 1 : 2);
        EXPECT_EQ(top_window(), nullptr);
        EXPECT_EQ(row(0), "underneath the windows");
    }
}

TEST_F(Window, colour_changes_are_refused_for_equal_colours_and_on_monochrome) {
    PopupWindow *w = create_window(0, 0, 5, 10);
    set_window_colours(w, slot_all, 7, 7, 0);
    EXPECT_EQ(w->text_attr, 15);
    // The attribute is background * 16 + foreground + the extra bits: 1 * 16 + 14 + 128 = 158, or
    // 0x9E. Only the text slot changes, so the frame stays 15.
    set_window_colours(w, slot_text, 1, 14, 128);
    EXPECT_EQ(w->text_attr, 0x9E);
    EXPECT_EQ(w->frame_attr, 15);
    // Given a value of its own first, to show that slot_all resets this attribute to the text
    // colour too.
    w->current_attr = 0x11;
    set_window_colours(w, slot_all, 0, 7, 8);
    EXPECT_EQ(w->frame_attr, 0x0F);
    EXPECT_EQ(w->highlight_attr, 0x0F);
    EXPECT_EQ(w->current_attr, w->text_attr);
    close_window(w);

    // The false starts a monochrome screen. There 14 on 4 is refused and leaves 15, while 0 on 7
    // is accepted as 0x70.
    ui_test::start_screen(80, 25, false);
    w = create_window(0, 0, 5, 10);
    set_window_colours(w, slot_all, 4, 14, 0);
    EXPECT_EQ(w->text_attr, 15);
    set_window_colours(w, slot_all, 7, 0, 0);
    EXPECT_EQ(w->text_attr, 0x70);
    close_window(w);
}

TEST_F(Window, putc_expands_tabs_to_multiples_of_four) {
    struct Case {
        int from_col, want_col;
    };
    // A tab goes to the next multiple of 4, so from column 4, already a multiple, it goes on to 8.
    // From 16 the next stop would be 20, but the cursor is held at 18, just past the last inside
    // column.
    for (auto c : {Case{5, 8}, Case{0, 4}, Case{4, 8}, Case{7, 8}, Case{16, 18}}) {
        PopupWindow *w = create_window(0, 0, 5, 20); // 18 inside columns
        show_window(w);
        window_gotoxy(w, c.from_col, 0);
        window_putc(w, '\t');
        EXPECT_EQ(w->cursor_col, c.want_col) << "from " << c.from_col;
        close_window(w);
    }
}

TEST_F(Window, putc_drops_characters_beyond_the_right_edge) {
    PopupWindow *w = create_window(0, 0, 3, 6);
    show_window(w);
    window_printf(w, "abcdefg");
    EXPECT_EQ(row(1), "│abcd│");
    // The cursor rests one past the last inside column, 3, and nothing wraps to another row.
    EXPECT_EQ(w->cursor_col, 4);
    close_window(w);
}

TEST_F(Window, text_in_its_set_is_cut_and_padded_by_cells_not_bytes) {
    const platform::Charset utf8 = platform::charset_named("UTF-8").value();
    PopupWindow *w = create_window(0, 0, 3, 12);
    show_window(w);
    // These 6 bytes take 4 cells. The tab shows as a one-cell glyph here, whereas window_putc
    // expands it.
    window_put_text(w, utf8, "\xd0\x96\xd0\xb0\tb", 4, true); // Жа, tab, b: 4 cells
    window_put_text(w, utf8, "\xc3\xa4", 3, true);            // ä and two blanks
    // The cells used are 4 + 3 + 3 = 10, exactly the inside of a window 12 wide.
    window_put_text(w, utf8, "xyz");                          // beyond the edge: dropped
    EXPECT_EQ(row(1), "│Жа○bä  xyz│");
    close_window(w);
}

TEST_F(Window, windows_follow_a_resized_screen_from_their_nearer_edges_with_their_cells) {
    struct Case {
        int left, top, height, width;
        int want_left, want_top; // on 100x34
    };
    // A window keeps the gap to its nearer edge on each axis. For the second case the right gap is
    // 80 - 58 - 20 = 2, giving 100 - 20 - 2 = 78, and the bottom gap is 2, giving 34 - 5 - 2 = 27.
    // Equal gaps mean centring, (100 - 20) / 2 = 40, except for a window that fills the screen.
    const Case cases[] = {
        {2, 3, 5, 20, 2, 3},     // near the top-left: stays
        {58, 18, 5, 20, 78, 27}, // near the bottom-right: keeps its gaps
        {30, 10, 5, 20, 40, 14}, // centred: stays centred
        {0, 0, 25, 80, 0, 0},    // the whole screen: stays at the corner
        {1, 1, 24, 79, 21, 10},  // one cell from the top-left: kept at the bottom-right
    };
    for (const Case &c : cases) {
        // Each case needs a fresh 80x25 screen, since the one before left it at 100x34.
        ui_test::start_screen(80, 25);
        put_string_at(1, 1, "under");
        PopupWindow *w = create_window(c.left, c.top, c.height, c.width);
        show_window(w);
        window_printf(w, "inside");
        screen_resize(100, 34);
        // Runs after screen_resize, as the new positions depend on the new screen size.
        windows_follow_screen();
        EXPECT_EQ(w->left, c.want_left) << c.left;
        EXPECT_EQ(w->top, c.want_top) << c.top;
        EXPECT_NE(row(c.want_top + 1).find("inside"), std::string::npos) << c.left;
        close_window(w);
        EXPECT_EQ(row(0).substr(0, 5), "under") << c.left; // what it covered, back in place
    }
}

TEST_F(Window, printing_more_lines_than_rows_scrolls_the_inside) {
    PopupWindow *w = create_window(0, 0, 12, 20);
    show_window(w);
    for (int i = 1; i <= 12; ++i)
        window_printf(w, "\nitem %d", i);
    // Each item starts with a newline, so the first row stays blank until scrolling pushes it out.
    // Of 12 items the 10 inside rows keep items 3 to 12, with the cursor on the last row, 9.
    EXPECT_EQ(w->cursor_row, 9);
    for (int line = 1; line <= 10; ++line)
        EXPECT_EQ(cells_text(1, line, 7),
                  "item " + std::to_string(line + 2) + (line + 2 < 10 ? " " : ""));
    EXPECT_EQ(row(11), "↓──────────────────┘");
    close_window(w);
}

TEST_F(Window, printf_writes_percent_signs_and_keeps_to_its_buffer) {
    // The window must be wider than the formatted text can get, so that the buffer and not the
    // right edge does the cutting. "50% " and 150 x make 154 characters; 103 are written, well
    // short of the 130 inside columns.
    ui_test::start_screen(132, 25);
    PopupWindow *w = create_window(0, 0, 3, 132);
    show_window(w);
    std::string longer(150, 'x');
    window_printf(w, "%d%% %s", 50, longer.c_str());
    EXPECT_EQ(cells_text(1, 1, 5), "50% x");
    EXPECT_EQ(w->cursor_col, 103);
    close_window(w);
}

TEST_F(Window, scrolls_down_and_up_blanking_the_freed_row) {
    PopupWindow *w = create_window(0, 0, 5, 6);
    w->text_attr = 0x1F;
    show_window(w);
    window_printf(w, "a\nb\nc");
    // The three inside rows go from a, b, c to blank, a, b. The line pushed off is lost, so the
    // two scrolls up leave b and two blanks.
    scroll_window(w, ScrollDirection::down);
    EXPECT_EQ(cells_text(1, 1, 1) + cells_text(1, 2, 1) + cells_text(1, 3, 1), " ab");
    EXPECT_EQ(screen_cell(1, 1).attr, 0x1F);
    scroll_window(w, ScrollDirection::up);
    scroll_window(w, ScrollDirection::up);
    EXPECT_EQ(cells_text(1, 1, 1) + cells_text(1, 2, 1) + cells_text(1, 3, 1), "b  ");
    close_window(w);
}

TEST_F(Window, highlight_changes_attributes_of_the_selected_line_only) {
    PopupWindow *w = create_window(2, 2, 5, 8);
    show_window(w);
    window_printf(w, "one\ntwo");
    w->selected_line = 2;
    highlight_line(w, 0x70);
    EXPECT_EQ(screen_cell(3, 4).attr, 0x70);
    EXPECT_EQ(screen_cell(8, 4).attr, 0x70);
    EXPECT_EQ(screen_cell(2, 4).attr, 15); // the frame keeps its colour
    EXPECT_EQ(screen_cell(3, 3).attr, 15);
    EXPECT_EQ(cells_text(3, 4, 3), "two");
    close_window(w);
}

TEST_F(Window, gotoxy_ignores_positions_outside_and_moves_the_cursor) {
    PopupWindow *w = create_window(10, 5, 5, 10);
    show_window(w);
    // Inside positions count from 0 past the frame: column 10 + 1 + 3 = 14, row 5 + 1 + 2 = 8.
    window_gotoxy(w, 3, 2);
    int col = 0, r = 0;
    get_cursor(col, r);
    EXPECT_EQ(col, 14);
    EXPECT_EQ(r, 8);
    // Width 10 leaves inside columns 0 to 7, so column 9 is refused and the cursor stays at 3
    // instead of being clamped.
    window_gotoxy(w, 9, 0);
    EXPECT_EQ(w->cursor_col, 3);
    close_window(w);
}

} // namespace
