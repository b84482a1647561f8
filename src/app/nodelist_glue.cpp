// The nodelist session and the header editor's hooks, filled from the program state.
#include "app/nodelist_glue.h"

#include "app/main_menu_reader.h"
#include "app/shell_out.h"
#include "nodelist_ui/lookup.h"
#include "reader/choose_lists.h"
#include "reader/selection_dialogs.h"
#include "tools/address_book_ui.h"

namespace app {
namespace {

bool select_area(void *context) {
    reader::Session s = position_session(environment_of(context).state);
    return reader::area_number_dialog(s).chosen;
}

bool select_message(void *context) {
    reader::Session s = position_session(environment_of(context).state);
    return reader::message_number_dialog(s).chosen;
}

void choose_user_name(void *context) {
    ProgramState &st = environment_of(context).state;
    reader::choose_user_name(st.user_names, st.identity.current_user_name);
}

void choose_address(void *context) {
    ProgramState &st = environment_of(context).state;
    reader::choose_address(st.own_addresses, st.identity.current_address);
}

void shell_out(void *, const platform::ShellCommand &command) {
    ShellOut(command);
}

} // namespace

nodelist::NodelistSession nodelist_session_of(ProgramState &state) {
    // The index, address and area entry are pointers into the state, so the session sees a later
    // change of area or address and must not outlive the state.
    nodelist::NodelistSession s;
    s.index = &state.nodelist_index;
    s.dir = state.settings.nodelist;
    // The setting is a negative one, so it is turned round here.
    s.reload = !state.settings.no_nodelist;
    s.current_address = &state.identity.current_address;
    s.current_area = &state.base.current_area_entry;
    s.check = state.settings.nodelist_check;
    return s;
}

// Edits the state's current header in place; edit_header_over is for callers that bring their own
// base, identity and header.
int edit_current_header(Environment &env, writer::HeaderEditMode mode) {
    return edit_header_over(env, env.state.base, env.state.identity, env.state.base.current_header,
                            mode);
}

namespace {

writer::HeaderEditorContext header_editor_context(Environment &env, msgbase::MessageBaseState &base,
                                                  const msgbase::Identity &identity,
                                                  writer::HeaderEditMode mode) {
    ProgramState &state = env.state;
    writer::HeaderEditorContext c;
    // Base and identity come from the caller and may be other than the state's, while the domain,
    // charset and function keys are always the state's. The hooks too work on the state, whatever
    // base was passed.
    c.base = &base;
    c.identity = &identity;
    c.destination_domain = &state.destination_domain;
    c.message_charset = &state.message_charset;
    c.address_book = tools::address_book_path(state.base.current_path);
    c.packed_users = &state.settings.packed_users;
    c.function_key_commands = &state.function_key_commands;
    // In stored mode the writer's text set is not handed over and the field keeps its default.
    if (mode != writer::HeaderEditMode::stored)
        c.text_set = &env.writer.text_set;
    c.nodelist = &env.nodelist;
    c.hooks.context = &env;
    c.hooks.select_area = select_area;
    c.hooks.select_message = select_message;
    c.hooks.choose_user_name = choose_user_name;
    c.hooks.choose_address = choose_address;
    c.hooks.shell_out = shell_out;
    return c;
}

} // namespace

int edit_header_over(Environment &env, msgbase::MessageBaseState &base,
                     const msgbase::Identity &identity, msgbase::MessageHeader &header,
                     writer::HeaderEditMode mode) {
    writer::HeaderEditorContext c = header_editor_context(env, base, identity, mode);
    return writer::edit_header(c, header, mode);
}

// Has the form of the reader's edit_header hook; the context is the environment that session_of
// put there.
int edit_stored_header(void *context) {
    return edit_current_header(environment_of(context), writer::HeaderEditMode::stored);
}

// Builds the same context as a header edit but calls choose_attribute_change instead of
// edit_header, with the current header and the caller's change as arguments.
bool choose_marked_attributes(void *context, msgbase::HeaderChange &change) {
    Environment &env = environment_of(context);
    // Over stored messages, as the header editor's stored mode.
    writer::HeaderEditorContext c = header_editor_context(env, env.state.base, env.state.identity,
                                                          writer::HeaderEditMode::stored);
    return writer::choose_attribute_change(c, env.state.base.current_header, change);
}

} // namespace app
