// Fills the mini editor's session from the program state and runs it.
#include "app/editor_glue.h"

#include "app/shell_out.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ui/popup.h"
#include "writer/editor.h"
#include "writer/macro_prompts.h"
#include "writer/origins.h"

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
    (void)platform::file_delete("MSGTMP");
    (void)platform::file_delete("MSGTMP.INF");
}

} // namespace

void set_editor_state(ProgramState *state) {
    editor_state() = state;
}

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
    s.hooks.edit_default_origin = edit_origin;
    s.hooks.delete_work_files = delete_work_files;
    writer::run_editor(s);
    editor_state() = before;
}

void run_mini_editor_on(const std::string &file) {
    if (ProgramState *st = editor_state())
        run_mini_editor(*st, file);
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
    // The name is typed text: quoted, so blanks and shell characters stay in it.
    std::string command = editor + " " + platform::shell_quote(name);
    ShellOut(command);
}

} // namespace app
