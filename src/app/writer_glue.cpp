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
#include "writer/move_marked.h"
#include "writer/move_message.h"
#include "writer/origins.h"
#include "writer/post_message.h"
#include "writer/reply_text.h"
#include "writer/return_receipt.h"

namespace app {

namespace {

// The header form over the message being written (or the stored one edited again).
int header_form(void *context, writer::HeaderFormMode mode) {
    Environment &env = environment_of(context);
    // Any mode other than reedit is handled as new_message. The header passed is the one inside
    // the writing copy, so the form and the writer work on the same object.
    return edit_header_over(env, env.writing, env.state.identity, env.writing.current_header,
                            mode == writer::HeaderFormMode::reedit
                                ? writer::HeaderEditMode::reedit
                                : writer::HeaderEditMode::new_message);
}

// A writing command works over a copy of the reader's area and message.
void begin_writing(Environment &env) {
    // The whole state is assigned, so whatever an earlier command left in env.writing is gone.
    // Changes made to the copy do not flow back by themselves, which is why a writing command ends
    // with end_writing.
    env.writing = env.state.base;
}

// The reader's area may have got a message, and its message a mark (Replied, a receipt
// answered, Deleted by a re-edit): both are read again.
void end_writing(Environment &env) {
    msgbase::MessageBaseState &b = env.state.base;
    // With current_area 0 the old count stays, but the header is read again all the same.
    if (b.current_area != 0)
        b.message_count = msgbase::count_messages_quietly(b.current_path, b.current_area);
    (void)msgbase::read_header(b, false);
}

// Wraps one writer command between the copy and the re-read. The copy has to come first, because
// the context's base points at env.writing and the command would otherwise work on the message of
// an earlier call.
void writing(Environment &env, void (*command)(writer::WriterContext &)) {
    begin_writing(env);
    command(writer_context(env));
    end_writing(env);
}

void mini_editor(void *context, const std::string &file) {
    Environment &env = environment_of(context);
    // The editor gets the writing copy, not the reader's state, since the message being written is
    // there.
    run_mini_editor(env, env.writing, file);
}

void shell_out(void *, const platform::ShellCommand &command) {
    ShellOut(command);
}

bool external_editor(void *, const platform::ShellCommand &command) {
    // Unlike the plain shell_out hook, this one passes a result back, so the writer can tell
    // whether the editor ran.
    return shell_out_ran(command);
}

bool carbon_dialog(void *context, writer::CarbonEntry &entry) {
    Environment &env = environment_of(context);
    // The text set goes in by address, so the dialog sees the one held in the writer's context and
    // not a snapshot of it.
    return writer::carbon_dialog(env.nodelist, entry, env.writing.current_area_entry,
                                 &env.writer.text_set);
}

bool bomb_dialog(void *context, writer::BombFields &fields, writer::BombTarget &target) {
    Environment &env = environment_of(context);
    return writer::bomb_run_dialog(env.nodelist, fields, target,
                                   env.state.identity.current_address);
}

writer::WriterSettings settings_of(const Settings &s) {
    // Built field by field, with some names differing on the two sides (random_origin becomes
    // random_origins, head_color becomes header_colours.head_fore). A new writer setting needs its
    // line here, or the writer sees only the default of WriterSettings.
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
    // The same object is handed out on each call and only the fields assigned below are refreshed.
    // Others, such as text_set and work_set, keep what an earlier step put there.
    writer::WriterContext &c = env.writer;
    // Points at the writing copy but does not fill it: that is begin_writing's job. The other
    // pointers below lead into the program state itself, so what the writer changes through them
    // is seen by the whole program at once.
    c.base = &env.writing;
    c.areas = &state.area_table;
    c.area_settings = area_settings(state);
    c.identity = &state.identity;
    c.nodelist = &state.nodelist_index;
    c.lastread = &state.lastread_table;
    c.default_origin = &state.default_origin;
    c.destination_domain = &state.destination_domain;
    c.message_charset = &state.message_charset;
    c.pending_reply_id = &state.pending_reply_id;
    c.pending_assoc_name = &state.pending_assoc_name;
    c.toggles = &state.toggles;
    // Assigned as values, like area_settings above, so a changed setting reaches the writer only
    // at the next call of this function.
    c.settings = settings_of(state.settings);
    // Plain joining, so current_path must end in its separator: "msg/" gives "msg/BRVMSGID.DAT",
    // while "msg" would give "msgBRVMSGID.DAT".
    c.serial_file = state.base.current_path + msgid_serial_file;
    // Comes back as the void pointer of each hook, where environment_of turns it into the
    // environment again.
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
    writing(env, writer::new_message);
}

void write_reply(Environment &env) {
    writing(env, writer::reply);
}

void write_net_reply(Environment &env) {
    writing(env, writer::net_reply_to_echo);
}

void write_edited_text(Environment &env) {
    writing(env, writer::edit_message_text);
}

void write_default_origin(ProgramState &state) {
    // Only the origin string is edited, so neither the writing copy nor the re-read of the area is
    // needed.
    writer::edit_default_origin(state.default_origin);
}

void writer_new_message(void *context) {
    write_new_message(environment_of(context));
}

void writer_reply(void *context) {
    write_reply(environment_of(context));
}

void writer_net_reply(void *context) {
    write_net_reply(environment_of(context));
}

void writer_edit_text(void *context) {
    write_edited_text(environment_of(context));
}

void writer_edit_origin(void *context) {
    write_default_origin(environment_of(context).state);
}

bool prepare_menu_message(Environment &env) {
    begin_writing(env);
    writer::WriterContext &c = writer_context(env);
    // The directory is chosen before the clearing, as the work files are found through the context
    // alone.
    writer::choose_work_dir(c);
    writer::delete_work_files(c);
    // On false there is nothing to undo here: the header was prepared in the copy, and the next
    // begin_writing replaces that.
    return writer::prepare_new_header(c, writer::ComposeMode::new_message, {});
}

void post_menu_message(Environment &env) {
    // Call only after prepare_menu_message returned true. There is no begin_writing here on
    // purpose: it would copy the reader's header over the one just prepared.
    writer::WriterContext &c = writer_context(env);
    // The mini editor works below the header.
    if (env.state.settings.editor.empty())
        writer::show_current_header(c);
    (void)writer::post_message(c, "");
    end_writing(env);
    // The escape sequence erases the whole display.
    console_out("\x1b[2J");
}

void writer_post_file(void *context, const std::string &work_file,
                      const msgbase::MessageHeader &header) {
    Environment &env = environment_of(context);
    begin_writing(env);
    // Set after begin_writing, which would otherwise replace it with the reader's current header.
    env.writing.current_header = header;
    (void)writer::post_message(writer_context(env), work_file);
    end_writing(env);
}

void writer_return_receipt(void *context) {
    Environment &env = environment_of(context);
    ProgramState &st = env.state;
    writer::ReceiptContext ctx;
    ctx.hook_context = context;
    // The offer looks at the reader's own state, while the posting goes through writer_post_file
    // and so over the writing copy.
    ctx.base = &st.base;
    ctx.identity = &st.identity;
    writer::WriterContext &c = writer_context(env);
    // The receipt is addressed by the parent's name, in the parent's set.
    c.text_set = writer::stored_text_set(c);
    // Both sets are stored after writer_context was called. Later calls of it, from the posting
    // and the clearing hook, do not reset them.
    c.work_set = c.text_set;
    writer::choose_work_dir(c);
    // Asked for only once the directory is chosen, since the name comes from the same context.
    ctx.work_file = writer::work_file_name(c);
    // Captures nothing and finds the environment through its argument, which is the hook_context
    // set above.
    ctx.delete_work_files = [](void *in) {
        writer::delete_work_files(writer_context(environment_of(in)));
    };
    ctx.post_message = writer_post_file;
    writer::offer_return_receipt(ctx);
}

namespace {

// The header form in new mode over the copy being moved, in the area it goes to.
void edit_moved_header(void *context, msgbase::MessageBaseState &target,
                       const msgbase::Identity &identity, msgbase::MessageHeader &h) {
    Environment &env = environment_of(context);
    (void)edit_header_over(env, target, identity, h, writer::HeaderEditMode::new_message);
}

} // namespace

void writer_move_message(void *context) {
    Environment &env = environment_of(context);
    ProgramState &st = env.state;
    writer::MoveContext ctx;
    ctx.hook_context = context;
    // Moving works on the reader's state directly, without the writing copy, so no end_writing
    // follows.
    ctx.base = &st.base;
    ctx.areas = &st.area_table;
    const msgbase::AreaSettings settings = area_settings(st);
    // Points at a local, so the context may be used only until this function returns.
    ctx.settings = &settings;
    ctx.identity = &st.identity;
    ctx.default_origin = st.default_origin;
    ctx.new_attributes = st.settings.attributes;
    ctx.edit_new_header = edit_moved_header;
    // The choices live in the environment and not in this function, so they can last from one move
    // to the next.
    writer::move_message(ctx, env.move_choices);
}

std::vector<std::uint16_t> writer_move_marked(void *context,
                                              const std::vector<std::uint16_t> &numbers,
                                              reader::MarkedMove mode) {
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
    // One form for all: no header form per copy.
    writer::MoveChoices first;
    // Move gives forward false and 'Y', copy gives false and 'N', forward gives true and 'N': only
    // a move asks for the originals to be deleted. The choices start fresh on each call and leave
    // env.move_choices alone.
    first.forward = mode == reader::MarkedMove::forward;
    first.delete_original = mode == reader::MarkedMove::move ? 'Y' : 'N';
    const char *title = mode == reader::MarkedMove::move   ? " Move Marked Msgs "
                        : mode == reader::MarkedMove::copy ? " Copy Marked Msgs "
                                                           : " Forward Marked Msgs ";
    return writer::move_marked_dialog(ctx, first, numbers, title);
}

} // namespace app
