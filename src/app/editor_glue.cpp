// Fills the mini editor's session from the program state and runs it; the editor's hooks
// get the state as their context.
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

void edit_origin(void *context) {
    writer::edit_default_origin(environment_of(context).state.default_origin);
}

void delete_work_files(void *context) {
    writer::delete_work_files(writer_context(environment_of(context)));
}

// Ctrl-E: the header form of composing, then the header shown again above the window.
void edit_header(void *context) {
    writer::WriterContext &c = writer_context(environment_of(context));
    if (!c.hooks.edit_header) {
        writer::not_available_yet();
        return;
    }
    (void)c.hooks.edit_header(c.hooks.context, writer::HeaderFormMode::new_message);
    writer::show_current_header(c);
}

void shell_out(void *, const platform::ShellCommand &command) {
    ShellOut(command);
}

} // namespace

void run_mini_editor(Environment &env, msgbase::MessageBaseState &base, const std::string &file) {
    ProgramState &state = env.state;
    writer::EditorSession s;
    s.file_name = file;
    s.base = &base;
    s.toggles = &state.toggles;
    s.function_keys.assign(state.function_key_commands.begin(), state.function_key_commands.end());
    s.hooks.context = &env;
    s.hooks.shell_out = shell_out;
    s.hooks.edit_header = edit_header;
    s.hooks.edit_default_origin = edit_origin;
    s.hooks.delete_work_files = delete_work_files;
    // A message's work file is in the set the message is stored in.
    const bool message = writer::is_message_work_file(file);
    if (message)
        s.text_set = env.writer.work_set; // the message's set, unless it failed to go over
    writer::run_editor(s);
    if (message)
        env.writer.work_set = s.text_set;
}

void edit_text_file(Environment &env) {
    const std::string name = writer::answer_or_die("File to edit:", 78);
    if (name.empty())
        return;
    const std::string &editor = env.state.settings.text_editor;
    if (editor.empty()) {
        run_mini_editor(env, env.state.base, name);
        return;
    }
    // The name is typed text: a value of its own, so blanks and shell characters stay in it.
    platform::ShellCommand edit(editor + " ");
    platform::shell_command_add_file_name(edit, name);
    ShellOut(edit);
}

} // namespace app
