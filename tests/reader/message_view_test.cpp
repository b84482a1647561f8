// The viewer on the headless screen: paging numbers, toggles, deleting, the associated
// file, urgent notices, the quick skip and the mouse map.
#include "reader/message_view.h"

#include "msgbase/compression.h"
#include "reader_fixture.h"

#include "support/stored_message.h"
#include <gtest/gtest.h>

using namespace reader;
using namespace reader_test;
using namespace ui; // key codes

namespace {

std::string numbered_lines(int n) {
    std::string t;
    for (int i = 1; i <= n; ++i)
        t += "line " + std::to_string(i) + "\r";
    return t;
}

// Strips blanks at the end of a row but keeps those in front, which the MCI tests rely on when
// they expect " Demo is here".
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// One area holding one message, selected: where most viewer tests start.
struct OneMessage : Fixture {
    // The area is added before its message, and the message before it is selected; all three use
    // number 1.
    OneMessage(const char *area_name, std::uint16_t area_attr, const std::string &text) {
        add_area(1, area_name, area_attr);
        add_message(1, text);
        select(1);
    }
};

// What a viewer run leaves behind: the key it returned and the highest message number it recorded,
// 0 if it recorded none.
struct Viewed {
    int key = 0;
    std::uint16_t highest = 0;
};

// Scripts the keys first, then runs the viewer outside personal mode. Each call starts the
// recorded screens afresh: screens[i] is what stood there when key i of this call was asked for,
// so screens[0] is the state before the first key.
Viewed view(Fixture &f, std::initializer_list<int> k) {
    keys(k);
    Viewed v;
    v.key = view_message(f.s, v.highest, false);
    return v;
}

} // namespace

TEST(ViewMessage, pages_with_a_full_last_page) {
    OneMessage f("Local", msgbase::area_public, numbered_lines(30));
    const Viewed v = view(f, {key_page_down, key_page_down});
    const auto &screens = script().screens;
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[0].find("line 1\n"), std::string::npos);
    EXPECT_NE(screens[0].find("line 19\n"), std::string::npos);
    EXPECT_EQ(screens[0].find("line 20"), std::string::npos);
    EXPECT_NE(screens[0].find(" TOP 19"), std::string::npos);
    EXPECT_EQ(trimmed(row_bytes(6)), "line 12");
    EXPECT_EQ(trimmed(row_bytes(24)), "line 30");
    // Only six characters are compared, so " END 30" is cut to " END 3". Rows given to row_bytes
    // count from 1.
    EXPECT_EQ(row_bytes(3).substr(69, 6), " END 3");
    EXPECT_EQ(v.key, ui::key_ctrl_page_down);
    EXPECT_EQ(v.highest, 1);
}

// Two steps forward by different keys, then three different ways back. The sixth screen is already
// the first page, so the last '-' leaves the message as Ctrl-PageUp.
TEST(ViewMessage, page_up_steps_back_and_leaves_on_the_first_page) {
    OneMessage f("Local", msgbase::area_public, numbered_lines(100));
    const Viewed v = view(f, {'n', key_enter, key_page_up, 'p', '-', '-'});
    const auto &screens = script().screens;
    ASSERT_EQ(screens.size(), 6u);
    EXPECT_NE(screens[3].find("MORE 40"), std::string::npos); // from entry 21: lines 22..40
    EXPECT_NE(screens[3].find("\nline 22\n"), std::string::npos);
    EXPECT_NE(screens[5].find(" TOP 19"), std::string::npos);
    EXPECT_EQ(v.key, ui::key_ctrl_page_up);
}

TEST(ViewMessage, down_adds_a_line_and_does_nothing_on_the_last_page) {
    OneMessage f("Local", msgbase::area_public, numbered_lines(20));
    (void)view(f, {key_down, key_down, key_up, 'q'});
    const auto &screens = script().screens;
    EXPECT_EQ(trimmed(row_bytes(6)), "line 1");
    EXPECT_NE(screens[1].find("\nline 2\n"), std::string::npos);
    EXPECT_NE(screens[2].find("\nline 2\n"), std::string::npos); // the end: unchanged
    EXPECT_NE(screens[2].find(" END 20"), std::string::npos);
}

TEST(ViewMessage, hides_control_lines_until_ctrl_t) {
    OneMessage f("Echo", msgbase::area_echo,
                 "Hello\r\x01MSGID: 2:250/1 1234\rWorld\r--- x\r * Origin: here (2:250/1)\r"
                 "SEEN-BY: 250/1 2\r\x01PATH: 250/1\r");
    (void)view(f, {ctrl_key('T'), key_escape});
    // Recorded before Ctrl-T is handled, so this is the view with control lines hidden.
    const std::string hidden = script().screens[0];
    EXPECT_EQ(hidden.find("MSGID"), std::string::npos);
    EXPECT_EQ(hidden.find("SEEN-BY"), std::string::npos);
    EXPECT_NE(hidden.find("\nWorld"), std::string::npos);
    // The viewer takes the MSGID value out of the text for the session, without the control
    // character and the tag.
    EXPECT_EQ(f.s.msgid, "2:250/1 1234");
    EXPECT_EQ(trimmed(row_bytes(7)), "\x01MSGID: 2:250/1 1234");
    // screen_cell takes column and row counted from 0, while row_bytes counts rows from 1: row 6
    // here is the MSGID line read as row 7 above.
    EXPECT_EQ(ui::screen_cell(0, 6).attr, 0x02); // kludge colour
    EXPECT_EQ(ui::screen_cell(0, 9).attr, 0x06); // origin colour
    EXPECT_EQ(trimmed(row_bytes(11)), "SEEN-BY: 250/1 2");
}

// Three runs: a kept message refuses deletion with a beep, an ordinary one is deleted while its
// file is spared, and the same key on a deleted message brings it back.
TEST(ViewMessage, keep_protects_from_delete_and_delete_asks_about_the_file) {
    Fixture f;
    f.add_area(1, "Files", msgbase::area_public);
    f.add_message(1, "kept", "All", msgbase::attr2_keep);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01A"
    // would be read as the single character 0x1A.
    f.add_message(1, "\x01"
                     "ASSOC: NEWS.TXT\rnews");
    const std::string files = f.dir + "files/";
    ASSERT_TRUE(platform::make_directory(files));
    ASSERT_TRUE(platform::write_whole_file(files + "NEWS.TXT", "x"));
    // The message names just the file; its directory comes from this list, which flsearch points
    // to.
    ASSERT_TRUE(platform::write_whole_file(f.dir + "FILES.BBS", files + " 0 Files\n"));
    f.s.flsearch = f.dir + "FILES.BBS";
    f.select(1, 1);
    // The bell counter runs on across tests, so the check is against its value before the key.
    const int bells = platform::headless::bells();
    (void)view(f, {ctrl_key('D'), key_escape});
    EXPECT_EQ(platform::headless::bells(), bells + 1);
    EXPECT_EQ(f.stored_header(1).attr2 & msgbase::attr2_deleted, 0);

    // Ctrl-D brings up the question, N answers it, the first Escape removes the note and the
    // second leaves the viewer.
    f.select(1, 2);
    (void)view(f, {ctrl_key('D'), 'N', key_escape, key_escape});
    EXPECT_NE(script().screens[1].find("Delete NEWS.TXT? (Y-n)"), std::string::npos);
    EXPECT_NE(script().screens[2].find("File remains"), std::string::npos);
    EXPECT_TRUE(platform::file_exists(files + "NEWS.TXT"));
    // The answer N concerns the file alone; the message is marked deleted all the same.
    EXPECT_NE(f.stored_header(2).attr2 & msgbase::attr2_deleted, 0);

    (void)view(f, {ctrl_key('D'), key_escape, key_escape});
    // Undeleting asks nothing about the file: the note is there right after the key.
    EXPECT_NE(script().screens[1].find("UnDeleted."), std::string::npos);
    EXPECT_EQ(f.stored_header(2).attr2 & msgbase::attr2_deleted, 0);
}

// Three messages cover the three outcomes: no file named, a file found and shown with its size
// (the five characters "12345" give 5 bytes), and a file named but not on disk.
TEST(ViewMessage, shows_the_associated_file_or_says_why_not) {
    Fixture f;
    f.add_area(1, "Files", msgbase::area_public);
    f.add_message(1, "no file here");
    f.add_message(1, "\x01"
                     "ASSOC: NEWS.TXT\rnews");
    f.add_message(1, "\x01"
                     "ASSOC: GONE.TXT\rgone");
    const std::string files = f.dir + "files/";
    ASSERT_TRUE(platform::make_directory(files));
    ASSERT_TRUE(platform::write_whole_file(files + "NEWS.TXT", "12345"));
    ASSERT_TRUE(platform::write_whole_file(f.dir + "FILES.BBS", files + " 0 Files\n"));
    f.s.flsearch = f.dir + "FILES.BBS";
    struct Case {
        std::uint16_t message;
        const char *note;
    };
    for (const Case c : {Case{1, "No Associated File"}, Case{2, "files/NEWS.TXT       5 bytes"},
                         Case{3, "Associated file not found"}}) {
        // After 'v' the first Escape removes the note and the second leaves the viewer, so the
        // note is on the second screen.
        f.select(1, c.message);
        (void)view(f, {'v', key_escape, key_escape});
        EXPECT_NE(script().screens[1].find(c.note), std::string::npos) << c.note;
    }
}

TEST(ViewMessage, toggles_show_their_state) {
    OneMessage f("Local", msgbase::area_public, "text");
    (void)view(f, {key_alt_d, 'x', key_alt_d, 'x', key_escape});
    // The note speaks of viewing deleted messages, so OFF goes with skip_deleted being true. Two
    // toggles, each followed by an 'x' for the note, end with it false again.
    EXPECT_NE(script().screens[1].find(" OFF "), std::string::npos);
    EXPECT_NE(script().screens[3].find(" ON "), std::string::npos);
    EXPECT_FALSE(f.skip_deleted);

    // Wrapping says ON only when a WRAP command exists; the key that removes the note
    // is the next command.
    (void)view(f, {ctrl_key('W'), ctrl_key('W'), 'x', ctrl_key('O'), ctrl_key('O'), key_escape});
    const auto &screens = script().screens;
    EXPECT_NE(screens[1].find("Toggled Wrapping"), std::string::npos);
    EXPECT_NE(screens[1].find(" OFF "), std::string::npos);
    EXPECT_NE(screens[4].find("Always using default origin line"), std::string::npos);
    EXPECT_NE(screens[5].find("Looking up origin lines in ORIGINS.BBS"), std::string::npos);
    // Both flags have been toggled twice and are back where they started. Had a note swallowed the
    // second Ctrl-W or Ctrl-O, that flag would be left turned.
    EXPECT_TRUE(f.wrap_on);
    EXPECT_FALSE(f.default_origin);
}

// The space removes the notice without leaving the message. Ctrl-T loads the text anew to change
// what is hidden, and that brings the notice up again.
TEST(ViewMessage, an_urgent_notice_shows_once_per_loading) {
    OneMessage f("Net", msgbase::area_net, "\x01URGENT  Call me now \rtext");
    (void)view(f, {' ', ctrl_key('T'), key_escape});
    const auto &screens = script().screens;
    EXPECT_NE(screens[0].find("URGENT!"), std::string::npos);
    EXPECT_NE(screens[0].find("Call me now"), std::string::npos);
    EXPECT_EQ(screens[1].find("Call me now"), std::string::npos);
    EXPECT_NE(screens[2].find("Call me now"), std::string::npos); // loaded again
}

TEST(ViewMessage, waiting_ctrl_page_down_skips_without_drawing) {
    OneMessage f("Local", msgbase::area_public, "not to be drawn");
    keys({});
    // Pushed as keys typed ahead, not scripted, because the skip looks at what is already waiting
    // when the viewer starts.
    platform::headless::push_keys({ui::key_ctrl_page_down, ui::key_ctrl_page_down});
    std::uint16_t highest = 0;
    EXPECT_EQ(view_message(f.s, highest, false), ui::key_ctrl_page_down);
    EXPECT_EQ(screen_text().find("not to be drawn"), std::string::npos);
    // A message skipped this way was not shown and so does not count towards the highest one read.
    EXPECT_EQ(highest, 0);
}

// Letters come back in upper case and reader commands unchanged. A key that means nothing beeps,
// and the viewer goes on waiting.
TEST(ViewMessage, returns_reader_keys_and_beeps_at_others) {
    OneMessage f("Local", msgbase::area_public, "text");
    const int bells = platform::headless::bells();
    EXPECT_EQ(view(f, {ui::key_insert, 'r'}).key, 'R');
    EXPECT_EQ(platform::headless::bells(), bells + 1);
    EXPECT_EQ(view(f, {ctrl_key('F')}).key, ctrl_key('F'));
    // Ctrl-F also notes the message it was pressed on, number 1 here, before it returns to the
    // reader.
    EXPECT_EQ(f.s.thread_anchor, 1);
    std::uint16_t highest = 0;
    keys({'>', key_escape});
    EXPECT_EQ(view_message(f.s, highest, true), key_escape); // no area change in personal mode
}

// A text without lines counts as being at its end from the start, so Page Down leaves at once and
// the message still counts as read.
TEST(ViewMessage, an_empty_text_shows_the_header_and_page_down_moves_on) {
    OneMessage f("Local", msgbase::area_public, "");
    const Viewed v = view(f, {key_page_down});
    EXPECT_EQ(v.key, key_ctrl_page_down);
    EXPECT_EQ(v.highest, 1);
    EXPECT_NE(script().screens[0].find(" END 0"), std::string::npos);
}

TEST(ViewerPressKey, maps_presses_to_keys) {
    struct Case {
        // Columns and rows count from 0, so on the 80 by 25 screen passed below the bottom row is
        // 24 and the last column 79. `shown` is the character under the pointer.
        int button, column, row;
        std::uint8_t shown;
        int want;
    };
    // Buttons 1 and 2 give their key wherever the pointer is. For button 0 the place decides on
    // the top rows, the character shown matters on the bottom row, and in the text a letter acts
    // as that key in upper case while a blank gives no key.
    const Case cases[] = {
        {1, 10, 10, 'x', key_escape},
        {2, 10, 10, 'x', key_page_down},
        {0, 5, 0, 'x', '/'},
        {0, 0, 24, 'x', key_page_down},
        {0, 79, 24, 'x', key_page_up},
        {0, 65, 3, 'x', key_alt_a},
        {0, 35, 2, 'x', key_alt_l},
        {0, 5, 2, 'x', key_f7},
        {0, 5, 4, 'x', key_ctrl_n},
        {0, 10, 24, 26, key_ctrl_page_down},
        {0, 10, 24, 27, key_ctrl_page_up},
        {0, 10, 10, 'q', 'Q'},
        {0, 10, 10, ' ', 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(viewer_press_key(c.button, c.column, c.row, 80, 25, c.shown).key, c.want)
            << c.column << "," << c.row;
    // This character leads to a help topic; the comparison is exact, including the blank at the
    // end of the name.
    EXPECT_STREQ(viewer_press_key(0, 10, 24, 80, 25, 168).help_topic, "mousekeys ");
}

TEST(ViewMessage, expands_display_codes_in_mci_areas) {
    OneMessage f("MCI", msgbase::area_mci, "plain line\r^U1 is here\r^A1bold^A0 text");
    (void)view(f, {key_escape});
    EXPECT_EQ(trimmed(row_bytes(6)), "plain line");
    // A code at the start of a line leaves a blank in column 0, while one inside a line, such as
    // ^A0 below, leaves none. That is why the bold text starts in column 1.
    EXPECT_EQ(trimmed(row_bytes(7)), " Demo is here");
    EXPECT_EQ(trimmed(row_bytes(8)), " bold text");
    EXPECT_EQ(ui::screen_cell(1, 7).attr & 0x08, 0x08); // bold: bright
}

// The colour depends on the kind of line, and expanding a code inside it must not change that.
TEST(ViewMessage, writes_mci_lines_in_their_line_colour) {
    struct Case {
        const char *what;
        std::uint16_t area_attr;
        const char *line;
        bool show_control_lines;
        std::uint8_t want;
    };
    const Case cases[] = {
        {"text", msgbase::area_mci, "^U1 text", false, 0x0B},
        {"quote", msgbase::area_mci, "AB> ^U1", false, 0x09},
        {"control line", msgbase::area_mci, "\x01PID: ^U1", true, 0x02},
        {"origin", msgbase::area_mci | msgbase::area_echo, " * Origin: ^U1 (1:2/3)", false, 0x06},
        {"tear", msgbase::area_mci | msgbase::area_echo, "--- ^U1", false, 0x01},
    };
    for (const Case &c : cases) {
        Fixture f;
        // Set before the message is viewed: the control line would otherwise be hidden and row 6
        // would not show it.
        f.show_control_lines = c.show_control_lines;
        f.add_area(1, "MCI", c.area_attr);
        f.add_message(1, c.line);
        f.select(1);
        (void)view(f, {key_escape});
        // Column 2 lies inside the written line in every case, past the blank that a leading code
        // leaves.
        EXPECT_EQ(ui::screen_cell(2, 5).attr, c.want) << c.what;
    }
}

TEST(ViewMessage, interprets_ansi_texts_without_passing_escapes_to_cells) {
    Fixture f;
    f.add_area(1, "ANSI", msgbase::area_ansi);
    f.add_message(1, "\x01PID: x\r\x1b[1;31mRED\x1b[0m plain\r\n");
    f.select(1);
    const Viewed v = view(f, {key_page_down});
    // The hidden PID line takes up no row, so the text begins on the first text row.
    EXPECT_EQ(trimmed(row_bytes(6)), "RED plain");
    // Sequence 1;31 is bright red: colour 4 plus the bright bit 8 makes 0x0C.
    EXPECT_EQ(ui::screen_cell(0, 5).attr, 0x0C);
    EXPECT_EQ(screen_text().find("PID"), std::string::npos);
    EXPECT_EQ(v.key, key_ctrl_page_down);
}

TEST(ViewMessage, a_paused_ansi_text_waits_for_a_key_other_than_p) {
    OneMessage f("ANSI", msgbase::area_ansi, "first\rsecond\rthird\r");
    // Two keys go to the quick skips; the P typed ahead pauses the output after a line.
    platform::headless::push_keys({'a', 'b', 'P'});
    (void)view(f, {'p', 'x', key_escape});
    const auto &screens = script().screens;
    // The pause takes 'p' and then 'x', and the viewer itself takes Escape, which makes three
    // screens. Had 'p' ended the pause, the second screen would already show the last line.
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[1].find("third"), std::string::npos); // still paused after the second P
    EXPECT_NE(screens[2].find("third"), std::string::npos);
}

namespace {
// The printer callbacks below capture nothing, so they read their answer and leave their text in
// these variables.
bool printer_ready = false;
std::string printed;
} // namespace

TEST(ViewMessage, prints_one_message_or_says_the_printer_is_not_ready) {
    OneMessage f("Local", msgbase::area_public,
                 "\x01MSGID: 1\rBody line\r--- tear\r * Origin: x (1:2/3)\rSEEN-BY: 1/2");
    f.s.printer = {nullptr, [](void *) { return printer_ready; },
                   [](void *, std::string_view t) {
                       // Copied, because a string_view does not own its characters and the checks
                       // run after the viewer has returned.
                       printed = std::string(t);
                       return 0;
                   }};
    printer_ready = false;
    (void)view(f, {'+', key_escape, key_escape});
    EXPECT_NE(script().screens[1].find("Printer not ready"), std::string::npos);
    printer_ready = true;
    (void)view(f, {'+', key_escape, key_escape});
    EXPECT_NE(script().screens[1].find("Complete"), std::string::npos);
    // Printed lines have a margin of six blanks and end in CR LF, whereas the stored text uses a
    // carriage return alone.
    EXPECT_NE(printed.find("      Subj: Subject\r\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\n      Body line\r\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("MSGID"), std::string::npos);
    EXPECT_EQ(printed.find("SEEN-BY"), std::string::npos);

    // Just the print call is replaced; the printer still reports ready, so the job gets as far as
    // being refused.
    f.s.printer.print = [](void *, std::string_view) { return -1; };
    (void)view(f, {'+', key_escape, key_escape});
    EXPECT_NE(script().screens[1].find("Print spooler refused the job"), std::string::npos);
    EXPECT_EQ(script().screens[1].find("Complete"), std::string::npos);
}

// A file the system will not let go of (proc files cannot be unlinked, even by root).
TEST(ViewMessage, a_file_that_cannot_be_deleted_is_not_called_dead) {
    Fixture f;
    f.add_area(1, "Files", msgbase::area_public);
    f.add_message(1, "\x01"
                     "ASSOC: status\rnews");
    // Directory and file name join to /proc/self/status, which exists and can be found but not
    // removed.
    ASSERT_TRUE(platform::write_whole_file(f.dir + "FILES.BBS", "/proc/self/ 0 Files\n"));
    f.s.flsearch = f.dir + "FILES.BBS";
    f.select(1, 1);
    (void)view(f, {ctrl_key('D'), 'Y', key_escape, key_escape});
    EXPECT_NE(script().screens[2].find("Can't delete status"), std::string::npos);
    EXPECT_EQ(script().screens[2].find("is dead"), std::string::npos);
}

TEST(ViewMessage, handles_the_menu_bar_choice_as_a_typed_key) {
    OneMessage f("Local", msgbase::area_public, "text");
    // Stands in for the menu bar that '/' opens and returns a choice at once. The 'x' afterwards
    // removes the note of the toggle.
    f.s.hooks.run_menu_bar = [](void *, const char *, const ui::MenuDefinition &) {
        return key_alt_d;
    };
    (void)view(f, {'/', 'x', key_escape});
    EXPECT_TRUE(f.skip_deleted);
    EXPECT_NE(script().screens[1].find("Toggled Deleted View"), std::string::npos);
}

namespace {
int receipts = 0;
} // namespace

TEST(ViewMessage, offers_a_receipt_when_leaving_a_message_that_asks_for_one) {
    OneMessage f("Net", msgbase::area_net, "please confirm");
    // The request is set in the loaded header and then stored, so it is still there when the
    // header is read from the file again.
    f.base.current_header.attr |= msgbase::attr_rreq;
    (void)test_support::store_current_header(f.base);
    f.s.hooks.return_receipt = [](void *) { ++receipts; };
    receipts = 0;
    (void)view(f, {key_right});
    EXPECT_EQ(receipts, 1);
    f.select(1);
    (void)view(f, {key_ctrl_end}); // moved by the viewer itself: no receipt
    EXPECT_EQ(receipts, 1);
}

TEST(ViewMessage, clicks_reach_the_whole_screen_after_a_window_held_the_pointer) {
    OneMessage f("Local", msgbase::area_public, numbered_lines(30));
    ui::set_mouse_present(true);
    ui::PopupWindow bar;
    bar.width = 80;
    bar.height = 3;
    ui::confine_pointer(&bar); // as the menu bar leaves it
    platform::headless::push_press(0, 0, 24);
    (void)view(f, {key_escape});
    EXPECT_EQ(trimmed(row_bytes(24)), "line 30");
    // The mouse setting is global and would otherwise carry over into the tests that follow.
    ui::set_mouse_present(false);
}

TEST(ViewMessage, a_delete_that_could_not_be_written_is_not_reported_as_done) {
    OneMessage f("Local", msgbase::area_public, "text");
    (void)view(f, {key_escape}); // loads the message
    ASSERT_TRUE(platform::file_delete(f.dir + "MDATA.001"));
    (void)view(f, {ctrl_key('D'), key_escape, key_escape});
    bool said_deleted = false, said_why = false;
    // All screens are searched, so the test does not depend on when the message appears. The blank
    // before "Deleted." keeps "UnDeleted." from matching.
    for (const auto &screen : script().screens) {
        said_deleted = said_deleted || screen.find(" Deleted. ") != std::string::npos;
        said_why = said_why || screen.find("Cannot open message file") != std::string::npos;
    }
    EXPECT_FALSE(said_deleted);
    EXPECT_TRUE(said_why);
    // The header in memory must agree with the file: a failed write leaves the deleted mark unset
    // there too.
    EXPECT_EQ(f.s.base->current_header.attr2 & msgbase::attr2_deleted, 0);
}

namespace {
int exited_with = -1;
} // namespace

// Message 3 of 4 is on screen, so 3 must reach the file, both for a plain save and before the
// program exits. In personal mode the area's pointer stays at 0.
TEST(ViewMessage, saving_the_pointers_stores_this_areas_progress_first) {
    struct Case {
        const char *name;
        int key;
        bool personal;
        std::uint16_t want;
    };
    for (const Case c :
         {Case{"save", ctrl_key('S'), false, 3}, Case{"exit now", key_alt_x, false, 3},
          Case{"personal mode stores nothing", ctrl_key('S'), true, 0}}) {
        Fixture f;
        f.add_area(1, "Local", msgbase::area_public);
        f.add_messages(1, 4);
        f.select(1, 3);
        // -1 means the exit hook was not called; Alt-X must call it with code 0.
        exited_with = -1;
        f.s.hooks.exit_program = [](void *, int code, const char *) { exited_with = code; };
        keys({c.key, key_escape});
        std::uint16_t highest = 0;
        (void)view_message(f.s, highest, c.personal);
        // Read back from disk into a table of its own, so a value that was changed in memory but
        // not saved would not pass.
        msgbase::LastReadTable saved;
        ASSERT_TRUE(msgbase::lastread_create(saved, 50));
        msgbase::load_lastread(saved, f.dir, 1);
        EXPECT_EQ(msgbase::lastread_get(saved, 1), c.want) << c.name;
        EXPECT_EQ(exited_with, c.key == key_alt_x ? 0 : -1) << c.name;
    }
}

// With the last row kept empty a page holds 18 lines, so the last page of 30 runs from 30 - 18 + 1
// = 13 to 30. Up shows 12 to 29, Page Down returns to the end, and one more leaves.
TEST(ViewMessage, mci_pages_end_with_the_last_line_and_keep_their_last_row_empty) {
    OneMessage f("MCI", msgbase::area_mci, numbered_lines(30));
    const Viewed v = view(f, {key_page_down, key_up, key_page_down, key_page_down});
    const auto &screens = script().screens;
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(screens[1].find(" END 30"), std::string::npos);
    EXPECT_NE(screens[1].find("\nline 13\n"), std::string::npos);
    EXPECT_NE(screens[1].find("\nline 30\n"), std::string::npos);
    // Up: line 12 comes in at the top, line 30 goes, row 24 stays empty.
    EXPECT_NE(screens[2].find("\nline 12\n"), std::string::npos);
    EXPECT_EQ(screens[2].find("line 30"), std::string::npos);
    EXPECT_EQ(v.key, key_ctrl_page_down);
    EXPECT_EQ(trimmed(row_bytes(24)), "");
}

// Stored as the demo stores long texts: packed when it is appended.
void add_packed_message(Fixture &f, std::uint16_t area, const std::string &text) {
    // A limit of 0 makes even a short text count as long enough to pack. The header is passed by
    // pointer and comes back with the packed mark, which is checked at the end.
    msgbase::MessageHeader h;
    h.from = "Anna Berg";
    h.to = "All";
    h.subj = "Packed";
    msgbase::AppendOptions o;
    o.pack_over = 0;
    o.dated = platform::LocalTime{};
    ASSERT_GT(msgbase::append_message(f.dir, area, {&h, 1}, text, o), 0);
    ASSERT_NE(h.attr2 & msgbase::attr2_packed, 0);
}

TEST(ViewMessage, a_packed_text_ends_with_its_last_line) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    add_packed_message(f, 1, numbered_lines(300));
    f.select(1);
    // An ASSERT that fails inside the helper ends the helper alone, so the test checks for itself
    // that it has a packed message.
    ASSERT_NE(f.base.current_header.attr2 & msgbase::attr2_packed, 0);
    (void)view(f, {key_end, key_escape});
    EXPECT_NE(script().screens[1].find(" END 300"), std::string::npos) << script().screens[1];
    EXPECT_EQ(trimmed(row_bytes(24)), "line 300");
}

// The length 16 is given so that the string keeps its NUL: two lines of 7 bytes, one extra
// carriage return and the NUL. The extra return must not count as a third line.
TEST(ViewMessage, stops_at_the_texts_end_whatever_follows_its_nul) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    // What a stored length that counts the NUL and an added carriage return reads back.
    f.add_message(1, std::string("line 1\rline 2\r\r\0", 16));
    f.select(1);
    (void)view(f, {key_escape});
    EXPECT_NE(script().screens[0].find(" END 2"), std::string::npos) << script().screens[0];
}

TEST(ViewMessage, hidden_control_lines_at_the_end_make_no_empty_last_line) {
    Fixture f;
    f.add_area(1, "Echo", msgbase::area_echo);
    std::string body;
    for (int i = 1; i <= 200; ++i)
        body += "word " + std::to_string(i) + " of a longer text\r";
    // Two of these four lines are visible, so 200 + 2 = 202 is the last line number, and the
    // origin line belongs on the last row.
    const std::string tail = "--- x\r * Origin: y (1:2/3)\rSEEN-BY: 1/2\r\x01PATH: 1/2\r";
    f.add_message(1, body + tail);
    // The same text is stored unpacked as message 1 and packed as message 2; both must end alike.
    add_packed_message(f, 1, body + tail);
    for (std::uint16_t n : {1, 2}) {
        f.select(1, n);
        (void)view(f, {key_end, key_escape});
        EXPECT_NE(script().screens[1].find(" END 202"), std::string::npos) << n;
        EXPECT_EQ(trimmed(row_bytes(24)), " * Origin: y (1:2/3)") << n;
    }
    // Message 2 is still selected. With control lines shown, the last one takes the bottom row
    // instead of the origin line.
    f.show_control_lines = true;
    (void)view(f, {key_end, key_escape});
    EXPECT_EQ(trimmed(row_bytes(24)), "\x01PATH: 1/2");
}

// A carriage return alone and a CR LF pair each move down exactly one row; counting the pair twice
// would push "third" to row 9.
TEST(ViewMessage, ansi_lines_ending_in_a_carriage_return_alone_go_on_the_next_row) {
    OneMessage f("ANSI", msgbase::area_ansi, "\x1b[1mfirst\rsecond\r\nthird\rfourth");
    (void)view(f, {key_escape});
    EXPECT_EQ(trimmed(row_bytes(6)), "first");
    EXPECT_EQ(trimmed(row_bytes(7)), "second");
    EXPECT_EQ(trimmed(row_bytes(8)), "third");
    EXPECT_EQ(trimmed(row_bytes(9)), "fourth");
}

namespace {
// A clock that moves on just when the viewer sleeps: the waits end without real time passing, and
// each sleep is counted.
int slow_sleeps = 0;
std::uint32_t slow_ticks = 0;
} // namespace

TEST(ViewMessage, a_key_ends_the_slow_writing_of_an_mci_page) {
    // A copy, since the functions are replaced in place and have to be put back at the end.
    const platform::Clock real = platform::clock();
    platform::clock().ticks = [] { return slow_ticks; };
    platform::clock().sleep_ms = [](int) {
        ++slow_sleeps;
        ++slow_ticks;
    };
    struct Case {
        const char *name;
        bool key_typed;
        int most_sleeps;
    };
    // The 40 slow characters need at least a sleep each, so 40 to 200 is accepted without a key.
    // With a key waiting, no sleep at all is.
    for (const Case c : {Case{"no key: a tick per character", false, 200},
                         Case{"a key typed: the rest at once", true, 0}}) {
        Fixture f;
        f.add_area(1, "MCI", msgbase::area_mci);
        f.add_message(1, "^S" + std::string(40, 'x') + "\rnext ^Sline\r");
        f.select(1);
        slow_sleeps = 0;
        keys({});
        // Escape once the page is written (the script would type it in the middle).
        static int idle_rounds;
        // Static so that the hook can use it without a capture; being initialised once, it has to
        // be reset for each case.
        idle_rounds = 0;
        // Starts counting when the second line is complete. Comparing with exactly 100 pushes
        // Escape a single time, however long the viewer goes on idling.
        platform::headless::set_idle_hook([] {
            if (row_bytes(7).find("next line") != std::string::npos && ++idle_rounds == 100)
                platform::headless::push_key(key_escape);
        });
        // Two keys go to the quick skips before the page; a third is still waiting.
        if (c.key_typed)
            platform::headless::push_keys({'a', 'b', 'c'});
        std::uint16_t highest = 0;
        (void)view_message(f.s, highest, false);
        EXPECT_LE(slow_sleeps, c.most_sleeps) << c.name;
        EXPECT_GE(slow_sleeps, c.key_typed ? 0 : 40) << c.name;
        EXPECT_EQ(trimmed(row_bytes(6)), " " + std::string(40, 'x')) << c.name;
    }
    // The loop uses EXPECT, which does not return early, so this line is reached after a failed
    // check as well and later tests get the real clock.
    platform::clock() = real;
}
