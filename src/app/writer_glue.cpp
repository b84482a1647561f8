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

// The header form over the message being written (or the stored one edited again).
int header_form(void *context, writer::HeaderFormMode mode) {
    return edit_current_header(environment_of(context), mode == writer::HeaderFormMode::reedit
                                                            ? writer::HeaderEditMode::reedit
                                                            : writer::HeaderEditMode::new_message);
}

// The reader goes back to its message afterwards; it needs the header it showed too.
void with_reader_message(void *context, void (*command)(Environment &)) {
    Environment &env = environment_of(context);
    ProgramState &st = env.state;
    const std::uint16_t shown = st.base.current_message;
    command(env);
    st.base.current_message = shown;
    (void)msgbase::read_header(st.base, false);
}

void mini_editor(void *context, const std::string &file) {
    run_mini_editor(environment_of(context), file);
}

void shell_out(void *, const platform::ShellCommand &command) {
    ShellOut(command);
}

bool external_editor(void *, const platform::ShellCommand &command) {
    return shell_out_ran(command);
}

bool carbon_dialog(void *context, writer::CarbonEntry &entry) {
    Environment &env = environment_of(context);
    return writer::carbon_dialog(env.nodelist, entry, env.state.base.current_area_entry);
}

bool bomb_dialog(void *context, writer::BombFields &fields, writer::BombTarget &target) {
    Environment &env = environment_of(context);
    return writer::bomb_run_dialog(env.nodelist, fields, target,
                                   env.state.identity.current_address);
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
    w.random_origins = s.random_origin;
    w.tagline_file = s.tagline_file;
    w.compress = s.compress;
    w.header_colours.head_fore = s.head_color;
    w.header_colours.head_back = s.head_back;
    w.header_colours.stat_fore = s.stat_color;
    w.header_colours.stat_back = s.stat_back;
    return w;
}

} // namespace

writer::WriterContext &writer_context(Environment &env) {
    ProgramState &state = env.state;
    writer::WriterContext &c = env.writer;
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
    c.toggles = &state.toggles;
    c.settings = settings_of(state.settings);
    c.serial_file = state.base.current_path + msgid_serial_file;
    c.hooks.context = &env;
    c.hooks.shell_out = shell_out;
    c.hooks.run_external_editor = external_editor;
    c.hooks.run_editor = mini_editor;
    c.hooks.edit_header = header_form;
    c.hooks.carbon_dialog = carbon_dialog;
    c.hooks.bomb_dialog = bomb_dialog;
    return c;
}

void write_new_message(Environment &env) {
    writer::new_message(writer_context(env));
}

void write_reply(Environment &env) {
    writer::reply(writer_context(env));
}

void write_net_reply(Environment &env) {
    writer::net_reply_to_echo(writer_context(env));
}

void write_edited_text(Environment &env) {
    writer::edit_message_text(writer_context(env));
}

void write_default_origin(ProgramState &state) {
    writer::edit_default_origin(state.default_origin);
}

void writer_new_message(void *context) {
    with_reader_message(context, write_new_message);
}

void writer_reply(void *context) {
    with_reader_message(context, write_reply);
}

void writer_net_reply(void *context) {
    with_reader_message(context, write_net_reply);
}

void writer_edit_text(void *context) {
    with_reader_message(context, write_edited_text);
}

void writer_edit_origin(void *context) {
    write_default_origin(environment_of(context).state);
}

bool prepare_menu_message(Environment &env) {
    writer::WriterContext &c = writer_context(env);
    writer::choose_work_dir(c);
    writer::delete_work_files(c);
    return writer::prepare_new_header(c, writer::ComposeMode::new_message, {});
}

void post_menu_message(Environment &env) {
    writer::WriterContext &c = writer_context(env);
    // The mini editor works below the header.
    if (env.state.settings.editor.empty())
        writer::show_current_header(c);
    (void)writer::post_message(c, "");
    console_out("\x1b[2J");
}

void writer_post_file(void *context, const std::string &work_file) {
    (void)writer::post_message(writer_context(environment_of(context)), work_file);
}

void writer_return_receipt(void *context) {
    Environment &env = environment_of(context);
    ProgramState &st = env.state;
    writer::ReceiptContext ctx;
    ctx.hook_context = context;
    ctx.base = &st.base;
    ctx.identity = &st.identity;
    writer::WriterContext &c = writer_context(env);
    writer::choose_work_dir(c);
    ctx.work_file = writer::work_file_name(c);
    ctx.delete_work_files = [](void *in) {
        writer::delete_work_files(writer_context(environment_of(in)));
    };
    ctx.post_message = writer_post_file;
    writer::offer_return_receipt(ctx);
}

namespace {

// The header form in new mode over the copy being moved, where the form expects it.
void edit_moved_header(void *context, msgbase::MessageHeader &h) {
    msgbase::MessageHeader &current = environment_of(context).state.base.current_header;
    std::swap(current, h);
    (void)header_form(context, writer::HeaderFormMode::new_message);
    std::swap(current, h);
}

} // namespace

void writer_move_message(void *context) {
    Environment &env = environment_of(context);
    ProgramState &st = env.state;
    writer::MoveContext ctx;
    ctx.hook_context = context;
    ctx.base = &st.base;
    ctx.areas = &st.area_table;
    const msgbase::AreaSettings settings = area_settings(st);
    ctx.settings = &settings;
    ctx.identity = &st.identity;
    ctx.default_origin = st.default_origin;
    ctx.new_attributes = st.settings.attributes;
    ctx.edit_new_header = edit_moved_header;
    writer::move_message(ctx, env.move_choices);
}

} // namespace app
