// The nodelist session and the header editor's hooks, filled from the program state.
#include "app/nodelist_glue.h"

#include "app/main_menu_reader.h"
#include "app/shell_out.h"
#include "nodelist_ui/lookup.h"
#include "reader/choose_lists.h"
#include "reader/selection_dialogs.h"
#include "ui/key_codes.h"

namespace app {
namespace {

// The state the hooks work on while the header editor runs; the hooks are plain
// function pointers.
ProgramState *editing = nullptr;
ProgramState *connected = nullptr;

bool select_area() {
    reader::Session s = position_session(*editing);
    return reader::area_number_dialog(s).chosen;
}

bool select_message() {
    reader::Session s = position_session(*editing);
    return reader::message_number_dialog(s).chosen;
}

void choose_user_name() {
    reader::choose_user_name(editing->user_names, editing->identity.current_user_name);
}

void choose_address() {
    reader::choose_address(editing->own_addresses, editing->identity.current_address);
}

} // namespace

NodelistConnection::~NodelistConnection() {
    nodelist::nodelist_session() = nodelist::NodelistSession{};
    connected = nullptr;
}

NodelistConnection::NodelistConnection(ProgramState &state) {
    connected = &state;
    nodelist::NodelistSession &s = nodelist::nodelist_session();
    s.index = &state.nodelist_index;
    s.dir = state.settings.nodelist;
    s.reload = !state.settings.no_nodelist;
    s.current_address = &state.identity.current_address;
    s.current_area = &state.base.current_area_entry;
    s.check = state.settings.nodelist_check;
}

int edit_current_header(ProgramState &state, writer::HeaderEditMode mode) {
    writer::HeaderEditorContext c;
    c.base = &state.base;
    c.identity = &state.identity;
    c.destination_domain = &state.destination_domain;
    c.packed_users = &state.settings.packed_users;
    c.function_key_commands = &state.function_key_commands;
    c.hooks.select_area = select_area;
    c.hooks.select_message = select_message;
    c.hooks.choose_user_name = choose_user_name;
    c.hooks.choose_address = choose_address;
    c.hooks.shell_out = ShellOut;
    ProgramState *outer = editing;
    editing = &state;
    int key = writer::edit_header(c, state.base.current_header, mode);
    editing = outer;
    return key;
}

int edit_connected_header() {
    return connected ? edit_current_header(*connected, writer::HeaderEditMode::stored)
                     : ui::key_escape;
}

} // namespace app
