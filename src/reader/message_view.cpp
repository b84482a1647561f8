// The viewer's key loop. The reader key table says for each key whether the viewer acts
// on it (paging, toggles, commands inside the message) or hands it back to the reader.
#include "reader/message_view.h"

#include "layout/text_prepare.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "reader/header_rows.h"
#include "reader/message_loading.h"
#include "reader/reader_keys.h"
#include "reader/viewer.h"
#include "reader/viewer_commands.h"
#include "tools/message_out.h"
#include "ui/ansi_console.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace reader {

namespace {

using namespace ui; // key codes

// Shows one message and applies keys to it until one of them means leaving it. view_message loads
// and lays out the message, then repeats a round: follow a size change, show notices, wait for
// input with look_for_new_mail as the idle hook, and pass the key to run_viewer_key. That finds
// the key's table line and calls its handler, which answers with an Outcome: stay, laid_out when
// the text moved, or give_back with the reader's key in Viewer::result. The handlers share the
// Viewer, which holds the session, the shown message with its pager and the highest number read.
constexpr const char *viewer_topic = "readkeys  ";

// Does not wait: with no key pending the answer is 0. A pending key is taken from the queue
// whatever it is, and one other than Ctrl-PgUp and Ctrl-PgDn also gives 0, so it does not reach
// the viewer's loop.
int quick_skip() {
    if (!ui::key_waiting())
        return 0;
    const int key = ui::get_key();
    return key == key_ctrl_page_up || key == key_ctrl_page_down ? key : 0;
}

// The result is set together with the outcome, because view_message returns v.result as soon as it
// sees give_back.
Outcome give(Viewer &v, int key) {
    v.result = key;
    return Outcome::give_back;
}

Outcome shell(Viewer &v, int key, const platform::ShellCommand &command) {
    if (!v.s.hooks.shell_out)
        return viewer_not_yet(v, key);
    v.s.hooks.shell_out(v.s.hooks.context, command);
    return Outcome::stay;
}

// Reads the target's header at once, although the reader loop shows that message only later. From
// here on current_header no longer belongs to the message being left, which matters to
// offer_receipt.
Outcome go_to(Viewer &v, std::uint16_t number, int key) {
    v.s.base->current_message = number;
    (void)msgbase::read_header(*v.s.base, false);
    return give(v, key);
}

// A command that only runs through its hook; without one the note, and then the viewer
// waits for the next key.
Outcome run_hook(const Viewer &v, void (*hook)(void *context), int key) {
    if (hook) {
        hook(v.s.hooks.context);
    } else {
        not_available_yet(command_label(key));
        ui::wait_key_and_dismiss();
    }
    return Outcome::stay;
}

const char refund_text[] =
    "\x1b[2J\n\x1b[0;2;37m $0.00 <=-Here's your refund.  Don't use it anymore.\n";

} // namespace

Outcome hand_back(Viewer &v, int key) {
    return give(v, key);
}

Outcome viewer_not_yet(Viewer &, int key) {
    not_available_yet(command_label(key));
    ui::wait_input_and_dismiss();
    return Outcome::stay;
}

// Starts from an empty ShownMessage, so nothing of the former layout or pager position survives.
// An urgent text becomes pending again and is shown once more in the next round.
void reload(Viewer &v) {
    v.m = ShownMessage{};
    load_message(v.s, v.m, v.highest);
    v.urgent_pending = !v.m.urgent.empty();
    show_first_page(v.s, v.m);
}

Outcome run_viewer_key(Viewer &v, int key) {
    // The table holds letters in upper case only, so 'n' (110) becomes 'N' (78) and finds the
    // page_down line.
    if (key >= 'a' && key <= 'z')
        key = key - 'a' + 'A';
    const ReaderKey *k = find_reader_key(key);
    if (!k) {
        ui::beep();
        return Outcome::stay;
    }
    // A line with only a reader handler goes straight back to the loop.
    if (!k->in_viewer)
        return give(v, key);
    // Set before the handler runs, so that help called from inside the command finds its topic;
    // next_input puts the viewer's own topic back.
    if (k->help_topic)
        ui::set_help_topic(k->help_topic, 10, 2);
    return k->in_viewer(v, key);
}

Outcome do_nothing(Viewer &, int) {
    return Outcome::stay;
}

// Enter and 'N' page down too, but their table lines have no reader handler, and act leaves the
// area on such a key. Past the last page the key handed back is therefore Ctrl-PgDn, whose line
// leads to go_next.
Outcome page_down(Viewer &v, int) {
    return pager_page_down(v.m.pager) == PageResult::next_message ? give(v, key_ctrl_page_down)
                                                                  : Outcome::laid_out;
}

Outcome page_up(Viewer &v, int) {
    return pager_page_up(v.m.pager) == PageResult::previous_message ? give(v, key_ctrl_page_up)
                                                                    : Outcome::laid_out;
}

// An ANSI message does not scroll by lines, and a text already at its end stays where it is.
Outcome line_down(Viewer &v, int) {
    if (v.m.ansi || pager_exhausted(v.m.pager))
        return Outcome::stay;
    pager_line_down(v.m.pager);
    return Outcome::laid_out;
}

Outcome line_up(Viewer &v, int) {
    if (v.m.ansi)
        return Outcome::stay;
    pager_line_up(v.m.pager);
    return Outcome::laid_out;
}

Outcome to_top(Viewer &v, int) {
    // An ANSI message is not moved through the pager; it is loaded and shown again from its
    // beginning.
    if (v.m.ansi) {
        reload(v);
        return Outcome::laid_out;
    }
    pager_home(v.m.pager);
    return Outcome::laid_out;
}

Outcome to_end(Viewer &v, int) {
    if (v.m.ansi || pager_exhausted(v.m.pager))
        return Outcome::stay;
    pager_end(v.m.pager);
    return Outcome::laid_out;
}

Outcome first_message(Viewer &v, int key) {
    return go_to(v, 1, key);
}

// The last message as the files have it now, not as counted on entering the area.
Outcome last_message(Viewer &v, int key) {
    msgbase::MessageBaseState &b = *v.s.base;
    // With area 0 there is no single area to count, so the count already in the base is used.
    if (b.current_area != 0) {
        const std::uint16_t now = msgbase::count_messages_quietly(b.current_path, b.current_area);
        // A count of 0 does not replace the known one, so current_message is not set to 0 by an
        // area that could not be counted or is empty.
        if (now > 0)
            b.message_count = now;
    }
    return go_to(v, b.message_count, key);
}

Outcome delete_message(Viewer &v, int) {
    delete_or_undelete(v.s);
    show_flags_line(v.s);
    return Outcome::stay;
}

Outcome view_assoc(Viewer &v, int) {
    view_assoc_file(v.s);
    return Outcome::stay;
}

Outcome print_message(Viewer &v, int) {
    Session &s = v.s;
    if (!s.printer.ready || !s.printer.ready(s.printer.context)) {
        ui::show_error(" Printer not ready ");
        ui::wait_input_and_dismiss();
        return Outcome::stay;
    }
    v.m.text.clear();
    ui::show_note(" Printing ");
    // The printed form with its header block and page layout, as a range print makes it.
    std::string job;
    tools::MessageOut out{*s.base, s.toggles->show_control_lines, *s.print};
    const bool written =
        tools::write_message_out(out, {"PRN", &job}, tools::OutMode::print,
                                 is_net_area(s.base->current_area_entry), false, nullptr);
    // The spooler gets the job only if something was written; a result other than 0 counts as
    // refused. The two cases get different error texts below.
    const bool printed = written && s.printer.print(s.printer.context, job) == 0;
    (void)msgbase::read_header(*s.base, false);
    auto text = msgbase::read_text(*s.base);
    // Without a text there is nothing to go on showing. Key 0 makes the reader loop leave the area
    // without storing the highest number read.
    if (!text)
        return give(v, 0);
    cut_at_text_end(*text);
    // SEEN-BY lines are cut only while control lines are hidden, so the text matches the toggle
    // again after printing.
    if (!s.toggles->show_control_lines)
        cut_seen_by(*text);
    remove_trailing_returns(*text);
    v.m.text = std::move(*text);
    // The pager is pointed at the new text, since the string it worked on was cleared and replaced
    // above.
    v.m.pager.text = v.m.text;
    if (printed)
        ui::show_note(" Complete ");
    else
        ui::show_error(written ? " Print spooler refused the job " : " Nothing to print ");
    ui::wait_input_and_dismiss();
    return Outcome::stay;
}

Outcome toggle_deleted(Viewer &v, int) {
    toggle_deleted_view(v.s);
    return Outcome::stay;
}

Outcome toggle_origin(Viewer &v, int) {
    toggle_default_origin(v.s);
    return Outcome::stay;
}

Outcome toggle_wrap(Viewer &v, int) {
    toggle_wrapping(v.s);
    return Outcome::stay;
}

Outcome edit_default_origin(Viewer &v, int key) {
    if (!v.s.hooks.edit_default_origin)
        return viewer_not_yet(v, key);
    v.s.hooks.edit_default_origin(v.s.hooks.context);
    return Outcome::stay;
}

Outcome toggle_control_lines(Viewer &v, int) {
    v.s.toggles->show_control_lines = !v.s.toggles->show_control_lines;
    // The toggle changes which lines belong to the text, so the message is loaded anew and starts
    // at its first page.
    reload(v);
    return Outcome::laid_out;
}

Outcome stop_thread(Viewer &v, int) {
    v.s.thread_anchor = 0;
    show_header(v.s, true);
    return Outcome::stay;
}

Outcome start_thread(Viewer &v, int key) {
    // Only the first step of a thread sets the anchor. Going from 12 to 15 to 20 leaves it at 12,
    // the message that back_to_thread_start returns to.
    if (v.s.thread_anchor == 0)
        v.s.thread_anchor = v.s.base->current_message;
    return give(v, key);
}

Outcome load_pointers(Viewer &v, int) {
    Session &s = v.s;
    msgbase::load_lastread(*s.lastread, s.base->current_path, s.user_number);
    return Outcome::stay;
}

// The current area's progress first, as leaving the area stores it.
void save_with_progress(const Viewer &v) {
    Session &s = v.s;
    // Personal reading does not count as progress in the area, so its highest number is kept out;
    // the pointers in memory are still written to the file.
    if (!v.personal)
        msgbase::lastread_set(*s.lastread, s.base->current_area, v.highest);
    (void)msgbase::save_lastread(*s.lastread, s.base->current_path, s.user_number); // shown
}

Outcome save_pointers(Viewer &v, int) {
    save_with_progress(v);
    return Outcome::stay;
}

Outcome exit_now(Viewer &v, int) {
    Session &s = v.s;
    save_with_progress(v);
    ui::console_write("\x1b[2J");
    if (s.hooks.exit_program)
        s.hooks.exit_program(s.hooks.context, 0, nullptr);
    // Reached when there is no exit hook or it returns. Escape then leads the reader loop to
    // leave_area.
    return give(v, key_escape);
}

Outcome command_shell(Viewer &v, int key) {
    return shell(v, key, "");
}

Outcome run_function_key(Viewer &v, int key) {
    // Alt-F1 gives slot 0 and Alt-F10 slot 9, which relies on consecutive key codes. A key below
    // Alt-F1 would wrap to a huge number and fail the size test that follows.
    const std::size_t slot = static_cast<std::size_t>(key - key_alt_f1);
    if (slot >= v.s.function_keys.size() || v.s.function_keys[slot].empty())
        return Outcome::stay;
    const std::string &command = v.s.function_keys[slot];
    return shell(v, key,
                 v.s.hooks.expand_command
                     ? v.s.hooks.expand_command(v.s.hooks.context, command, *v.s.base)
                     : platform::ShellCommand(command));
}

Outcome open_menu_bar(Viewer &v, int key) {
    if (!v.s.hooks.run_menu_bar)
        return viewer_not_yet(v, key);
    const int code = v.s.hooks.run_menu_bar(v.s.hooks.context, reader_menu_title,
                                            reader_menu_definition(v.s.function_keys));
    // A menu choice runs through the same table lookup as a typed key and passes on its outcome,
    // so it may also end the view. Code 0 means nothing was chosen.
    return code == 0 ? Outcome::stay : run_viewer_key(v, code);
}

// Personal reading does not step by area, so there the key has no effect.
Outcome area_step(Viewer &v, int key) {
    return v.personal ? Outcome::stay : give(v, key);
}

Outcome edit_nodelist(Viewer &v, int key) {
    return run_hook(v, v.s.hooks.edit_nodelist, key);
}

Outcome echo_breakdown(Viewer &v, int key) {
    return run_hook(v, v.s.hooks.echo_breakdown, key);
}

Outcome send_complaint(Viewer &v, int) {
    ui::console_write(refund_text);
    if (v.s.hooks.exit_program)
        v.s.hooks.exit_program(v.s.hooks.context, 255, refund_text);
    return Outcome::stay;
}

namespace {

// Shows at most one notice a round, the urgent text before the note. The note is cleared in either
// case, so it does not turn up in a later round.
void show_pending_notices(Viewer &v) {
    if (v.urgent_pending) {
        ui::show_titled(" URGENT! ", v.m.urgent);
        v.urgent_pending = false;
    } else if (!v.s.pending_note.empty()) {
        ui::show_note(v.s.pending_note);
    }
    v.s.pending_note.clear();
}

constexpr std::uint64_t new_mail_look_ms = 1000;

// Run while the viewer waits: another program (a tosser, an import) may store messages
// in the open area. The header file's size tells, looked at no more than once a second;
// the count in the header and on the status line follows, the message shown stays. Not
// under help or a pop-up, which would be drawn over: the next round after they close.
void look_for_new_mail(void *context) {
    // The context is the Viewer that view_message registered along with this hook.
    Viewer &v = *static_cast<Viewer *>(context);
    msgbase::MessageBaseState &b = *v.s.base;
    if (b.current_area == 0 || ui::help_hook().busy || ui::pending_popup())
        return;
    const std::uint64_t now = platform::clock().milliseconds();
    // The first look is made without waiting. After a look at 5000 ms, one at 5999 is still
    // refused and one at 6000 goes ahead.
    if (v.looked && now - v.looked_ms < new_mail_look_ms)
        return;
    v.looked = true;
    v.looked_ms = now;
    const auto size =
        platform::file_size(msgbase::header_file_name(b.current_path, b.current_area));
    if (size == v.header_size)
        return;
    // Remembered before counting, so a changed file that holds no more messages than before is not
    // counted again every second.
    v.header_size = size;
    // Only growth: a pack shrinking the area under us is for the reader loop to meet.
    const std::uint16_t count = msgbase::count_messages_quietly(b.current_path, b.current_area);
    if (count <= b.message_count)
        return;
    b.message_count = count;
    show_header(v.s, true);
    show_position_of(v.s, v.m);
    show_status_line(v.s, v.highest);
}

// A key, or the key a mouse press stands for.
int next_input() {
    for (;;) {
        // Set again on every pass, because the last command or a press for help may have left
        // another topic.
        ui::set_help_topic(viewer_topic, 10, 2);
        if (!ui::mouse_present())
            return ui::get_key();
        // A list, form or menu bar may have held the pointer to its window.
        ui::confine_pointer_to_screen();
        const ui::KeyOrPress in = ui::wait_key_or_press();
        if (!in.press)
            return in.key;
        const ui::MousePress &p = *in.press;
        const PressMeaning meaning =
            viewer_press_key(p.button, p.column, p.row, screen_width(), screen_height(),
                             ui::read_char_at(p.column, p.row));
        if (meaning.help_topic) {
            ui::set_help_topic(meaning.help_topic, 10, 2);
            if (ui::help_hook().function)
                ui::help_hook().function();
            // After help the wait starts over; the press itself is not a key for the viewer.
            continue;
        }
        // A press that means neither a key nor help is dropped, and the loop waits for the next
        // input.
        if (meaning.key)
            return meaning.key;
    }
}

// Leaving a message that asks for a receipt, unless the viewer itself moved elsewhere.
void offer_receipt(const Viewer &v) {
    // go_to has already read the header of the first or last message for these two keys, so the
    // test below would look at the wrong message's receipt flag.
    if (v.result == key_ctrl_home || v.result == key_ctrl_end || !v.s.hooks.return_receipt)
        return;
    if (v.s.base->current_header.attr & msgbase::attr_rreq)
        v.s.hooks.return_receipt(v.s.hooks.context);
}

} // namespace

int view_message(Session &s, std::uint16_t &highest_read, bool personal) {
    // Leaving here skips the load, so highest_read is not raised for a message that was passed
    // over.
    if (const int key = quick_skip())
        return key;
    Viewer v{s, highest_read, personal, {}, false, 0, false, 0, {}};
    load_message(s, v.m, highest_read);
    // Looks again after loading, which may have taken time, and before anything of the message is
    // drawn.
    if (const int key = quick_skip())
        return key;
    // The highest read now counts this message.
    show_status_line(s, highest_read);
    v.urgent_pending = !v.m.urgent.empty();
    show_first_page(s, v.m);
    after_layout(s, v.m);
    unsigned laid_out = ui::screen_size_serial();
    for (;;) {
        // The serial is stored before redrawing, so a size change during the redraw is noticed in
        // the next round. Everything is drawn anew, and the message returns to its first page.
        if (laid_out != ui::screen_size_serial()) { // the terminal changed size meanwhile
            laid_out = ui::screen_size_serial();
            ui::clear_screen();
            ui::reset_clock();
            show_status_line(s, highest_read);
            show_header(s, true);
            reload(v);
        }
        show_position_of(s, v.m);
        show_pending_notices(v);
        int key = 0;
        {
            const ui::ResizeKeyScope follow_size(laid_out);
            // The hook holds a pointer to v, a local variable, and is removed right after the
            // wait. That keeps it from running while a command works or after this function has
            // returned.
            ui::set_idle_hook(look_for_new_mail, &v);
            key = next_input();
            ui::set_idle_hook(nullptr, nullptr);
        }
        // Not a command: the round starts over, and the test at its top does the redraw.
        if (key == ui::key_resized)
            continue;
        // The notice stays up until a key arrives and must be gone before the command draws.
        ui::close_pending_popup();
        const Outcome o = run_viewer_key(v, key);
        if (o == Outcome::give_back) {
            offer_receipt(v);
            return v.result;
        }
        if (o == Outcome::laid_out)
            after_layout(s, v.m);
    }
}

} // namespace reader
