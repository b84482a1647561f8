// The writer may not see app/ or the reader, so their pieces reach it as hooks: the shell
// hand-over, the dialogs and editors.
#include "app/writer_glue.h"

#include "app/editor_glue.h"
#include "app/nodelist_glue.h"
#include "app/shell_out.h"
#include "config/console.h"
#include "ui/keys.h"
#include "writer/carbon_dialog.h"
#include "writer/compose.h"
#include "writer/header_editor.h"
#include "writer/move_message.h"
#include "writer/origins.h"
#include "writer/post_message.h"
#include "writer/return_receipt.h"

namespace app {

namespace {

ProgramState *current_state = nullptr;

// The header form over the message being written (or the stored one edited again).
int header_form(writer::HeaderFormMode mode) {
    if (!current_state)
        return ui::key_escape;
    return edit_current_header(*current_state, mode == writer::HeaderFormMode::reedit
                                                   ? writer::HeaderEditMode::reedit
                                                   : writer::HeaderEditMode::new_message);
}

// The reader goes back to its message afterwards; it needs the header it showed too.
void with_reader_message(void (*command)(ProgramState &)) {
    if (!current_state)
        return;
    ProgramState &st = *current_state;
    const std::uint16_t shown = st.base.current_message;
    command(st);
    st.base.current_message = shown;
    (void)msgbase::read_header(st.base, false);
}

void mini_editor(const std::string &file) {
    if (current_state)
        run_mini_editor(*current_state, file);
}

writer::WriterSettings settings_of(const Settings &s) {
    writer::WriterSettings w;
    w.editor = s.editor;
    w.ansi_editor = s.ansi_editor;
    w.template_command = s.template_command;
    w.wrap = s.wrap;
    w.attributes = s.attributes;
    w.netboard = s.netboard;
    w.altboard = s.altboard;
    w.before_quote = s.before_quote;
    w.after_before = s.after_before;
    w.after_quote = s.after_quote;
    w.make_info = s.make_info;
    w.no_point = s.no_point;
    w.no_intl = s.no_intl;
    w.compress = s.compress;
    w.header_colours.head_fore = s.head_color;
    w.header_colours.head_back = s.head_back;
    w.header_colours.stat_fore = s.stat_color;
    w.header_colours.stat_back = s.stat_back;
    return w;
}

} // namespace

writer::WriterContext &writer_context(ProgramState &state) {
    static writer::WriterContext c;
    current_state = &state;
    c.base = &state.base;
    c.areas = &state.area_table;
    c.area_settings = area_settings(state);
    c.identity = &state.identity;
    c.nodelist = &state.nodelist_index;
    c.lastread = &state.lastread_table;
    c.default_origin = &state.default_origin;
    c.destination_domain = &state.destination_domain;
    c.pending_reply_id = &state.pending_reply_id;
    c.pending_assoc_name = &state.pending_assoc_name;
    c.wrap_on = &state.wrap_on;
    c.always_default_origin = &state.always_default_origin;
    c.show_control_lines = &state.show_control_lines;
    c.settings = settings_of(state.settings);
    c.serial_file = state.base.current_path + msgid_serial_file;
    c.hooks.shell_out = ShellOut;
    c.hooks.run_external_editor = shell_out_ran;
    c.hooks.run_editor = mini_editor;
    c.hooks.edit_header = header_form;
    c.hooks.carbon_dialog = writer::carbon_dialog;
    c.hooks.bomb_dialog = writer::bomb_run_dialog;
    return c;
}

void write_new_message(ProgramState &state) {
    writer::new_message(writer_context(state));
}

void write_reply(ProgramState &state) {
    writer::reply(writer_context(state));
}

void write_net_reply(ProgramState &state) {
    writer::net_reply_to_echo(writer_context(state));
}

void write_edited_text(ProgramState &state) {
    writer::edit_message_text(writer_context(state));
}

void write_default_origin(ProgramState &state) {
    writer::edit_default_origin(state.default_origin);
}

void writer_new_message() {
    with_reader_message(write_new_message);
}

void writer_reply() {
    with_reader_message(write_reply);
}

void writer_net_reply() {
    with_reader_message(write_net_reply);
}

void writer_edit_text() {
    with_reader_message(write_edited_text);
}

void writer_edit_origin() {
    if (current_state)
        write_default_origin(*current_state);
}

bool prepare_menu_message(ProgramState &state) {
    writer::WriterContext &c = writer_context(state);
    writer::choose_work_dir(c);
    writer::delete_work_files(c);
    return writer::prepare_new_header(c, writer::ComposeMode::new_message, {});
}

void post_menu_message(ProgramState &state) {
    writer::WriterContext &c = writer_context(state);
    // The mini editor works below the header.
    if (state.settings.editor.empty())
        writer::show_current_header(c);
    (void)writer::post_message(c, "");
    console_out("\x1b[2J");
}

void writer_post_file(const std::string &work_file) {
    if (current_state)
        (void)writer::post_message(writer_context(*current_state), work_file);
}

void writer_return_receipt() {
    if (!current_state)
        return;
    writer::ReceiptContext ctx;
    ctx.base = &current_state->base;
    ctx.identity = &current_state->identity;
    writer::WriterContext &c = writer_context(*current_state);
    writer::choose_work_dir(c);
    ctx.work_file = writer::work_file_name(c);
    ctx.delete_work_files = [] { writer::delete_work_files(writer_context(*current_state)); };
    ctx.post_message = writer_post_file;
    writer::offer_return_receipt(ctx);
}

namespace {

// The header form in new mode over the copy being moved, where the form expects it.
void edit_moved_header(msgbase::MessageHeader &h) {
    if (!current_state)
        return;
    msgbase::MessageHeader &current = current_state->base.current_header;
    std::swap(current, h);
    (void)header_form(writer::HeaderFormMode::new_message);
    std::swap(current, h);
}

} // namespace

void writer_move_message() {
    if (!current_state)
        return;
    ProgramState &st = *current_state;
    static writer::MoveChoices choices; // kept for the rest of the run
    writer::MoveContext ctx;
    ctx.base = &st.base;
    ctx.areas = &st.area_table;
    const msgbase::AreaSettings settings = area_settings(st);
    ctx.settings = &settings;
    ctx.identity = &st.identity;
    ctx.default_origin = st.default_origin;
    ctx.new_attributes = st.settings.attributes;
    ctx.edit_new_header = edit_moved_header;
    writer::move_message(ctx, choices);
}

} // namespace app
