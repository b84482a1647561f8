// The reader cannot see ProgramState; it gets the parts it uses, and its colour keys are
// written back to the settings afterwards so the change lasts for the run.
#include "app/main_menu_reader.h"
#include "app/nodelist_glue.h"

#include "app/shell_out.h"
#include "app/tools_glue.h"
#include "app/writer_glue.h"

#include "msgbase/area_table.h"
#include "nodelist_ui/nodelist_editor.h"
#include "reader/read_area.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "writer/macro.h"

#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// Gives the reader a session over the program state, runs it and takes the changed colours back.
// position_session fills the position part, and session_of adds the line table, colours, toggles
// and the hooks that lead back to the shell, the writer and the nodelist. The session holds
// pointers into the state and the environment, so it must not outlive them. The colours are a
// copy, which is why run_reader has to store them after the reader returns. change_area serves the
// menu and the scans, and needs no session.
reader::ReaderColours colours_of(const Settings &s) {
    reader::ReaderColours c;
    c.text.text_fore = s.text_color;
    c.text.text_back = s.text_back;
    c.text.kludge_fore = s.kludge_fore;
    c.text.kludge_back = s.kludge_back;
    c.text.quote_fore = s.quote_fore;
    c.text.quote_back = s.quote_back;
    c.text.tear_fore = s.tear_fore;
    c.text.tear_back = s.tear_back;
    c.text.orig_fore = s.orig_fore;
    c.text.orig_back = s.orig_back;
    c.text.no_hilite = s.no_hilite;
    c.head_fore = s.head_color;
    c.head_back = s.head_back;
    c.stat_fore = s.stat_color;
    c.stat_back = s.stat_back;
    return c;
}

// Only the text, header and status colours go back; the kludge, quote, tear and origin colours in
// the settings stay as they were.
void keep_colours(Settings &s, const reader::ReaderColours &c) {
    s.text_color = c.text.text_fore;
    s.text_back = c.text.text_back;
    s.head_color = c.head_fore;
    s.head_back = c.head_back;
    s.stat_color = c.stat_fore;
    s.stat_back = c.stat_back;
}

void end_terminal() {
    // The refresh comes first, while there is still a terminal to draw on.
    ui::screen_refresh();
    ui::terminal().shutdown();
}

// The screen goes with the terminal, so the last words are written again after it.
void end_program(int code, const char *last_words) {
    // Asked before the terminal is shut down, because the answer is needed afterwards.
    bool interactive = ui::screen_interactive();
    end_terminal();
    if (interactive && last_words)
        std::fputs(last_words, stdout);
    // std::exit flushes stdout but does not unwind the stack, so the destructors of the locals in
    // main_menu, its window and environment among them, do not run.
    std::exit(code);
}

reader::Session session_of(Environment &env) {
    ProgramState &state = env.state;
    reader::Session s = position_session(state);
    // The state's own buffer seen as bytes, not a copy. run_reader has made sure that it exists.
    s.line_table = {reinterpret_cast<unsigned char *>(state.line_table.bytes.get()),
                    state.line_table.entries};
    s.colours = colours_of(state.settings);
    s.toggles = &state.toggles;
    s.nodelist = &env.nodelist;
    s.pending_assoc_name = &state.pending_assoc_name;
    s.bell = state.settings.bell;
    s.flsearch = state.settings.flsearch;
    s.spawn_view = state.settings.spawn_view;
    s.wrap_command = state.settings.wrap;
    // These are copies, so a change made to them in the session does not reach the state.
    s.function_keys.assign(state.function_key_commands.begin(), state.function_key_commands.end());
    s.kept_junk = &env.kept_junk;
    s.search = &env.search;
    s.print = &env.print;
    s.marks = &env.marks;
    s.hooks.context = &env;
    // The lambdas capture nothing; a hook that needs the environment gets it through the context
    // set above.
    s.hooks.shell_out = [](void *, const platform::ShellCommand &command) { ShellOut(command); };
    s.hooks.expand_command = [](void *, const std::string &command,
                                const msgbase::MessageBaseState &b) {
        return writer::expand_shell_command(command, b);
    };
    s.hooks.run_menu_bar = [](void *, const char *title, const ui::MenuDefinition &menu) {
        return ui::run_menu_bar(title, menu);
    };
    // Does not come back to the reader, since end_program ends in std::exit.
    s.hooks.exit_program = [](void *, int code, const char *last_words) {
        end_program(code, last_words);
    };
    s.hooks.is_addressed_to_user = addressed_to_user;
    s.hooks.reply = writer_reply;
    s.hooks.new_message = writer_new_message;
    s.hooks.net_reply_to_echo = writer_net_reply;
    s.hooks.edit_message_text = writer_edit_text;
    s.hooks.edit_default_origin = writer_edit_origin;
    s.hooks.return_receipt = writer_return_receipt;
    s.hooks.move_message = writer_move_message;
    s.hooks.move_marked = writer_move_marked;
    s.hooks.choose_attributes = choose_marked_attributes;
    s.hooks.edit_nodelist = [](void *context) {
        nodelist::edit_nodelist(environment_of(context).nodelist);
    };
    s.hooks.edit_header = edit_stored_header;
    s.hooks.echo_breakdown = echo_breakdown_hook;
    return s;
}

} // namespace

bool addressed_to_user(void *, msgbase::MessageHeader &header,
                       const std::vector<std::string> &user_names, std::uint16_t user_number) {
    return is_addressed_to_user(header, user_names, user_number);
}

reader::Session reader_session(Environment &env) {
    return session_of(env);
}

// Sets no hooks and no context, so a caller whose dialog needs one must add it, as the message
// scanner's session does for the test on the addressee.
reader::Session position_session(ProgramState &state) {
    reader::Session s;
    s.base = &state.base;
    s.lastread = &state.lastread_table;
    s.areas = &state.area_table;
    s.area_settings = area_settings(state);
    s.identity = &state.identity;
    s.user_number = state.settings.user_number;
    return s;
}

void run_reader(Environment &env, bool personal, bool tour) {
    ProgramState &state = env.state;
    // Without a line table the reader is not started; the call returns with nothing shown and
    // nothing changed.
    if (!state.line_table.bytes)
        return;
    reader::Session s = session_of(env);
    reader::read_area(s, personal, tour);
    keep_colours(state.settings, s.colours);
}

// Selects first and counts afterwards; area 0 counts as 0 without a look at the files.
// current_message stays as it was: reload_areas clamps it after the call, and scan_all_areas puts
// the old one back before it.
void change_area(ProgramState &state, std::uint16_t area) {
    state.base.current_area = area;
    (void)msgbase::select_area(state.area_table, area_settings(state), area,
                               state.base.current_area_entry, state.identity);
    state.base.message_count = area ? msgbase::count_messages(state.base.current_path, area) : 0;
}

} // namespace app
