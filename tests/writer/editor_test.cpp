// The editor on the headless screen: the window, keys, saving with and without joining,
// aborting, blocks, typed characters of a UTF-8 terminal, macros and FKEY commands.
#include "writer/editor.h"

#include "editor_fixture.h"
#include "platform/memory.h"
#include "platform/process.h"

#include <gtest/gtest.h>

using namespace editor_test;
using namespace ui; // key codes

namespace {

// Codes follow the pattern of F1, scan code | 128: 45 | 128 is 173 and 50 | 128 is 178.
constexpr int alt_x = 173;
constexpr int alt_m = 178;

// words(3) is "word0 word1 word2", with no blank at either end. words(30) has 199 characters,
// which the editor wraps into three lines.
std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + std::string("word") + std::to_string(i);
    return s;
}

} // namespace

TEST_F(Editing, the_window_shows_18_lines_and_the_cursor_stops_at_the_grids_end) {
    session.grid_lines = 420;
    // More Downs than the 420 lines of the grid, so the cursor must be stopped at the last one.
    std::vector<Input> downs(500, Input(key_down));
    edit({{"x"}, downs, {key_f2}});
    // The first screen is recorded before the editor starts. Index 1 is therefore the screen after
    // the first batch and index 2 the one after the second.
    const std::string &first = script().screens[1];
    EXPECT_NE(first.find("Mini Text Editor"), std::string::npos);
    const std::string &bottom = script().screens[2];
    // The frame's last row is the screen's 25th; the position is counted from 1.
    EXPECT_NE(bottom.find("MSGTMP"), std::string::npos);
    EXPECT_NE(bottom.find("420 | 2"), std::string::npos);
    // The empty lines the cursor passed over are not part of the text: just the typed line is
    // saved.
    EXPECT_EQ(saved(), "x\r");
}

TEST_F(Editing, window_geometry_on_an_80_by_25_screen) {
    edit({{"hello"}, {key_f2}});
    const std::string &s = script().screens[1];
    std::vector<std::string> rows;
    // Each row ends with a newline, the last one too, so find always succeeds here and the loop
    // ends exactly at the end of the string.
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t e = s.find('\n', at);
        rows.push_back(s.substr(at, e - at));
        at = e + 1;
    }
    ASSERT_EQ(rows.size(), 25u);
    // Rows count from 0: the title is on row 5, the 18 text lines on rows 6 to 23 and the bottom
    // frame on row 24.
    EXPECT_NE(rows[5].find("Mini Text Editor"), std::string::npos);
    // A byte offset, not a column: the frame's edge is one cell wide but takes three bytes in
    // UTF-8.
    EXPECT_EQ(rows[6].find("hello"), 3u);       // after the frame's left edge
    EXPECT_EQ(rows[23].size(), rows[6].size()); // the 18th text line
    EXPECT_NE(rows[24].find("1 | 6"), std::string::npos);
}

TEST_F(Editing, a_typed_paragraph_is_saved_as_one_line) {
    // 200 characters with the full stop, so the screen wraps it; saving must join the pieces into
    // one line again.
    const std::string para = words(30) + ".";
    edit({{para.c_str(), key_enter, "Next para here.", key_enter, key_enter, "Bye", key_f2}});
    // The line ended with Enter is short enough for the next word: it keeps its end.
    EXPECT_EQ(saved(), para + "\rNext para here.\r\r\nBye\r");
}

TEST_F(Editing, a_block_an_ansi_area_or_wrap_off_keeps_every_line) {
    const std::string para = words(30);
    struct Case {
        const char *why;
        bool wrap;
        std::uint16_t area_attr;
        bool block;
    };
    // Each case sets one of the three reasons and leaves the other two at values that would allow
    // joining, so a failure points at its reason.
    for (const Case &c :
         {Case{"block", true, 0, true}, Case{"ansi", true, msgbase::area_ansi, false},
          Case{"wrap off", false, 0, false}}) {
        SCOPED_TRACE(c.why);
        // wrap_on refers to the toggles the session points at, so setting it here reaches the
        // editor.
        wrap_on = c.wrap;
        base.current_area_entry.attr = c.area_attr;
        std::vector<Input> keys{para.c_str(), key_enter, "end"};
        // The block is just marked, not moved or copied; its being there at save time is enough to
        // keep the line ends.
        if (c.block)
            keys.insert(keys.end(), {key_ctrl_home, key_f5, key_down, key_f6});
        keys.push_back(key_f2);
        // The work file of the case before would be loaded as the text and add to the line count.
        ASSERT_TRUE(platform::file_delete("MSGTMP") || !platform::file_exists("MSGTMP"));
        edit({keys});
        const std::string text = saved();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text; // 3 wrapped + 1
        EXPECT_EQ(text.substr(text.size() - 5), "end\r\n");
    }
}

TEST_F(Editing, alt_x_then_n_deletes_the_work_file_and_says_aborted) {
    ASSERT_TRUE(platform::write_whole_file("MSGTMP", "old text\r\n"));
    // Two batches, because the prompt must be on screen when its picture is recorded; the n is
    // given after that.
    edit({{"more", alt_x}, {'n'}});
    EXPECT_NE(script().screens[1].find("Save file? (Y/n)"), std::string::npos);
    // Answering n removes the file that was there before the edit as well, and does not merely
    // drop the typed text.
    EXPECT_FALSE(platform::file_exists("MSGTMP"));
    ASSERT_NE(ui::pending_popup(), nullptr);
    EXPECT_NE(screen_text().find(" Aborted "), std::string::npos);
}

TEST_F(Editing, alt_x_escape_goes_on_editing_and_enter_saves) {
    // Escape returns to the text with the cursor still after "one". At the second prompt Enter
    // takes the default, the capital Y.
    edit({{"one", alt_x}, {key_escape, " two", alt_x}, {key_enter}});
    EXPECT_EQ(saved(), "one two\r");
}

TEST_F(Editing, a_block_copied_onto_itself_is_refused) {
    // A named file is saved with \r\n after each line, unlike the joined message text in MSGTMP.
    session.file_name = "notes.txt";
    ASSERT_TRUE(platform::write_whole_file("notes.txt", "a\r\nb\r\nc\r\n"));
    // The block is lines b and c, and Up puts the cursor back on b, inside it, before F8 copies.
    // Escape then dismisses the note so that F2 reaches the editor.
    edit({{key_down, key_f5, key_down, key_f6, key_up, key_f8}, {key_escape, key_f2}});
    EXPECT_NE(script().screens[1].find("Can't move/copy a block onto itself"), std::string::npos);
    EXPECT_EQ(saved("notes.txt"), "a\r\nb\r\nc\r\n");
}

TEST_F(Editing, a_block_moves_below_the_cursor_line) {
    session.file_name = "notes.txt";
    ASSERT_TRUE(platform::write_whole_file("notes.txt", "a\r\nb\r\nc\r\nd\r\n"));
    edit({{key_f5, key_down, key_f6, key_down, key_down, key_f7, key_f2}});
    // Three Downs from a lead to d, and the marked lines a and b end up between c and d.
    EXPECT_EQ(saved("notes.txt"), "c\r\na\r\nb\r\nd\r\n");
}

TEST_F(Editing, typed_characters_of_a_utf8_terminal_are_stored_in_code_page_437) {
    // The refusal is checked by its beep, so sound has to be on for this test.
    ui::set_quiet(false);
    session.file_name = "notes.txt";
    ASSERT_TRUE(platform::write_whole_file("notes.txt", ""));
    // é is 0x82; ╚ is 0xC8, the code of Up, and must still be typed; the snowman has no
    // code page 437 byte and is refused with a beep.
    platform::headless::push_terminal_bytes("\xc3\xa9\xe2\x95\x9a\xe2\x98\x83"
                                            "x");
    // The terminal's bytes were queued before F2, so they are typed before the text is saved.
    edit({{key_f2}});
    EXPECT_EQ(saved("notes.txt"), "\x82\xc8x\r\n");
    // One beep in total: é and ╚ go in silently and just the snowman is refused.
    EXPECT_EQ(platform::headless::bells(), 1);
}

TEST_F(Editing, a_text_in_another_set_is_shown_typed_and_saved_in_that_set) {
    ui::set_quiet(false);
    struct Case {
        const char *set;
        const char *typed; // UTF-8 from the terminal, before what the file holds
        const char *file;
        const char *shown; // on screen afterwards
        const char *saved;
        const char *refused; // the note for a letter the set lacks, or none
    };
    const Case cases[] = {
        // "Ответ " and ü, which CP866 lacks, typed before "Да"; the note stays till a key.
        {"CP866", "Ответ ü", "\x84\xa0", "Ответ Да", "\x8e\xe2\xa2\xa5\xe2 \x84\xa0\r\n",
         " That letter has no CP866 character "},
        {"KOI8-R", "Ответ ", "\xe4\xc1", "Ответ Да", "\xef\xd4\xd7\xc5\xd4 \xe4\xc1\r\n", nullptr},
        {"UTF-8", "Ответ ± ",
         "Gr\xc3\xbc\xc3\x9f"
         "e",
         "Ответ ± Grüße",
         "\xd0\x9e\xd1\x82\xd0\xb2\xd0\xb5\xd1\x82 \xc2\xb1 Gr\xc3\xbc\xc3\x9f"
         "e\r\n",
         nullptr},
        {"LATIN-1", "é €",
         "Gr\xfc\xdf"
         "e",
         "é Grüße",
         "\xe9 Gr\xfc\xdf"
         "e\r\n",
         " That letter has no LATIN-1 character "},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.set);
        // A fresh script per case, so that screens.back() below belongs to the set being tested.
        script() = Script{};
        // The bell count runs on through the cases, so each one compares with the count at its
        // start.
        const int bells = platform::headless::bells();
        session.file_name = "notes.txt";
        session.text_set = platform::charset_named(k.set).value();
        ASSERT_TRUE(platform::write_whole_file("notes.txt", k.file));
        platform::headless::push_terminal_bytes(k.typed);
        // The empty first batch adds no keys. F2 is given once the terminal's bytes are used up,
        // and the screen recorded at that moment shows the typed text and a possible note.
        edit({{}, {key_f2}});
        const std::string &screen = script().screens.back();
        EXPECT_NE(screen.find(k.shown), std::string::npos) << screen;
        // The file had no line end; saving adds one. A refused letter leaves no trace, while the
        // blank typed before it stays.
        EXPECT_EQ(saved("notes.txt"), k.saved);
        EXPECT_EQ(platform::headless::bells() - bells, k.refused ? 1 : 0);
        if (k.refused) {
            EXPECT_NE(screen.find(k.refused), std::string::npos) << screen;
        }
    }
}

// Alt-P and a named key types the byte of its code, as the text's set has it.
TEST_F(Editing, a_literal_named_key_is_stored_as_its_byte_in_any_set) {
    for (const char *set : {"CP437", "CP866", "UTF-8"}) {
        SCOPED_TRACE(set);
        script() = Script{};
        session.file_name = "notes.txt";
        session.text_set = platform::charset_named(set).value();
        ASSERT_TRUE(platform::write_whole_file("notes.txt", ""));
        // Alt-P covers one key, so it is typed twice. Without it Ctrl-B would move the cursor;
        // here it is stored as its code, 'B' - 'A' + 1 = 2.
        edit({{ui::alt_letter_key('P'), key_f1, ui::alt_letter_key('P'), ctrl('B'), key_f2}});
        // F1 is 187: the box corner of code page 437 and CP866; UTF-8 gets that corner.
        EXPECT_EQ(saved("notes.txt"),
                  std::string(set) == "UTF-8" ? "\xe2\x95\x97\x02\r\n" : "\xbb\x02\r\n");
    }
}

TEST_F(Editing, the_f1_macro_types_its_text_with_enters_and_the_addressee) {
    session.file_name = "notes.txt";
    ASSERT_TRUE(platform::write_whole_file("notes.txt", ""));
    ASSERT_TRUE(platform::write_whole_file("BREVMACR.DEF", "187 Hi|*T|\r\n"));
    edit({{alt_m, key_f1, key_f2}});
    // The macro's first "|" ends the line "Hi", *T becomes the fixture's addressee Alpha Beta with
    // an underscore for the blank, and the second "|" ends that line.
    EXPECT_EQ(saved("notes.txt"), "Hi\r\nAlpha_Beta\r\n");
}

TEST_F(Editing, a_key_without_a_macro_is_an_undefined_macro_key) {
    session.file_name = "notes.txt";
    ASSERT_TRUE(platform::write_whole_file("notes.txt", ""));
    ASSERT_TRUE(platform::write_whole_file("BREVMACR.DEF", "187 Hi\r\n"));
    // The first Escape dismisses the note. The second answers the macro prompt, after which "ok"
    // is typed as plain text.
    edit({{alt_m, 'q'}, {key_escape, alt_m, key_escape, "ok", key_f2}});
    EXPECT_NE(script().screens[1].find(" Undefined macro key "), std::string::npos);
    EXPECT_EQ(saved("notes.txt"), "ok\r\n");
}

TEST_F(Editing, ctrl_q_quotes_a_reply_with_the_addressees_initials) {
    ASSERT_TRUE(platform::write_whole_file("MSGTMP", "\r\nHello\r\n DB> earlier\r\n\r\nme\r\n"));
    // With wrap off the lines are saved as they stand, so the quoted lines can be compared one by
    // one.
    wrap_on = false;
    edit({{ctrl('Q'), key_f2}});
    // The leading blank line is passed over, "Hello" gets the initials of Alpha Beta, and a line
    // already quoted gets one more ">" instead of a second prefix. Quoting stops at the next blank
    // line, so "me" stays as it is.
    EXPECT_EQ(saved(), "\r\n AB> Hello\r\n DB>> earlier\r\n\r\nme\r\n");
}

// In a UTF-8 message the initials are whole letters, and Alt-Q takes a quote string in
// any letters.
TEST_F(Editing, a_utf8_reply_is_quoted_with_whole_letters) {
    session.text_set = platform::charset_named("UTF-8").value();
    base.current_header.to = "Иван Петров";
    ASSERT_TRUE(platform::write_whole_file("MSGTMP", "Привет\r\n\r\nДа\r\n"));
    wrap_on = false;
    // The first Ctrl-Q uses the initials ИП. Alt-Q then opens the quote string, Ctrl-Y empties it,
    // and Ж (0x416) with ">" replaces it for the second paragraph.
    edit({{ctrl('Q'), key_down, ui::key_alt_q, ctrl('Y'), ui::character_key(0x416), '>', key_f10,
           ctrl('Q'), key_f2}});
    EXPECT_EQ(saved(), " ИП> Привет\r\n\r\nЖ> Да\r\n");
}

TEST_F(Editing, message_keys_flip_wrap_at_save) {
    edit({{ctrl('W')}, {key_escape, "x", key_f2}});
    // The note is a pop-up, which is why the next batch begins with Escape before it types.
    EXPECT_NE(script().screens[1].find(" Wrap at save off "), std::string::npos);
    EXPECT_FALSE(wrap_on);
    // With wrap on, the same line would be saved as "x\r"; the \r\n shows that the new setting
    // holds for this very save.
    EXPECT_EQ(saved(), "x\r\n");
}

namespace {
// Really runs the command, so the test sees what the shell makes of it and not just the command's
// text.
void run_it(void *, const platform::ShellCommand &command) {
    (void)platform::run_command(command);
}
} // namespace

TEST_F(Editing, fkey_commands_never_run_message_fields) {
    // To a shell the semicolon would end one command and begin another, so a sender put in as bare
    // text would create the file PWNED.
    base.current_header.from = "x; touch PWNED";
    session.function_keys = {"printf '%s' *f > sender.txt"};
    session.hooks.shell_out = run_it;
    edit({{key_alt_f1, key_f2}});
    EXPECT_FALSE(platform::file_exists("PWNED"));
    // The sender reaches printf as a single argument and is written out unchanged.
    EXPECT_EQ(saved("sender.txt"), "x; touch PWNED");
}

TEST_F(Editing, file_functions_write_and_read_blocks) {
    session.file_name = "notes.txt";
    ASSERT_TRUE(platform::write_whole_file("notes.txt", "a\r\nb\r\n"));
    // The file exists already, so writing to it raises questions: n in the second batch and y in
    // the third lead to appending, which keeps "old".
    ASSERT_TRUE(platform::write_whole_file("part.txt", "old\r\n"));
    // Write line b to part.txt, appending to it; then read part.txt in before line a.
    edit({{key_down, key_f5, key_f6, 161, 'w', "part.txt", key_enter},
          {'n'},
          {'y', key_ctrl_home, 147, "part.txt", key_enter, key_f10, key_f2}});
    EXPECT_EQ(saved("part.txt"), "old\r\nb\r\n");
    // Both lines of part.txt come in above a. Line b also keeps its old place, as it was written
    // out and not moved.
    EXPECT_EQ(saved("notes.txt"), "old\r\nb\r\na\r\nb\r\n");
}

TEST_F(Editing, with_scroll_lock_on_deleting_rewraps_the_paragraph) {
    session.file_name = "notes.txt";
    ASSERT_TRUE(
        platform::write_whole_file("notes.txt", "one two three\r\nfour five\r\n\r\nsix\r\n"));
    // Without Scroll Lock the lines stay; with it (F12 here) the next line's words move up.
    edit({{ctrl('D')}, {key_f12, ctrl('D'), key_f2}});
    // Recorded after the first Ctrl-D, which deleted "one " with Scroll Lock still off: the second
    // line has not moved.
    EXPECT_NE(script().screens[1].find("│two three "), std::string::npos);
    EXPECT_NE(script().screens[1].find("│four five "), std::string::npos);
    // The second Ctrl-D deletes "two ", and "four five" moves up behind "three". The blank line
    // ends the paragraph, so "six" stays where it is.
    EXPECT_EQ(saved("notes.txt"), "three four five\r\n\r\nsix\r\n");
    EXPECT_TRUE(ui::scroll_lock_on());
}

TEST_F(Editing, without_memory_for_the_text_the_work_files_go) {
    // Static, so that the hook can set it without a capture; it is reset on the next line because
    // it keeps its value if the test runs again.
    static bool deleted = false;
    deleted = false;
    session.hooks.delete_work_files = [](void *) { deleted = true; };
    // The limit is in force for the editor's run alone and is lifted before the checks, which
    // allocate strings themselves.
    platform::set_allocation_limit(1000);
    writer::run_editor(session);
    platform::set_allocation_limit(0);
    EXPECT_TRUE(deleted);
    EXPECT_NE(screen_text().find("Out of memory"), std::string::npos);
}

TEST_F(Editing, moving_keys_show_their_place_in_the_frame) {
    session.file_name = "notes.txt";
    struct Case {
        std::vector<Input> keys;
        const char *position; // line | column, from 1
    };
    const Case cases[] = {
        {{key_end}, "  1 | 12 "},
        {{key_ctrl_right, key_ctrl_right}, "  2 | 1  "},
        {{key_down, key_ctrl_left}, "  1 | 7  "},
        {{key_tab}, "  1 | 5  "}, // insert mode types blanks up to the stop
        {{key_insert, key_tab, key_tab}, "  1 | 9  "},
        {{key_down, key_shift_tab}, "  1 | 77 "}, // from column 0: the line above's last stop
        {{key_ctrl_end}, "  4 | 1  "},
        {{key_page_down}, " 19 | 1  "},
        {{key_page_down, key_page_up}, "  1 | 1  "},
        {{key_right, ctrl('B')}, " 18 | 1  "},
        {{key_down, key_down, key_ctrl_page_down}, "  4 | 1  "},
        {{key_left}, "  1 | 1  "}, // nothing before the grid's first cell
    };
    for (const Case &c : cases) {
        // Written again for each case, so that the blanks typed by Tab in one cannot shift the
        // positions in the next.
        ASSERT_TRUE(platform::write_whole_file("notes.txt", "hello world\r\nsecond\r\nthird\r\n"));
        script() = Script{};
        // The second batch leaves the editor; its screen is recorded before those keys are given
        // and so shows where the case's keys led.
        edit({c.keys, {ctrl('A'), 'y'}});
        ASSERT_EQ(script().screens.size(), 2u);
        const std::string &shown = script().screens[1];
        // The search starts before the final newline and finds the one ahead of the last row, so
        // just the frame's bottom line is examined.
        const std::string bottom = shown.substr(shown.rfind('\n', shown.size() - 2));
        EXPECT_NE(bottom.find(c.position), std::string::npos)
            << platform::keys::key_name(c.keys.front().key) << ": " << bottom;
    }
}

TEST_F(Editing, without_a_terminal_the_editor_ends_at_once_and_keeps_a_text_file) {
    ui::screen_open(platform::headless::start_batch());
    session.file_name = "notes.txt";
    ASSERT_TRUE(platform::write_whole_file("notes.txt", "kept\r\n"));
    // Called directly, with no batches queued: the editor has to return by itself, without waiting
    // for a key.
    writer::run_editor(session);
    EXPECT_EQ(saved("notes.txt"), "kept\r\n");
}
