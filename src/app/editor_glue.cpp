// Fills the mini editor's session from the program state and runs it. The editor's hooks
// carry no state, so the state of the run in progress is kept here meanwhile.
#include "app/editor_glue.h"

#include "app/shell_out.h"
#include "app/writer_glue.h"
#include "platform/process.h"
#include "ui/popup.h"
#include "writer/editor.h"
#include "writer/macro_prompts.h"
#include "writer/origins.h"
#include "writer/post_message.h"

namespace app {
namespace {

ProgramState *&editor_state() {
    static ProgramState *state = nullptr;
    return state;
}

void edit_origin() {
    if (ProgramState *st = editor_state())
        writer::edit_default_origin(st->default_origin);
}

void delete_work_files() {
    if (ProgramState *st = editor_state())
        writer::delete_work_files(writer_context(*st));
}

// Ctrl-E: the header form of composing, then the header shown again above the window.
void edit_header() {
    ProgramState *st = editor_state();
    if (!st)
        return;
    writer::WriterContext &c = writer_context(*st);
    if (!c.hooks.edit_header) {
        writer::not_available_yet();
        return;
    }
    (void)c.hooks.edit_header(writer::HeaderFormMode::new_message);
    writer::show_current_header(c);
}

} // namespace

void run_mini_editor(ProgramState &state, const std::string &file) {
    ProgramState *before = editor_state();
    editor_state() = &state;
    writer::EditorSession s;
    s.file_name = file;
    s.base = &state.base;
    s.wrap_on = &state.wrap_on;
    s.always_default_origin = &state.always_default_origin;
    s.function_keys.assign(state.function_key_commands.begin(), state.function_key_commands.end());
    s.hooks.shell_out = ShellOut;
    s.hooks.edit_header = edit_header;
    s.hooks.edit_default_origin = edit_origin;
    s.hooks.delete_work_files = delete_work_files;
    writer::run_editor(s);
    editor_state() = before;
}

void edit_text_file(ProgramState &state) {
    const std::string name = writer::answer_or_die("File to edit:", 78);
    if (name.empty())
        return;
    const std::string &editor = state.settings.text_editor;
    if (editor.empty()) {
        run_mini_editor(state, name);
        return;
    }
    // The name is typed text: a value of its own, so blanks and shell characters stay in it.
    platform::ShellCommand edit(editor + " ");
    platform::shell_command_add_file_name(edit, name);
    ShellOut(edit);
}

} // namespace app
