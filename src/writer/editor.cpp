// The editor's window and key loop: each key from the typeahead or the keyboard goes
// through one table to the edit it stands for; the window shows the grid around the
// cursor after every key.
#include "writer/editor.h"

#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/scroll_lock.h"
#include "ui/ansi_console.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/window.h"
#include "writer/editor_screen.h"
#include "writer/macro.h"
#include "writer/macro_prompts.h"
#include "writer/writer_context.h"

#include <algorithm>
#include <cstdio>

namespace writer {
namespace {

// Without the console's own Scroll Lock, the switch key of ui/keys.h stands in for it.
bool scroll_lock() {
    if (std::optional<bool> led = platform::console_scroll_lock())
        return *led;
    return ui::scroll_lock_on();
}

void not_available_yet() {
    ui::show_note(" Not available yet ");
    ui::wait_key_and_dismiss();
}

// Macros and shell commands are expanded against a base; without one, a shared empty state stands
// in, so callers need no null check.
const msgbase::MessageBaseState &base_of(const Editor &e) {
    static const msgbase::MessageBaseState none;
    return e.s.base ? *e.s.base : none;
}

bool is_message(const Editor &e) {
    return is_message_work_file(e.s.file_name);
}

void type_char(Editor &e, char32_t ch) {
    if (!editor_type(e.t, ch))
        ui::show_error(" End of Buffer ");
}

// A typed character goes in when the set the text is stored in has it; one the set lacks
// is refused aloud, never dropped or replaced unseen.
void type_character(Editor &e, int key) {
    // Control codes below 0x20 are refused just like letters the set lacks; the literal key is the
    // way to put one in.
    const char32_t c = ui::key_code_point(key);
    if (c < 0x20 || !platform::charset_holds(e.s.text_set, c)) {
        ui::beep();
        ui::show_error(platform::charset_is_cp437(e.s.text_set)
                           ? " That letter has no code page 437 character "
                           : " That letter has no " + e.s.text_set.name + " character ");
        return;
    }
    type_char(e, c);
}

// Vertical moves are clamped so that t.line stays within 0 to max_lines - 1, a valid line of the
// grid.
Then move(Editor &e, int key) {
    EditorText &t = e.t;
    switch (key) {
    case ui::key_left:
        editor_left(t);
        break;
    case ui::key_right:
        editor_right(t);
        break;
    case ui::key_up:
        t.line = std::max(t.line - 1, 0);
        break;
    case ui::key_down:
        t.line = std::min(t.line + 1, t.max_lines - 1);
        break;
    case ui::key_ctrl_left:
        editor_word_left(t);
        break;
    case ui::key_ctrl_right:
        editor_word_right(t);
        break;
    case ui::key_home:
        t.col = 0;
        break;
    case ui::key_end:
        editor_end_of_line(t);
        break;
    case ui::ctrl_key('T'):
        t.line = e.top;
        t.col = 0;
        break;
    case ui::ctrl_key('B'):
        // The window can reach past the end of a short grid, so its bottom row is limited to the
        // last grid line.
        t.line = std::min(e.top + e.rows - 1, t.max_lines - 1);
        editor_end_of_line(t);
        break;
    case ui::key_page_up:
        e.top = std::max(e.top - e.rows, 0);
        t.line = e.top;
        t.col = 0;
        break;
    case ui::key_page_down:
        // With 100 lines and 18 rows, top stops at 82, where the window is still full. The inner
        // max keeps the upper bound at 0 or more when the grid is shorter than the window;
        // std::clamp requires that it not lie below the lower one.
        e.top = std::clamp(e.top + e.rows, 0, std::max(t.max_lines - e.rows, 0));
        t.line = e.top;
        break;
    case ui::key_ctrl_page_up:
        editor_paragraph_up(t);
        break;
    case ui::key_ctrl_page_down:
        editor_paragraph_down(t);
        break;
    case ui::key_ctrl_home:
        t.line = 0;
        t.col = 0;
        break;
    default: { // Ctrl-End
        const int last = std::max(editor_last_text_line(t), 0);
        e.top = (last / e.rows) * e.rows;
        t.line = std::min(editor_last_text_line(t) + 1, t.max_lines - 1);
        t.col = 0;
        break;
    }
    }
    return Then::stay;
}

Then edit(Editor &e, int key) {
    EditorText &t = e.t;
    switch (key) {
    case ui::key_enter:
        if (!editor_enter(t)) // the grid is full: no line is split off
            ui::show_error(" End of Buffer ");
        break;
    case ui::key_tab:
        if (!editor_tab(t))
            ui::show_error(" End of Buffer ");
        break;
    case ui::key_shift_tab:
        editor_back_tab(t);
        break;
    case ui::key_backspace:
        (void)editor_backspace(t);
        break;
    case ui::key_delete:
        editor_delete_char(t);
        break;
    case ui::ctrl_key('D'):
        editor_delete_word(t);
        break;
    case ui::ctrl_key('Y'):
    case ui::key_alt_d:
        editor_delete_line(t, t.line);
        break;
    case ui::key_alt_y:
        editor_clear_to_end(t);
        break;
    case ui::key_insert:
        t.insert = !t.insert;
        break;
    case ui::key_alt_b:
    case ui::key_f4:
        if (!editor_reformat(t, false))
            ui::beep();
        break;
    default:
        break;
    }
    return Then::stay;
}

// The marking keys return at once; only copying, moving and deleting leave a result to report. Of
// the failures, onto_itself gets an explanation and the others just beep.
Then block(Editor &e, int key) {
    EditorText &t = e.t;
    BlockResult r = BlockResult::done;
    switch (key) {
    case ui::key_f5:
        editor_mark_begin(t);
        return Then::stay;
    case ui::key_f6:
        editor_mark_end(t);
        return Then::stay;
    case ui::key_alt_u:
    case ui::key_f10:
        t.block_begin = 0;
        t.block_end = 0;
        return Then::stay;
    case ui::key_f7:
    case ui::key_f8:
        // F7 and F8 run the same routine and differ only in this flag.
        r = editor_block_copy(t, key == ui::key_f7);
        break;
    default: // F9
        r = editor_block_delete(t);
        break;
    }
    if (r == BlockResult::onto_itself) {
        ui::show_error("Can't move/copy a block onto itself");
        ui::wait_key_and_dismiss();
    } else if (r != BlockResult::done) {
        ui::beep();
    }
    return Then::stay;
}

Then erase(Editor &e, int) {
    // The default is no: Enter, like any answer but Y, keeps the text.
    if (yes_no(" Erase text window\n Are you sure? (y/N)") == 'Y') {
        editor_clear(e.t);
        e.top = 0;
    }
    return Then::stay;
}

Then quoting(Editor &e, int key) {
    // Starting does not quote the whole text here: while quote_mode is set, key_loop calls
    // editor_quote_step once per round.
    if (key == ui::ctrl_key('Q'))
        editor_start_quoting(e.t);
    else
        editor_unquote(e.t);
    return Then::stay;
}

Then quote_string(Editor &e, int) {
    ui::set_help_topic("quotshelp ", 2, 2);
    const platform::Charset &set = e.s.text_set;
    // The quote is held as code points but the prompt works on bytes, so it is encoded in the
    // text's set going in and decoded coming out.
    const std::string q = answer_or_die("Enter quote string:", 6,
                                        platform::charset_encode(set, e.t.quote), 'a', &set);
    // An empty answer keeps the quote string as it was. Otherwise one shorter than six characters
    // gets a closing blank, so ">>" becomes ">> ", while "abcdef" stays unchanged.
    if (!q.empty()) {
        e.t.quote = platform::charset_decode(set, q);
        if (e.t.quote.size() < 6 && e.t.quote.back() != U' ')
            e.t.quote += U' ';
    }
    ui::set_help_topic("edithelp  ", 2, 2);
    return Then::stay;
}

// The next key after a note, with its help topic meanwhile.
int key_after_note(const char *note, const char *topic, int (*read_key)() = ui::get_key) {
    // The topic goes back to the editor's own before the key is returned, and the note is closed,
    // so callers act on the key with the screen and help as they were. The reader is a parameter
    // because macro needs a different one from literal.
    ui::set_help_topic(topic, 2, 2);
    ui::show_note(note);
    const int key = read_key();
    ui::close_pending_popup();
    ui::set_help_topic("edithelp  ", 2, 2);
    return key;
}

Then literal(Editor &e, int) {
    // The key is read here and not through run_key, so a key bound in editor_keys is inserted
    // instead of carried out.
    const int key = key_after_note(" Press literal key: ", "lithelp   ");
    if (ui::is_character_key(key) && key >= 0x80) {
        type_character(e, key);
        return Then::stay;
    }
    // A named key goes in as the byte of its code, a character of the text's set; a NUL
    // would end the stored text.
    if ((key & 0xFF) != 0)
        type_char(e, platform::charset_decode(e.s.text_set,
                                              std::string(1, static_cast<char>(key & 0xFF)))[0]);
    return Then::stay;
}

Then macro(Editor &e, int) {
    const int key = key_after_note(" Press macro key: ", "macrohelp ", ui::get_key_with_help_key);
    // run_macro receives the session's typeahead; what it puts there is read by next_key ahead of
    // the keyboard. A result of 0 is reported as undefined, except for Escape, which is the way to
    // back out.
    if (run_macro(key, base_of(e), e.s.typeahead) == 0 && key != ui::key_escape) {
        ui::show_error(" Undefined macro key ");
        ui::wait_key_and_dismiss();
    }
    return Then::stay;
}

// The command has the screen while it runs, so the editor must be drawn again afterwards. Without
// the hook nothing was disturbed and no redraw is needed.
void shell(Editor &e, const platform::ShellCommand &command) {
    if (!e.s.hooks.shell_out) {
        not_available_yet();
        return;
    }
    e.s.hooks.shell_out(e.s.hooks.context, command);
    editor_draw(e, true);
}

Then function_key(Editor &e, int key) {
    // Alt-F1 gives slot 0 and Alt-F10 slot 9. run_key passes only keys in that range, so the
    // difference cannot be negative; a missing or empty slot does nothing.
    const std::size_t slot = static_cast<std::size_t>(key - ui::key_alt_f1);
    if (slot < e.s.function_keys.size() && !e.s.function_keys[slot].empty())
        shell(e, expand_shell_command(e.s.function_keys[slot], base_of(e)));
    return Then::stay;
}

Then jump_to_shell(Editor &e, int) {
    shell(e, "");
    return Then::stay;
}

Then message_toggles(Editor &e, int key) {
    // These keys act on a message body only; in any other file they are ignored.
    if (!is_message(e))
        return Then::stay;
    if (key == ui::ctrl_key('E')) {
        if (!e.s.hooks.edit_header)
            not_available_yet();
        else
            e.s.hooks.edit_header(e.s.hooks.context);
        editor_draw(e, true);
        return Then::stay;
    }
    // Without toggles the reference binds to scratch, so the flip is lost when the function
    // returns.
    bool scratch = false;
    bool &flag = key == ui::ctrl_key('O')
                     ? (e.s.toggles ? e.s.toggles->always_default_origin : scratch)
                     : (e.s.toggles ? e.s.toggles->wrap_on : scratch);
    flag = !flag;
    if (key == ui::ctrl_key('W')) {
        ui::show_note(flag ? " Wrap at save on " : " Wrap at save off ");
        ui::wait_key_and_dismiss();
    } else if (flag) {
        if (e.s.hooks.edit_default_origin)
            e.s.hooks.edit_default_origin(e.s.hooks.context);
        else
            not_available_yet();
    } else {
        ui::show_note(" Looking up Origin line in ORIGINS.BBS ");
        ui::wait_key_and_dismiss();
    }
    return Then::stay;
}

// F2 saves without asking. Both questions take Enter as yes, which means discarding after Ctrl-A
// but saving after Alt-X. At the Alt-X question N discards the text, and any other answer, such as
// Escape, goes back to editing.
Then leave(Editor &, int key) {
    if (key == ui::key_f2)
        return Then::save;
    if (key == ui::ctrl_key('A')) {
        const int answer = yes_no(" Abort entry of this\n file? (Y/n)");
        return answer == 'Y' || answer == ui::key_enter ? Then::abort : Then::stay;
    }
    const int answer = yes_no(" Exit Mini Text Editor\n Save file? (Y/n)");
    if (answer == 'Y' || answer == ui::key_enter)
        return Then::save;
    return answer == 'N' ? Then::abort : Then::stay;
}

// All of these keep the editor open. Alt-S drops the result of the save, so a failure there does
// not end the session or start the retry loop of run_editor.
Then files(Editor &e, int key) {
    switch (key) {
    case ui::key_alt_f:
        editor_file_menu(e);
        break;
    case ui::key_alt_s:
        (void)editor_save(e, e.s.file_name, false, false);
        break;
    case ui::key_alt_l:
        editor_load_function(e);
        break;
    case ui::key_alt_c:
        editor_change_name(e);
        break;
    case ui::key_alt_r:
        editor_read_block(e);
        break;
    default: // Alt-W
        editor_write_block(e);
        break;
    }
    return Then::stay;
}

// The key is handed on to run because one handler serves several keys and tells them apart itself.
struct EditorKey {
    int key;
    Then (*run)(Editor &, int);
};

// run_key takes the first row that matches. A new key needs a row here and a case in its handler:
// move, block and files use their default branch for Ctrl-End, F9 and Alt-W, so a row without a
// case would, for example, delete the marked block.
const EditorKey editor_keys[] = {
    {ui::key_enter, edit},
    {ui::key_tab, edit},
    {ui::key_shift_tab, edit},
    {ui::key_backspace, edit},
    {ui::key_delete, edit},
    {ui::ctrl_key('D'), edit},
    {ui::ctrl_key('Y'), edit},
    {ui::key_alt_d, edit},
    {ui::key_alt_y, edit},
    {ui::key_insert, edit},
    {ui::key_alt_b, edit},
    {ui::key_f4, edit},
    {ui::key_left, move},
    {ui::key_right, move},
    {ui::key_up, move},
    {ui::key_down, move},
    {ui::key_ctrl_left, move},
    {ui::key_ctrl_right, move},
    {ui::key_home, move},
    {ui::key_end, move},
    {ui::ctrl_key('T'), move},
    {ui::ctrl_key('B'), move},
    {ui::key_page_up, move},
    {ui::key_page_down, move},
    {ui::key_ctrl_page_up, move},
    {ui::key_ctrl_page_down, move},
    {ui::key_ctrl_home, move},
    {ui::key_ctrl_end, move},
    {ui::key_f5, block},
    {ui::key_f6, block},
    {ui::key_alt_u, block},
    {ui::key_f10, block},
    {ui::key_f7, block},
    {ui::key_f8, block},
    {ui::key_f9, block},
    {ui::key_f3, erase},
    {ui::ctrl_key('Q'), quoting},
    {ui::ctrl_key('U'), quoting},
    {ui::key_alt_q, quote_string},
    {ui::alt_letter_key('P'), literal},
    {ui::alt_letter_key('M'), macro},
    {ui::key_alt_j, jump_to_shell},
    {ui::key_alt_f, files},
    {ui::key_alt_s, files},
    {ui::key_alt_l, files},
    {ui::key_alt_c, files},
    {ui::key_alt_r, files},
    {ui::alt_letter_key('W'), files},
    {ui::ctrl_key('E'), message_toggles},
    {ui::ctrl_key('O'), message_toggles},
    {ui::ctrl_key('W'), message_toggles},
    {ui::key_f2, leave},
    {ui::key_alt_x, leave},
    {ui::ctrl_key('A'), leave},
};

// The next key: from the typeahead (code page 437 text: a byte of 128 or more there is a
// character), else the keyboard.
int next_key(Editor &e) {
    if (!e.s.typeahead.empty()) {
        // The unsigned cast keeps high bytes from turning negative where char is signed. Byte 130
        // is code page 437's é and comes back as a character key; bytes below 128 are returned as
        // plain key codes.
        const auto b = static_cast<unsigned char>(e.s.typeahead.front());
        e.s.typeahead.erase(0, 1);
        return b < 128 ? b : ui::character_key(platform::cp437_to_unicode(b));
    }
    // The scope lasts for this one read, so key_resized comes back to key_loop, which knows how to
    // handle it, and not to the prompts that read keys themselves.
    const ui::ResizeKeyScope follow_size(e.laid_out);
    return ui::get_key();
}

// Characters are sorted out first, then Alt-F1 to Alt-F10, and the rest is looked up in the table.
// A key found nowhere is ignored.
Then run_key(Editor &e, int key) {
    if (ui::is_character_key(key)) {
        type_character(e, key);
        return Then::stay;
    }
    if (key >= ui::key_alt_f1 && key <= ui::key_alt_f10)
        return function_key(e, key);
    for (const EditorKey &k : editor_keys)
        if (k.key == key)
            return k.run(e, key);
    return Then::stay;
}

// Returns only save or abort; stay just starts the next round. Saving itself is left to
// run_editor.
Then key_loop(Editor &e) {
    for (;;) {
        // Without a terminal nothing can be typed: every key would be Escape, for ever.
        if (!ui::screen_interactive())
            return Then::abort;
        (void)editor_follow_screen(e);
        // A note (" End of Buffer ", a refused letter) stands over the text till the next
        // key: drawing the text now would wipe it before it was seen.
        const bool note = ui::pending_popup() != nullptr;
        if (!note)
            editor_draw(e, false);
        // Quoting waits until the typeahead is used up. It then does one step per round and reads
        // no key until quote_mode ends, so the window can be drawn between steps.
        if (e.s.typeahead.empty() && e.t.quote_mode) {
            e.t.reflow_as_typed = scroll_lock();
            editor_quote_step(e.t);
            continue;
        }
        const int key = next_key(e);
        if (note)
            ui::close_pending_popup();
        // Nothing to carry out: editor_follow_screen at the top of the next round adapts to the
        // new size.
        if (key == ui::key_resized)
            continue;
        // Read again for each key, so switching Scroll Lock takes effect with the next key typed.
        e.t.reflow_as_typed = scroll_lock();
        const Then then = run_key(e, key);
        if (then != Then::stay)
            return then;
    }
}

// A text emptied by deleting every line is saved empty: the file must not keep what was
// loaded (a reply would be stored as the bare quote).
bool needs_save(const Editor &e) {
    // False only for an empty text whose file is no message and does not exist: leaving such an
    // editor creates no file.
    return e.t.end > 0 || is_message(e) || platform::file_exists(e.s.file_name);
}

void keep_copy(const Editor &e) {
    const std::string bytes =
        editor_save_text(e.t, 0, editor_last_text_line(e.t), false, e.s.text_set);
    const std::size_t slash = e.s.file_name.find_last_of('/');
    // Keeps the closing slash: "work/MSGTMP" gives "work/", and a bare "MSGTMP" gives an empty
    // folder.
    const std::string dir = slash == std::string::npos ? "" : e.s.file_name.substr(0, slash + 1);
    const auto kept = keep_text_copy(bytes, dir, e.s.base ? e.s.base->current_path : "");
    if (!kept)
        return; // nowhere takes it: it stays in the editor
    // A relative path is shown with the current directory in front, so that the user can find the
    // copy later.
    const std::string shown =
        (*kept)[0] == '/' ? *kept : platform::current_directory() + "/" + *kept;
    ui::show_note(" Your text is kept in " + shown + " ");
    ui::wait_key_and_dismiss();
}

} // namespace

bool is_message_work_file(const std::string &name) {
    // The work file may be named with the folder it lies in.
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view base =
        std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the bare name counts, in any case: "work/msgtmp" matches, while "MSGTMP.INF" has ten
    // characters and does not.
    if (base.size() != 6)
        return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (platform::ascii_upper(base[i]) != "MSGTMP"[i])
            return false;
    return true;
}

std::string editor_quote_string(const std::string &to, const platform::Charset &set) {
    // An initial is a whole letter, several bytes of a UTF-8 name.
    const auto initial = [&](std::size_t at) {
        return to.substr(at, platform::charset_char_length(set, to, at));
    };
    // "John Smith" gives " JS> ", "John" gives " J> " and an empty name gives " > ". Only the
    // first blank is looked at, so two blanks between the names leave out the second initial.
    std::string q = " ";
    if (!to.empty() && to[0] != ' ')
        q += initial(0);
    const std::size_t blank = to.find(' ');
    if (blank != std::string::npos && blank + 1 < to.size() && to[blank + 1] != ' ')
        q += initial(blank + 1);
    return q + "> ";
}

void run_editor(EditorSession &s) {
    Editor e{s, {}, {}, 18, 0};
    const ui::Screen &screen = ui::screen();
    const int columns = editor_columns(screen.width);
    const int lines = s.grid_lines > 0 ? s.grid_lines : editor_max_lines(columns);
    // This comes before the window opens, so on failure there is only the message to print and the
    // work files to remove through the hook.
    if (!editor_text_allocate(e.t, columns, lines)) {
        ui::console_write("\nOut of memory\n");
        if (s.hooks.delete_work_files)
            s.hooks.delete_work_files(s.hooks.context);
        return;
    }
    ui::set_help_topic("edithelp  ", 2, 2);
    // Without a window the editor ends before the file is loaded, leaving the file as it is.
    if (!editor_open_window(e))
        return;
    e.t.quote = platform::charset_decode(
        s.text_set,
        editor_quote_string(s.base ? s.base->current_header.to : std::string(), s.text_set));
    editor_load_file(e, 0);
    Then then = key_loop(e);
    // A save that fails (a full disk, a read-only folder) keeps the editor open with the
    // text, a copy of it kept where one fits: the user tries again or aborts.
    while (then == Then::save && needs_save(e) && !e.read_only &&
           !editor_save(e, s.file_name, false, false)) {
        // Reached only after a failed save. The key loop then runs again with the same text;
        // choosing abort there ends the retries, because then is no longer save.
        keep_copy(e);
        editor_draw(e, true);
        then = key_loop(e);
    }
    // Aborting removes the work file of a message; any other file stays on disk as it was last
    // saved.
    if (then == Then::abort && is_message(e))
        (void)platform::file_delete(s.file_name);
    // A file loaded only in part is not written back, since that would cut off the rest; the loop
    // above skips the save for it.
    if (then == Then::save && e.read_only) {
        ui::show_note(" Only part of the file was here: it is left as it was ");
        ui::wait_key_and_dismiss();
    }
    // A note still standing over the text is closed before the window beneath it.
    ui::close_pending_popup();
    editor_close_window(e);
    // Shown after the window closes so that it stays until the caller's next screen.
    if (then == Then::abort)
        ui::show_note(" Aborted ");
}

} // namespace writer
