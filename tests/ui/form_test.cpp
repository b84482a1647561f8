// Forms on the headless terminal: moving between fields, the keys that end a form,
// the standard checks, clicks on marks, and help over a form.
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/help.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/terminal_headless.h"
#include "support/temp_dir.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace ui;
namespace headless = platform::headless;

namespace {

// Joins the rows top to bottom with a line feed after each, so a search cannot match text that
// runs from one row into the next. The idle hooks search it to learn that a pop-up or help window
// is up, which a test cannot ask itself while run_form is still waiting for keys.
std::string screen_text() {
    std::string all;
    for (int r = 0; r < screen().height; ++r)
        all += screen_row_text(r) + "\n";
    return all;
}

// Once the screen shows awaited_text while the script is empty: what the screen
// showed, and one Escape to go on.
const char *awaited_text = "";
std::string shown_when_idle;
// A filled shown_when_idle means the capture is done, so one arming pushes just one Escape,
// however often the wait calls the hook. While the awaited text is missing nothing is pushed.
void capture_then_escape() {
    if (!shown_when_idle.empty() || screen_text().find(awaited_text) == std::string::npos)
        return;
    shown_when_idle = screen_text();
    headless::push_key(key_escape);
}

// Only the pointer is kept, so text must outlive the wait; the tests pass literals. Clearing the
// last capture matters as much as setting the hook, since a filled one makes the hook return at
// once.
void escape_once_shown(const char *text) {
    awaited_text = text;
    shown_when_idle.clear();
    headless::set_idle_hook(capture_then_escape);
}

class FormScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        terminal_ = headless::start(80, 25);
        screen_open(terminal_);
        set_mouse_present(true);
        // Insert mode is kept outside the window, and insert_mode_pushes_the_rest_right leaves it
        // on; without this reset, later tests would insert where they expect to overwrite.
        set_form_insert_mode(false);
        shown_when_idle.clear();
        headless::set_idle_hook(nullptr);
        // Left 10, top 5, 8 rows by 40 columns, so the frame covers columns 10 to 49 and rows 5 to
        // 12. The click and cell positions in the tests are worked out from these numbers.
        w = create_window(10, 5, 8, 40);
        ASSERT_NE(w, nullptr);
        show_window(w);
    }
    // The hook goes first so it cannot push keys into a later test. The fields are freed while w
    // still exists, because free_fields reaches them through the window.
    void TearDown() override {
        headless::set_idle_hook(nullptr);
        close_pending_popup();
        free_fields(w);
        close_window(w);
        load_help(std::nullopt);
        screen_close();
    }

    // Adds a field at window column 5. The frame takes one cell, so on the screen it starts at
    // column 10 + 1 + 5 = 16 and row 5 + 1 + row. The form edits buffer in place, so it must
    // outlive run_form and hold one character for each '_' in the mask plus the closing null.
    FormField *field(int row, const char *mask, char *buffer, char type = 'a') {
        FormField *f = add_field(w, 5, row, mask, buffer, type);
        EXPECT_NE(f, nullptr);
        return f;
    }

    platform::Terminal terminal_;
    PopupWindow *w = nullptr;
};

TEST_F(FormScreen, full_field_moves_on_and_the_last_wraps_to_the_first) {
    char a[3] = "  ", b[3] = "  ";
    field(1, "__", a);
    field(2, "__", b);
    // "ab" fills the first field and "cd" the second; the form then wraps, and "ef" overwrites
    // "ab".
    headless::push_text("abcdef");
    headless::push_key(key_escape);
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(a, "ef");
    EXPECT_STREQ(b, "cd");
}

// The form window (10, 5) lies nearer the left and top edges: it stays there, and typing
// goes on into the same field on the grown screen; then it follows a shrink back.
TEST_F(FormScreen, a_resize_while_editing_keeps_the_form_and_what_was_typed) {
    char a[5] = "    ";
    field(1, "____", a);
    screen_follow_terminal(80, 25);
    headless::push_text("ab");
    // Queued between the letters, so the resize arrives while the field is being edited with the
    // cursor on its third position.
    headless::push_resize(100, 34);
    headless::push_text("c");
    headless::push_key(key_escape);
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(a, "abc ");
    EXPECT_EQ(screen().width, 100);
    EXPECT_EQ(w->left, 10);
    // One row for the frame and one for field row 1 give top + 2. It is taken from w->top, so it
    // holds wherever the window ends up.
    EXPECT_NE(screen_row_text(w->top + 2).find("abc"), std::string::npos);
}

TEST_F(FormScreen, enter_on_the_last_field_accepts_with_f10) {
    char a[3] = "  ", b[3] = "  ";
    field(1, "__", a);
    field(2, "__", b);
    // The first Enter only moves to the second field, where 'x' lands; the second Enter, on the
    // last field, ends the form. Filling the last field, by contrast, wraps to the first.
    headless::push_keys({key_enter, 'x', key_enter});
    EXPECT_EQ(run_form(w), key_f10);
    EXPECT_STREQ(b, "x ");
}

TEST_F(FormScreen, arrows_move_between_fields_and_wrap) {
    struct Case {
        const char *name;
        std::vector<int> keys;
        const char *want[3];
    };
    // The 'z' shows which field the keys led to. In "left at the start goes back", Down reaches
    // field 1, Left at its first position returns to field 0, and the result is "z" there and
    // blanks elsewhere.
    const Case cases[] = {
        {"up on the first goes to the last", {key_up, 'z'}, {" ", " ", "z"}},
        {"left at the start goes back", {key_down, key_left, 'z'}, {"z", " ", " "}},
        {"down on the last goes to the first", {key_up, key_down, 'z'}, {"z", " ", " "}},
        {"right past the last goes to the first", {key_up, key_right, 'z'}, {"z", " ", " "}},
        {"enter goes on", {key_enter, 'z'}, {" ", "z", " "}},
    };
    for (const auto &c : cases) {
        char bufs[3][2] = {" ", " ", " "};
        // Drops the fields of the previous case, whose buffers are gone by now; otherwise they
        // would pile up in the window and the form would still walk through them.
        free_fields(w);
        for (int i = 0; i < 3; ++i)
            field(i, "_", bufs[i]);
        for (int k : c.keys)
            headless::push_key(k);
        headless::push_key(key_escape);
        EXPECT_EQ(run_form(w), key_escape) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(bufs[i], c.want[i]) << c.name << " field " << i;
    }
}

TEST_F(FormScreen, unhandled_exit_keys_end_the_form) {
    const int keys[] = {key_page_up, key_page_down, key_tab,    key_ctrl_end,
                        key_f2,      key_alt_f1,    key_ctrl_j, key_ctrl_page_up};
    char a[3] = "  ";
    field(1, "__", a);
    for (int key : keys) {
        // Home and Up must leave the form running: with a single field, Up wraps to that same
        // field. Only the third key may end the form, and it comes back as the result.
        headless::push_keys({key_home, key_up, key});
        EXPECT_EQ(run_form(w), key) << key_name(key);
    }
    // End is tried apart from the list, on a field with no blank position left.
    std::strcpy(a, "ab");
    headless::push_key(key_end);
    EXPECT_EQ(run_form(w), key_end);
}

TEST_F(FormScreen, digits_field_refuses_letters_with_a_pop_up) {
    char n[4] = "   ";
    field(1, "___", n, 'N');
    // '1' is stored, while 'a' is refused and leaves the position blank, hence "1  ".
    headless::push_text("1a");
    // Arming after the text is queued is fine, as the hook acts only once the script is empty. Its
    // single Escape both closes the pop-up and ends the form.
    escape_once_shown("Numbers only");
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_NE(shown_when_idle.find("Numbers only"), std::string::npos);
    EXPECT_EQ(pending_popup(), nullptr);
    EXPECT_STREQ(n, "1  ");
}

TEST_F(FormScreen, a_letter_code_page_437_lacks_is_refused_with_a_note) {
    char n[6] = "     ";
    field(1, "_____", n);
    // U+00E4 exists in code page 437 as byte 0x84 and is stored as that one byte; U+0151 has no
    // place there. The buffer thus holds 'G', 0x84 and three blanks.
    headless::push_keys({'G', character_key(0xE4), character_key(0x151)});
    escape_once_shown("no code page 437 character");
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_NE(shown_when_idle.find("no code page 437 character"), std::string::npos);
    EXPECT_STREQ(n, "G\x84   ");
}

TEST_F(FormScreen, capital_field_and_mask_text_between_positions) {
    char d[5] = "    ";
    // The slash belongs to the mask and is only drawn: four typed letters fill the four buffer
    // characters, and the cursor steps over the slash between the second and third. Type 'A'
    // stores them as capitals.
    field(1, "__/__", d, 'A');
    headless::push_text("ab");
    headless::push_text("cd");
    headless::push_key(key_escape);
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(d, "ABCD");
    EXPECT_NE(screen_row_text(7).find("AB/CD"), std::string::npos);
}

TEST_F(FormScreen, on_off_mark_takes_x_and_flips_on_a_click) {
    char mark[2] = "-";
    char name[4] = "   ";
    field(1, "_", mark, 'O');
    field(2, "___", name);
    // The typed 'x' is stored as a capital 'X', the value that the first click then turns back to
    // '-'.
    headless::push_keys({'x', key_escape});
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(mark, "X");
    // The mark is drawn at window column 5 of row 1: screen 16, 7.
    headless::push_press(0, 16, 7);
    headless::push_key(key_escape);
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(mark, "-");
    headless::push_press(0, 16, 7);
    headless::push_key(key_escape);
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(mark, "X");
}

// The corners follow from the window's size: 10 + 40 - 1 = 49 and 5 + 8 - 1 = 12. Button 1 gives
// Escape inside the window too, as the press at 30, 8 shows. Each press ends its own run_form, so
// no key is queued after it.
TEST_F(FormScreen, clicks_on_the_frame_corners_end_the_form) {
    char a[3] = "  ";
    field(1, "__", a);
    struct Case {
        int button, column, row, want;
    };
    for (auto c :
         {Case{0, 10, 5, key_escape}, Case{0, 49, 5, key_page_up}, Case{0, 10, 12, key_page_down},
          Case{0, 49, 12, key_f10}, Case{1, 30, 8, key_escape}}) {
        headless::push_press(c.button, c.column, c.row);
        EXPECT_EQ(run_form(w), c.want) << c.column << "," << c.row;
    }
}

TEST_F(FormScreen, insert_mode_pushes_the_rest_right) {
    char a[4] = "ABC";
    field(1, "___", a);
    // Right moves past 'A', 'Z' goes in before 'B', and 'C' falls off the end because the field
    // has only three positions.
    headless::push_keys({key_insert, key_right, 'Z', key_escape});
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(a, "AZB");
    EXPECT_TRUE(form_insert_mode());
    EXPECT_EQ(screen().cursor_start, 1);
    EXPECT_EQ(screen().cursor_end, 6);
}

TEST_F(FormScreen, escape_skips_the_check_and_other_keys_run_it) {
    char a[3] = "  ";
    FormField *f = field(1, "__", a);
    f->validate = check_not_blank;
    // The field is still blank here, so check_not_blank would refuse it; no pop-up shows that
    // Escape left without asking.
    headless::push_key(key_escape);
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_EQ(pending_popup(), nullptr);

    // Tab would normally end the form, but the refused check keeps it open under the pop-up. The
    // result is therefore the hook's Escape and not Tab.
    headless::push_key(key_tab);
    escape_once_shown("Don't blank this field.");
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_NE(shown_when_idle.find("Don't blank this field."), std::string::npos);

    headless::set_idle_hook(nullptr);
    // With 'q' in the first position the check passes, and the same Tab now ends the form.
    headless::push_keys({'q', key_left, key_tab});
    EXPECT_EQ(run_form(w), key_tab);
}

TEST_F(FormScreen, skipped_fields_are_passed_over) {
    char a[2] = " ", b[2] = "s", c[2] = " ";
    field(1, "_", a);
    field(2, "_", b)->skip = true;
    field(3, "_", c);
    // 'x' fills the first field, and moving on jumps over the second, so 'y' lands in the third.
    headless::push_text("xy");
    headless::push_key(key_escape);
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(a, "x");
    EXPECT_STREQ(b, "s");
    EXPECT_STREQ(c, "y");
}

std::uint8_t attr_first = 0, attr_second = 0;
// Reads the colours during the wait, because the highlight is gone once run_form returns. A
// nonzero attr_first marks the reading as done, so only one Escape is pushed; the test must zero
// it first.
void note_field_attrs_then_escape() {
    if (attr_first != 0)
        return;
    // Field rows 0 and 1 are screen rows 6 and 7. The form starts on the first field, so row 6
    // should carry the highlight and row 7 the window's ordinary colour.
    attr_first = screen_cell(16, 6).attr;
    attr_second = screen_cell(16, 7).attr;
    headless::push_key(key_escape);
}

TEST_F(FormScreen, field_being_edited_stands_out) {
    char a[3] = "ab", b[3] = "cd";
    field(0, "__", a);
    field(1, "__", b);
    w->highlight_attr = 0x70;
    attr_first = attr_second = 0;
    headless::set_idle_hook(note_field_attrs_then_escape);
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_EQ(attr_first, 0x70);
    EXPECT_EQ(attr_second, w->text_attr);
    EXPECT_EQ(screen_cell(16, 6).attr, w->text_attr);
}

TEST_F(FormScreen, no_field_when_memory_is_short) {
    char a[3] = "  ";
    platform::set_allocation_limit(4);
    // Calls add_field directly, because the helper field() itself expects a field to come back.
    EXPECT_EQ(add_field(w, 1, 1, "__", a, 'a'), nullptr);
    // Lifts the limit for everything after. The check before it is an EXPECT, which goes on after
    // a failure; an ASSERT would return with the limit still set.
    platform::set_allocation_limit(0);
    EXPECT_EQ(w->first_field, nullptr);
}

TEST_F(FormScreen, form_of_skipped_fields_ends_at_once) {
    char a[2] = "a";
    field(1, "_", a)->skip = true;
    // No key is queued: with nowhere to put the cursor the form must return Escape by itself
    // rather than wait.
    EXPECT_EQ(run_form(w), key_escape);
}

// Copies five characters without a null, so the field needs at least five positions and the buffer
// keeps its own terminator.
void put_user_name(FormField &f) {
    std::memcpy(f.buffer, "Sysop", 5);
}

TEST_F(FormScreen, f1_runs_the_field_help_function) {
    char a[6] = "     ";
    // The help function changes the buffer behind the form's back. The row 7 check shows that the
    // form draws the field again afterwards, and the Escape result that F1 did not end it.
    field(1, "_____", a)->help_function = put_user_name;
    headless::push_keys({key_f1, key_escape});
    EXPECT_EQ(run_form(w), key_escape);
    EXPECT_STREQ(a, "Sysop");
    EXPECT_NE(screen_row_text(7).find("Sysop"), std::string::npos);
}

// The checks need only a field's buffer and context, so no window or form is built; the screen is
// opened because a refusal shows a pop-up. A check returns 0 to accept.
TEST(FormChecks, accept_and_refuse_with_their_texts) {
    platform::Terminal t = headless::start(80, 25);
    screen_open(t);
    // Reaches check_message_number through the field's context and is the upper limit there: 12
    // passes, 13 is refused, and the text names 12.
    std::uint16_t count = 12;
    struct Case {
        int (*check)(FormField &);
        const char *buffer;
        bool accepted;
        const char *text;
    };
    // "65537" is 65536 + 1, which as a 16-bit number is 1 and so within 1 to 255. check_not_blank
    // goes by the first character: "x " passes and " x" does not.
    const Case cases[] = {
        {check_1_to_255, "255  ", true, ""},
        {check_1_to_255, "0    ", false, " 1-255! "},
        {check_1_to_255, "256  ", false, " 1-255! "},
        {check_1_to_255, "65537", true, ""},
        {check_message_number, "12   ", true, ""},
        {check_message_number, "0    ", false, " Try keeping it between 1 and 12 "},
        {check_message_number, "13   ", false, " Try keeping it between 1 and 12 "},
        {check_yes_no, "Y", true, ""},
        {check_yes_no, "y", false, " Y or N! "},
        {check_not_blank, "x ", true, ""},
        {check_not_blank, " x", false, "Don't blank this field."},
    };
    for (const auto &c : cases) {
        std::string buf = c.buffer;
        FormField f;
        f.buffer = buf.data();
        f.context = &count;
        // Removes the pop-up of the case before; left up, its text could satisfy this case's
        // search, or fail an accepted case that expects none.
        close_pending_popup();
        EXPECT_EQ(c.check(f) == 0, c.accepted) << c.buffer;
        if (!c.accepted)
            EXPECT_NE(screen_text().find(c.text), std::string::npos) << c.buffer;
        else
            EXPECT_EQ(pending_popup(), nullptr) << c.buffer;
    }
    close_pending_popup();
    screen_close();
}

std::string temp_dir() {
    return test_support::scratch_dir("form");
}

SavedScreen shown_under_help;
// Empty cells mean no snapshot yet, so a test must reset shown_under_help before using this hook.
// The one Escape pushed after the snapshot has to close the help window and then end the form as
// well.
void snapshot_then_escape() {
    if (!shown_under_help.cells.empty() || screen_text().find("Continue") == std::string::npos)
        return;
    static_cast<void>(screen_save(shown_under_help));
    headless::push_key(key_escape);
}

// Cells are stored row by row: on a screen 80 wide, column 20 of row 3 is cell 3 * 80 + 20 = 260.
// Column and row must lie on the saved screen.
std::uint8_t shown_char(int column, int row) {
    return shown_under_help.cells[static_cast<std::size_t>(row * shown_under_help.width + column)]
        .ch;
}

std::string shown_text(int column, int row, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>(shown_char(column + static_cast<int>(i), row)));
    return text;
}

TEST_F(FormScreen, help_window_fits_its_topic_and_escape_reaches_the_form) {
    std::string file = temp_dir() + "brevora.hlp";
    std::string longest(40, 'L');
    // The line before the first '<' belongs to no topic, and "<other" ends mainmenu after three
    // lines. The '%' must reach the window as plain text.
    ASSERT_TRUE(platform::write_whole_file(file, "comment\n<mainmenu\n" + longest +
                                                     "\nsecond\nthird 100%\n<other   \nx\n"));
    load_help(file);
    char a[3] = "  ";
    set_field_help(field(1, "__", a), "mainmenu  ", 20, 3);
    shown_under_help = SavedScreen{};
    headless::push_key(key_f1);
    headless::set_idle_hook(snapshot_then_escape);
    EXPECT_EQ(run_form(w), key_escape);
    ASSERT_FALSE(shown_under_help.cells.empty());
    // 6 rows from row 3 and 43 columns from column 20, double-line frame.
    EXPECT_EQ(shown_char(20, 3), 0xC9);
    // Three lines of text plus 3 make 6 rows, 3 to 8. The longest line, 40 characters, plus 3
    // makes 43 columns, 20 to 62. The 7-character title is centred: 20 + (43 - 7) / 2 = 38.
    EXPECT_EQ(shown_char(62, 3), 0xBB);
    EXPECT_EQ(shown_char(20, 8), 0xC8);
    EXPECT_EQ(shown_char(62, 8), 0xBC);
    EXPECT_EQ(shown_text(38, 3, 7), " Help! ");
    EXPECT_EQ(shown_text(21, 4, 40), longest);
    EXPECT_EQ(shown_text(21, 5, 7), "second ");
    EXPECT_EQ(shown_text(21, 6, 10), "third 100%");
    EXPECT_EQ(shown_text(21, 7, 13), " <<Continue>>");
    // Looks at the live screen, not the snapshot: the help window must be gone after the form
    // ends.
    EXPECT_EQ(screen_text().find("<<Continue>>"), std::string::npos);
}

} // namespace

namespace {

std::string help_shown;
// If no help is up, Escape leaves the form and help_shown stays empty, so a missing window fails
// the test instead of leaving it waiting. With help up, the text is copied before the Escape that
// closes it.
void note_help_then_escape() {
    std::string text = screen_text();
    if (text.find("Continue") == std::string::npos) {
        headless::push_key(key_escape); // the form itself: leave it
        return;
    }
    help_shown = text;
    headless::push_key(key_escape);
}

TEST_F(FormScreen, fields_without_help_show_the_topic_their_form_was_opened_with) {
    std::string file = temp_dir() + "brevora.hlp";
    ASSERT_TRUE(platform::write_whole_file(
        file, "<changeorig\nabout the origin\n<own     \nabout the field\n"));
    load_help(file);
    char a[3] = "  ", b[3] = "  ";
    field(1, "__", a);
    set_field_help(field(2, "__", b), "own       ", 0, 0);
    headless::set_idle_hook(note_help_then_escape);
    struct Case {
        std::vector<int> keys;
        const char *want;
    };
    // The third case visits the field with its own topic and comes back: the first field must show
    // the form's topic again, not the one left by its neighbour.
    const Case cases[] = {
        {{key_f1}, "about the origin"},
        {{key_down, key_f1}, "about the field"},
        {{key_down, key_up, key_f1}, "about the origin"},
    };
    for (const Case &k : cases) {
        // Set before each run because the form takes the topic current at its start as the one for
        // fields without help. After the run that topic must be current again, even when "own" was
        // shown in between.
        set_help_topic("changeorig", 2, 2);
        // Without this, text kept from an earlier case could match.
        help_shown.clear();
        for (int key : k.keys)
            headless::push_key(key);
        EXPECT_EQ(run_form(w), key_escape);
        EXPECT_NE(help_shown.find(k.want), std::string::npos) << k.want << "\n" << help_shown;
        ASSERT_NE(current_help_topic(), nullptr);
        EXPECT_EQ(current_help_topic()->name.substr(0, 8), "changeor") << "the caller's again";
    }
}

} // namespace
