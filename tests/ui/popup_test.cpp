// The one-line pop-ups: where they go, their colours, and what they leave behind.
#include "headless_screen.h"

using namespace ui;
using ui_test::row;

namespace {

// Raises error, note and titled pop-ups on a headless screen and checks the window that results.
// The show functions return nothing the tests use, so they reach the window through
// pending_popup(), which stays set until the window is closed or another pop-up replaces it. On a
// terminal a pop-up is a three-row window over saved cells. In batch mode no window is made and
// the text goes to an output stream instead.
class Popup : public ui_test::HeadlessScreen {};

TEST_F(Popup, geometry_and_colours_follow_the_kind) {
    struct Case {
        int kind; // 0 error, 1 note, 2 titled
        std::string title, text;
        int left, top, width;
        std::uint8_t attr, title_attr;
    };
    // Width is the longer of title and text plus 2 for the frame, and a wide box slides left to
    // end at column 80. The 21-character error gives 23 and stays at column 50, while 40
    // characters give 42 and start at 80 - 42 = 38. With an empty text the built-in title sets the
    // width.
    const Case cases[] = {
        {0, "", " Can't open datafile ", 50, 22, 23, 0x4E, 0xCE},
        {0, "", std::string(40, 'e'), 38, 22, 42, 0x4E, 0xCE},
        {0, "", "", 50, 22, 10, 0x4E, 0xCE},
        {1, "", "", 65, 21, 9, 0x30, 0x38},
        {1, "", " Saved ", 65, 21, 9, 0x30, 0x38},
        {1, "", " Scanning area 12 ", 60, 21, 20, 0x30, 0x38},
        {2, " Long title here ", " x ", 61, 21, 19, 0x20, 0x28},
        {2, " T ", " text ", 65, 21, 8, 0x20, 0x28},
    };
    for (const auto &c : cases) {
        if (c.kind == 0)
            show_error(c.text);
        else if (c.kind == 1)
            show_note(c.text);
        else
            show_titled(c.title, c.text);
        PopupWindow *w = pending_popup();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->left, c.left) << c.text;
        EXPECT_EQ(w->top, c.top) << c.text;
        EXPECT_EQ(w->width, c.width) << c.text;
        EXPECT_EQ(w->height, 3);
        EXPECT_EQ(w->frame_style, 5);
        EXPECT_EQ(screen_cell(w->left + 1, w->top + 1).attr, c.attr);
        EXPECT_EQ(screen_cell(w->left, w->top).attr, c.attr);
        EXPECT_EQ(screen_cell(w->left, w->top).ch, 0xC9);
        close_pending_popup();
    }
}

TEST_F(Popup, error_shows_its_title_blinking_and_the_text_literally) {
    show_error(" 100% done ");
    EXPECT_EQ(row(22), std::string(50, ' ') + "╔═ ERROR! ══╗");
    EXPECT_EQ(row(23), std::string(50, ' ') + "║ 100% done ║");
    // The text leaves 11 columns inside and the title takes 8, so it starts (11 - 8) / 2 = 1
    // column in, at 52. 0xCE is the frame's 0x4E plus the blink bit 0x80.
    EXPECT_EQ(screen_cell(52, 22).attr, 0xCE);
    EXPECT_EQ(screen_cell(51, 22).attr, 0x4E);
}

TEST_F(Popup, a_second_note_replaces_the_first_and_restores_the_screen) {
    // A different letter in every row, so a restore that lands on the wrong row shows up.
    for (int r = 0; r < 25; ++r)
        put_string_at(1, r + 1, std::string(80, static_cast<char>('a' + r % 26)));
    std::string before =
        ui::screen_row_text(21) + ui::screen_row_text(22) + ui::screen_row_text(23);
    show_note(" first note, rather long ");
    show_note(" 2nd ");
    EXPECT_EQ(top_window(), pending_popup());
    // Nothing lies below, so the first note was closed, not buried. Its wider box must also have
    // given back its cells, or the comparison with `before` would fail.
    EXPECT_EQ(top_window()->below, nullptr);
    close_pending_popup();
    EXPECT_EQ(ui::screen_row_text(21) + ui::screen_row_text(22) + ui::screen_row_text(23), before);
    EXPECT_EQ(pending_popup(), nullptr);
}

TEST_F(Popup, closing_the_pending_window_directly_forgets_it) {
    show_note(" x ");
    close_window(pending_popup());
    EXPECT_EQ(pending_popup(), nullptr);
    close_pending_popup(); // nothing left to close
    EXPECT_EQ(top_window(), nullptr);
}

TEST_F(Popup, keeps_default_colours_on_monochrome) {
    ui_test::start_screen(80, 25, false);
    show_error(" Oops ");
    PopupWindow *w = pending_popup();
    EXPECT_EQ(w->text_attr, 15);
    EXPECT_EQ(w->title_attr, 15);
    EXPECT_EQ(w->highlight_attr, 0x70);
}

TEST_F(Popup, is_a_plain_line_in_non_terminal_mode) {
    ui::screen_open(platform::headless::start_batch());
    show_error(" Can't open datafile ");
    show_note(" Saved ");
    show_titled(" Hmm: ", " text ");
    EXPECT_EQ(pending_popup(), nullptr);
    // Errors go to the error stream, the other kinds to standard output. The padding blanks meant
    // for the frame are reduced to a single blank between title and text.
    EXPECT_EQ(platform::headless::plain_output(platform::OutputStream::err),
              "ERROR! Can't open datafile\n");
    EXPECT_EQ(platform::headless::plain_output(platform::OutputStream::out),
              "NOTE: Saved\nHmm: text\n");
}

} // namespace
