// The virtual screen's plain writing and the renderer that sends only changed cells.
#include "headless_screen.h"

using namespace ui;
using ui_test::row;
namespace hl = platform::headless;

namespace {

class ScreenTest : public ui_test::HeadlessScreen {};

TEST_F(ScreenTest, a_refresh_sends_only_the_changed_cells) {
    screen().text_attribute = 0x1F;
    clear_screen();
    screen_refresh();
    long after_first = hl::cells_sent();
    EXPECT_EQ(after_first, 80 * 25);
    put_string_at(10, 5, "abc");
    put_char_at(1, 1, ' '); // the same cell again: no change
    screen_refresh();
    EXPECT_EQ(hl::cells_sent() - after_first, 3);
    EXPECT_EQ(hl::row_text(4).substr(9, 3), "abc");
    EXPECT_EQ(hl::attr_at(9, 4), 0x1F);
    screen_refresh();
    EXPECT_EQ(hl::cells_sent() - after_first, 3);
    screen_invalidate();
    screen_refresh();
    EXPECT_EQ(hl::cells_sent() - after_first, 3 + 80 * 25);
}

std::uint64_t fake_ms = 0;

TEST_F(ScreenTest, drawing_shows_while_the_program_works_without_waiting) {
    platform::clock().milliseconds = [] { return fake_ms; };
    fake_ms = 1000;
    screen_refresh();
    put_string_at(1, 1, "first");
    EXPECT_EQ(hl::row_text(0).substr(0, 5), "     "); // just drawn: not yet
    fake_ms += 60;
    put_string_at(1, 2, "second");
    EXPECT_EQ(hl::row_text(0).substr(0, 5), "first");
    EXPECT_EQ(hl::row_text(1).substr(0, 6), "second");
    show_note(" Working ");
    EXPECT_EQ(hl::row_bytes(22).substr(67, 7), "Working"); // a pop-up at once
}

TEST_F(ScreenTest, a_resized_terminal_gets_everything_again) {
    screen_refresh();
    long before = hl::cells_sent();
    hl::push_resize(60, 20);
    hl::push_key('x');
    // The screen keeps its size; the smaller terminal gets its every cell (the note), and
    // the key waits for a terminal it fits.
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(screen().width, 80);
    EXPECT_EQ(hl::cells_sent() - before, 60 * 20);
    EXPECT_NE(hl::row_text(0).find("The terminal is 60x20"), std::string::npos);
    hl::push_resize(80, 25);
    before = hl::cells_sent();
    EXPECT_EQ(get_key(), 'x');
    screen_refresh();
    EXPECT_EQ(hl::cells_sent() - before, 80 * 25);
}

TEST_F(ScreenTest, the_cursor_follows_and_hides_off_screen) {
    set_cursor(5, 6);
    screen_refresh();
    EXPECT_EQ(hl::cursor_column(), 5);
    EXPECT_EQ(hl::cursor_row(), 6);
    EXPECT_EQ(hl::cursor_visibility(), 1);
    set_cursor(0, 25);
    screen_refresh();
    EXPECT_EQ(hl::cursor_visibility(), 0);
    set_cursor(0, 0);
    set_cursor_shape(0x20, 0);
    screen_refresh();
    EXPECT_EQ(hl::cursor_visibility(), 0);
    set_cursor_shape(0, 7);
    screen_refresh();
    EXPECT_EQ(hl::cursor_visibility(), 2);
}

TEST_F(ScreenTest, put_string_runs_on_into_the_next_row_and_stops_at_the_end) {
    EXPECT_EQ(put_string_at(78, 1, "abcd"), 4);
    EXPECT_EQ(row(0).substr(77), "abc");
    EXPECT_EQ(row(1), "d");
    EXPECT_EQ(put_string_at(79, 25, "xyz"), 3);
    EXPECT_EQ(row(24).substr(78), "xy");
}

TEST_F(ScreenTest, rectangles_clear_and_scroll_within_their_bounds) {
    for (int r = 1; r <= 4; ++r)
        put_string_at(1, r, std::string(6, static_cast<char>('0' + r)));
    scroll_rect_up(2, 1, 4, 3);
    EXPECT_EQ(row(0), "122211");
    EXPECT_EQ(row(1), "233322");
    EXPECT_EQ(row(2), "3   33");
    scroll_rect_down(2, 1, 4, 3);
    EXPECT_EQ(row(0), "1   11");
    EXPECT_EQ(row(1), "222222");
    EXPECT_EQ(row(2), "333333");
    clear_rect(1, 4, 2, 4);
    EXPECT_EQ(row(3), "  4444");
    EXPECT_EQ(read_char_at(2, 3), '4');
}

TEST_F(ScreenTest, resizing_keeps_what_still_fits) {
    console_write("Loading help...\n\x1b[10;70Hfar right");
    screen_resize(75, 50);
    EXPECT_EQ(screen().width, 75);
    EXPECT_EQ(row(0), "Loading help...");
    EXPECT_EQ(row(9), std::string(69, ' ') + "far ri");
    EXPECT_EQ(row(49), "");
    int c = 0, r = 0;
    get_cursor(c, r);
    EXPECT_EQ(c, 74);
    EXPECT_EQ(r, 9);
}

TEST_F(ScreenTest, save_and_restore_bring_back_cells_and_cursor) {
    put_string_at(1, 1, "keep me");
    set_cursor(3, 4);
    SavedScreen saved;
    ASSERT_TRUE(screen_save(saved));
    clear_screen();
    set_cursor(0, 0);
    screen_restore(saved);
    EXPECT_EQ(row(0), "keep me");
    int c = 0, r = 0;
    get_cursor(c, r);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r, 4);
}

TEST_F(ScreenTest, a_terminal_smaller_than_the_screen_shows_only_a_note_until_it_grows) {
    ui_test::start_screen(60, 20);
    screen_resize(80, 24);
    put_string_at(10, 5, "abc");
    screen_refresh();
    EXPECT_NE(hl::row_text(0).find("The terminal is 60x20; make it at least 80x24"),
              std::string::npos);
    EXPECT_EQ(hl::row_text(4).find("abc"), std::string::npos);
    hl::push_resize(80, 24);
    hl::push_key('x');
    EXPECT_EQ(get_key(), 'x');
    screen_refresh();
    EXPECT_EQ(hl::row_text(4).substr(9, 3), "abc");
    EXPECT_EQ(hl::row_text(0).find("The terminal is"), std::string::npos);
}

// Keys typed while the note shows are not acted on unseen: they wait, and the first one is
// given out only once the terminal has grown to fit.
TEST_F(ScreenTest, keys_wait_while_the_terminal_is_too_small) {
    ui_test::start_screen(60, 20);
    screen_resize(80, 24);
    hl::push_key(key_escape);
    EXPECT_TRUE(screen_too_small());
    EXPECT_FALSE(key_waiting());
    hl::push_resize(70, 24); // larger, still too narrow
    hl::push_resize(80, 24);
    EXPECT_EQ(get_key(), key_escape);
    EXPECT_EQ(hl::pending_input(), 0u); // both resizes were read before the key
    EXPECT_FALSE(screen_too_small());
    EXPECT_EQ(hl::row_text(0).find("The terminal is"), std::string::npos);
}

} // namespace
