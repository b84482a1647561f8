// get_key with help and Scroll Lock, the clock, the bell, and the waits with their
// click answers.
#include "headless_screen.h"
#include "ui/help.h"

using namespace ui;
namespace hl = platform::headless;

namespace {

class Keys : public ui_test::HeadlessScreen {};

int help_runs = 0;
int key_inside_help = 0;

// A help function that, like the real one, shows a window until a key is waiting and
// leaves that key for the caller.
void fake_help() {
    ++help_runs;
    PopupWindow *w = create_window(0, 0, 3, 10);
    show_window(w);
    while (!key_waiting())
        wait_input_and_dismiss();
    close_window(w);
}

void help_reading_keys() {
    ++help_runs;
    key_inside_help = get_key(); // the hot key is not swallowed while help runs
}

TEST_F(Keys, the_help_key_runs_help_and_the_key_closing_it_comes_through) {
    help_runs = 0;
    help_hook() = HelpHook{key_f1, fake_help, false};
    hl::push_keys({key_f1, 'y'});
    EXPECT_EQ(get_key(), 'y');
    EXPECT_EQ(help_runs, 1);
    // F1 used to close help opens it again.
    hl::push_keys({key_f1, key_f1, 'n'});
    EXPECT_EQ(get_key(), 'n');
    EXPECT_EQ(help_runs, 3);
}

TEST_F(Keys, help_is_never_entered_twice) {
    help_runs = 0;
    help_hook() = HelpHook{key_f1, help_reading_keys, false};
    hl::push_keys({key_f1, key_f1, 'z'});
    EXPECT_EQ(get_key(), 'z');
    EXPECT_EQ(help_runs, 1);
    EXPECT_EQ(key_inside_help, key_f1);
}

TEST_F(Keys, without_a_help_function_the_hot_key_is_an_ordinary_key) {
    help_hook() = HelpHook{0, fake_help, false};
    hl::push_key(key_f1);
    EXPECT_EQ(get_key(), key_f1);
    help_hook() = HelpHook{key_f1, nullptr, false};
    hl::push_key(key_f1);
    EXPECT_EQ(get_key(), key_f1);
}

TEST_F(Keys, without_a_help_file_f1_does_nothing_visible) {
    help_state() = HelpState{}; // as at start-up
    load_help(std::nullopt);
    hl::push_keys({key_f1, 'k'});
    EXPECT_EQ(get_key(), 'k');
    help_state() = HelpState{};
}

TEST_F(Keys, the_scroll_lock_key_switches_the_state_and_is_kept) {
    hl::push_keys({scroll_lock_key, 'a', scroll_lock_key, 'b'});
    EXPECT_EQ(get_key(), 'a');
    EXPECT_TRUE(scroll_lock_on());
    EXPECT_EQ(get_key(), 'b');
    EXPECT_FALSE(scroll_lock_on());
}

TEST_F(Keys, get_key_reads_past_mouse_presses) {
    hl::push_press(0, 3, 3);
    hl::push_key('k');
    EXPECT_EQ(get_key(), 'k');
}

// Keys and presses come from separate devices: a click nobody reads must not hide a
// key typed after it from a loop that polls for keys while it works.
TEST_F(Keys, a_press_left_unread_does_not_hide_a_waiting_key) {
    hl::push_press(0, 3, 3);
    EXPECT_FALSE(key_waiting());
    hl::push_press(1, 4, 4);
    hl::push_key(' ');
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(get_key(), ' ');
    EXPECT_FALSE(key_waiting());
}

TEST_F(Keys, the_clock_shows_each_new_second_while_waiting) {
    ui_test::fake_time() = platform::LocalTime{2026, 1, 2, 9, 5, 7};
    update_clock();
    screen_refresh();
    EXPECT_EQ(hl::row_text(24).substr(70, 8), "09:05:07");
    EXPECT_EQ(hl::attr_at(70, 24), 0x70);
    EXPECT_EQ(screen().text_attribute, 0x07);
    // Work does not move it; a wait does.
    ui_test::fake_time().second = 8;
    put_string_at(1, 1, "busy");
    screen_refresh();
    EXPECT_EQ(hl::row_text(24).substr(70, 8), "09:05:07");
    hl::set_idle_hook([] {
        if (hl::row_text(24).substr(70, 8) == "09:05:08")
            hl::push_key('q');
    });
    EXPECT_EQ(get_key(), 'q');
    hl::set_idle_hook(nullptr);
}

// A screen's own idle hook gets its state back on each round of the wait, runs beside
// the plain one, and ends when cleared.
TEST_F(Keys, the_idle_hook_gets_its_context_while_waiting) {
    struct Waiting {
        int rounds = 0;
    } w;
    set_idle_hook(
        [](void *context) {
            auto &state = *static_cast<Waiting *>(context);
            if (++state.rounds == 3)
                hl::push_key('k');
        },
        &w);
    EXPECT_EQ(get_key(), 'k');
    EXPECT_EQ(w.rounds, 3);
    set_idle_hook(nullptr, nullptr);
    hl::set_idle_hook([] { hl::push_key('x'); }); // a wait with a round, the key after it
    EXPECT_EQ(get_key(), 'x');
    hl::set_idle_hook(nullptr);
    EXPECT_EQ(w.rounds, 3);
}

// A window down to the bottom row (the mini editor's frame with its line and column, a
// form at 24 rows) keeps its cells; one above it leaves the clock its place.
TEST_F(Keys, the_clock_keeps_off_a_window_that_reaches_its_place) {
    ui_test::fake_time() = platform::LocalTime{2026, 1, 2, 9, 5, 7};
    struct Case {
        int top, height;
        bool clock_shown;
    };
    for (const Case &c : {Case{20, 5, false}, Case{5, 5, true}}) {
        reset_clock();
        OwnedWindow w = open_window(0, c.top, c.height, 80);
        ASSERT_NE(w.get(), nullptr);
        show_window(w.get());
        update_clock();
        screen_refresh();
        EXPECT_EQ(hl::row_text(24).substr(70, 8) == "09:05:07", c.clock_shown) << c.top;
        w.reset();
        screen_refresh();
    }
}

TEST_F(Keys, beeps_only_when_not_quiet) {
    beep();
    EXPECT_EQ(hl::bells(), 0);
    set_quiet(false);
    beep();
    EXPECT_EQ(hl::bells(), 1);
}

TEST_F(Keys, wait_key_and_dismiss_takes_a_key_or_a_press) {
    show_note(" Done ");
    hl::push_keys({'x', 'y'});
    wait_key_and_dismiss();
    EXPECT_EQ(pending_popup(), nullptr);
    EXPECT_EQ(get_key(), 'y');

    show_note(" Done ");
    hl::push_press(2, 0, 0);
    hl::push_key('z');
    wait_key_and_dismiss();
    EXPECT_EQ(pending_popup(), nullptr);
    EXPECT_EQ(get_key(), 'z');
}

TEST_F(Keys, wait_input_and_dismiss_leaves_the_key_waiting) {
    show_error(" Bad ");
    hl::push_key('m');
    wait_input_and_dismiss();
    EXPECT_EQ(pending_popup(), nullptr);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(get_key(), 'm');
}

TEST_F(Keys, prompt_clicks_answer_by_corner_letter_or_button) {
    // The note " [S]ave or [A]bort " sits at column 59, row 21: 21 columns wide.
    struct Case {
        int button, column, row, want;
    };
    const Case cases[] = {
        {0, 59, 21, key_escape}, {0, 79, 21, key_page_up}, {0, 59, 23, key_page_down},
        {0, 79, 23, key_enter},  {0, 62, 22, 'S'},         {0, 72, 22, 'A'},
        {1, 65, 22, key_escape}, {2, 65, 22, key_enter},
    };
    for (const auto &c : cases) {
        show_note(" [S]ave or [A]bort ");
        hl::push_press(c.button, c.column, c.row);
        EXPECT_EQ(wait_prompt_key(pending_popup()), c.want) << c.column << "," << c.row;
        close_pending_popup();
    }
}

TEST_F(Keys, a_prompt_click_on_a_blank_does_nothing) {
    show_note(" [S]ave or [A]bort ");
    PopupWindow *w = pending_popup();
    EXPECT_EQ(screen_cell(w->left, w->top).ch, 0xC9);
    hl::push_press(0, 60, 22); // the blank before "[S]"
    hl::push_key('a');
    EXPECT_EQ(wait_prompt_key(w), 'a');
    // The close box is drawn over the corner while a mouse is present.
    EXPECT_EQ(screen_cell(w->left, w->top).ch, 0xFE);
}

TEST_F(Keys, the_tracking_mark_inverts_the_cell_under_the_pointer) {
    put_string_at(1, 1, "ab");
    screen().text_attribute = 0x1E;
    put_string_at(3, 1, "c");
    track_pointer(2, 0);
    EXPECT_EQ(screen_cell(2, 0).attr, 0x1E ^ 0x77);
    track_pointer(0, 0);
    EXPECT_EQ(screen_cell(2, 0).attr, 0x1E);
    EXPECT_EQ(screen_cell(0, 0).attr, 0x07 ^ 0x77);
    hide_pointer();
    EXPECT_EQ(screen_cell(0, 0).attr, 0x07);
    // A cell of message text holding a character code page 437 lacks comes back too.
    screen_set_cell(5, 0, Cell{'?', 0x07, U'Ж'});
    track_pointer(5, 0);
    track_pointer(6, 0);
    EXPECT_TRUE(screen_cell(5, 0) == (Cell{'?', 0x07, U'Ж'}));
    hide_pointer();
}

std::uint8_t corner_attr_seen = 0;

TEST_F(Keys, a_prompt_marks_the_pointer_cell_once_the_terminal_reports_it) {
    show_note(" [S]ave "); // 10 columns at column 65, row 21
    corner_attr_seen = 0;
    hl::set_idle_hook([] {
        static bool moved = false;
        if (!moved) {
            corner_attr_seen = hl::attr_at(65, 21);
            moved = true;
            hl::push_move(68, 22);
        } else if (hl::attr_at(68, 22) == (0x30 ^ 0x77)) {
            hl::push_key('k');
        }
    });
    EXPECT_EQ(wait_prompt_key(pending_popup()), 'k');
    hl::set_idle_hook(nullptr);
    // Before the pointer was reported nothing was marked, not even where it is held to.
    EXPECT_EQ(corner_attr_seen, 0x30);
    // The mark goes when the prompt ends.
    EXPECT_EQ(screen_cell(68, 22).attr, 0x30);
}

TEST_F(Keys, without_a_mouse_presses_are_ignored) {
    set_mouse_present(false);
    show_note(" [S]ave ");
    hl::push_press(0, 68, 22);
    hl::push_key('k');
    EXPECT_EQ(wait_prompt_key(pending_popup()), 'k');
}

TEST_F(Keys, nothing_blocks_in_non_terminal_mode) {
    ui::screen_open(hl::start_batch());
    show_note(" x ");
    wait_key_and_dismiss();
    wait_input_and_dismiss();
    EXPECT_EQ(get_key(), key_escape);
    EXPECT_EQ(wait_prompt_key(nullptr), key_escape);
}

int breaks = 0;

TEST_F(Keys, ctrl_break_runs_the_break_handler) {
    breaks = 0;
    set_break_handler([] { ++breaks; });
    hl::push_break();
    hl::push_key('r');
    EXPECT_EQ(get_key(), 'r');
    EXPECT_EQ(breaks, 1);
}

} // namespace
