// The virtual screen's plain writing and the renderer that sends only changed cells.
#include "headless_screen.h"

using namespace ui;
using ui_test::row;
namespace hl = platform::headless;

namespace {

// Draws into the virtual screen and compares it with what the headless terminal received. Drawing
// changes only the virtual cells; a refresh, a wait for a key, a pop-up or enough elapsed time
// carries them to the terminal, and cells_sent() counts the traffic. The put, clear and scroll
// calls count columns and rows from 1, while cursor positions, row() and the terminal's own
// readings count from 0.
class ScreenTest : public ui_test::HeadlessScreen {};

TEST_F(ScreenTest, a_refresh_sends_only_the_changed_cells) {
    screen().text_attribute = 0x1F;
    clear_screen();
    screen_refresh();
    long after_first = hl::cells_sent();
    EXPECT_EQ(after_first, 80 * 25);
    put_string_at(10, 5, "abc");
    // The cell already holds a blank in attribute 0x1F, so writing it again must not add to the 3
    // cells of "abc".
    put_char_at(1, 1, ' '); // the same cell again: no change
    screen_refresh();
    EXPECT_EQ(hl::cells_sent() - after_first, 3);
    EXPECT_EQ(hl::row_text(4).substr(9, 3), "abc");
    EXPECT_EQ(hl::attr_at(9, 4), 0x1F);
    screen_refresh();
    EXPECT_EQ(hl::cells_sent() - after_first, 3);
    // Invalidating forgets what the terminal is known to show, so the next refresh sends all 2000
    // cells though none changed.
    screen_invalidate();
    screen_refresh();
    EXPECT_EQ(hl::cells_sent() - after_first, 3 + 80 * 25);
}

// At namespace scope because the clock's replacement is a lambda without captures.
std::uint64_t fake_ms = 0;

TEST_F(ScreenTest, drawing_shows_while_the_program_works_without_waiting) {
    platform::clock().milliseconds = [] { return fake_ms; };
    fake_ms = 1000;
    screen_refresh();
    put_string_at(1, 1, "first");
    EXPECT_EQ(hl::row_text(0).substr(0, 5), "     "); // just drawn: not yet
    // No refresh is called here: the second write finds 60 ms gone since the last one and sends
    // both lines.
    fake_ms += 60;
    put_string_at(1, 2, "second");
    EXPECT_EQ(hl::row_text(0).substr(0, 5), "first");
    EXPECT_EQ(hl::row_text(1).substr(0, 6), "second");
    show_note(" Working ");
    // The clock has not moved since, so only the pop-up itself can have caused this output. The
    // frame is at column 65 and the padding blank at 66, which puts the word at 67.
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
    // Row 25 is one below the last row, 24, which hides the cursor without any change of shape.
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
    // Columns 79 and 80 take "xy" and "z" falls off the end of the screen, yet the result still
    // counts all 3 characters.
    EXPECT_EQ(put_string_at(79, 25, "xyz"), 3);
    EXPECT_EQ(row(24).substr(78), "xy");
}

TEST_F(ScreenTest, rectangles_clear_and_scroll_within_their_bounds) {
    for (int r = 1; r <= 4; ++r)
        put_string_at(1, r, std::string(6, static_cast<char>('0' + r)));
    // The arguments are left, top, right, bottom, all inclusive: only columns 2 to 4 of rows 1 to
    // 3 move, and the freed row is blanked.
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
    // The text starts at index 69, so a width of 75 keeps 75 - 69 = 6 characters. The cursor stood
    // at 78 after the text and is pulled back to the last column, 74.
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
    // The text drawn while the terminal was too small is kept in the virtual screen, so it appears
    // after the resize without being drawn again.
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

// A screen that follows the terminal takes its size down to the floor it was given (and
// 80x25 at most); below it, and without following, the size stays and the note shows.
TEST_F(ScreenTest, a_following_screen_takes_the_terminals_size_down_to_its_floor) {
    struct Case {
        bool follows;
        int started_w, started_h; // the floor asked for
        int to_w, to_h;           // the terminal's new size
        int want_w, want_h;       // the screen's size after it
    };
    const Case cases[] = {
        {true, 80, 25, 100, 34, 100, 34}, // grown
        {true, 80, 25, 80, 25, 80, 25},   // the same size
        {true, 80, 25, 90, 24, 80, 25},   // one side below the floor: kept, note shows
        {true, 120, 50, 80, 25, 80, 25},  // started large: the floor is 80x25
        {true, 60, 20, 70, 22, 70, 22},   // started small: its own size is the floor
        {false, 80, 25, 100, 34, 80, 25}, // a configured size stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.follows << " " << c.to_w << "x" << c.to_h);
        ui_test::start_screen(80, 25);
        if (c.follows)
            screen_follow_terminal(c.started_w, c.started_h);
        const unsigned serial = screen_size_serial();
        hl::push_resize(c.to_w, c.to_h);
        hl::push_key('x');
        (void)key_waiting(); // takes the resize
        if (!screen_too_small()) {
            EXPECT_EQ(get_key(), 'x'); // outside a ResizeKeyScope the key comes as ever
        }
        EXPECT_EQ(screen().width, c.want_w);
        EXPECT_EQ(screen().height, c.want_h);
        EXPECT_EQ(screen_size_serial() != serial, c.want_w != 80 || c.want_h != 25);
        EXPECT_EQ(screen_too_small(), c.to_w < c.want_w || c.to_h < c.want_h);
    }
}

// Inside a ResizeKeyScope the wait ends on a size change; a scope laid out for the current
// size, or the help run from it, waits for the key itself.
TEST_F(ScreenTest, a_resize_scope_hands_back_key_resized_once_the_size_changed) {
    ui_test::start_screen(80, 25);
    screen_follow_terminal(80, 25);
    const unsigned before = screen_size_serial();
    hl::push_resize(100, 34);
    hl::push_key('x');
    {
        const ResizeKeyScope scope(before);
        EXPECT_EQ(get_key(), key_resized);
    }
    {
        const ResizeKeyScope scope(screen_size_serial()); // laid out again
        EXPECT_EQ(get_key(), 'x');
    }
    hl::push_resize(90, 30);
    {
        const ResizeKeyScope scope(screen_size_serial());
        EXPECT_EQ(wait_key_or_press().key, key_resized);
    }
    hl::push_key('y');
    EXPECT_EQ(get_key(), 'y'); // no scope: nothing but keys
}

} // namespace
