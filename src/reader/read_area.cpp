// The loop keeps the highest message read and the bookmarks; the viewer shows each
// message and hands back the key that moves on, which the reader key table names a
// command for. Pointers are stored in memory only:
// the main menu decides whether they reach LASTREAD.BBS.
#include "reader/read_area.h"

#include "layout/display_codes.h"
#include "reader/header_rows.h"
#include "reader/message_view.h"
#include "reader/reader_keys.h"
#include "reader/reader_moves.h"
#include "ui/ansi_console.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <array>

namespace reader {

namespace {

using namespace ui; // key codes

// Leads the user through an area one message at a time until a command leaves it. read_area enters
// the area, then repeats: draw the frame, mark the message read, let view_message run and pass the
// key it returns to act, which calls the key's reader handler. Handlers mostly just change
// current_message or call a hook, and their Next value tells the loop to redraw, show in place or
// leave. ReaderRun carries the session, the bookmarks and the highest number read between them,
// while the thread anchor lives in the session.
void show_screen(Session &s, std::uint16_t highest) {
    ui::set_help_topic("readkeys  ", 10, 2);
    ui::close_pending_popup();
    const int h = screen_height();
    clear_text_rows(s, first_text_row, h);
    show_status_line(s, highest);
    clear_text_rows(s, first_text_row, h - 1);
    show_header(s, true);
    const TextColours &c = s.colours.text;
    ui::console_write("\r" + console_colour_prefix(c.text_fore, c.text_back));
}

void mark_read_if_for_user(Session &s) {
    msgbase::MessageHeader &h = s.base->current_header;
    // A message already read is left alone, so timesread grows here only on the change from unread
    // to read. Without the hook nothing is marked.
    if ((h.attr & msgbase::attr_read) || !s.hooks.is_addressed_to_user ||
        !s.hooks.is_addressed_to_user(s.hooks.context, h, s.area_settings.user_names,
                                      s.user_number))
        return;
    // The change is made on a copy, so that the difference between the two headers says which
    // fields to store.
    msgbase::MessageHeader after = h;
    after.attr |= msgbase::attr_read;
    ++after.timesread;
    // A failure leaves what is shown as it was stored.
    (void)msgbase::change_current_header(*s.base, msgbase::header_change_between(h, after));
}

// Wraps after top: with top 7, colour 6 becomes 7 and 7 becomes 0. A value above top also goes to
// 0.
void cycle(std::uint8_t &colour, int top) {
    colour = static_cast<std::uint8_t>(colour >= top ? 0 : colour + 1);
}

// Alt-0 and Alt-9 are tested by themselves, and only Alt-1 to Alt-8 are taken as consecutive
// codes: Alt-3 gives 2 + 1 = 3. Any other key gives -1, which store_bookmark ignores.
int bookmark_slot(int key) {
    if (key == key_alt_0)
        return 0;
    if (key == key_alt_9)
        return 9;
    if (key >= key_alt_1 && key <= key_alt_8)
        return key - key_alt_1 + 1;
    return -1;
}

// What the loop does with the key the viewer handed back; 0 (no text to show) and keys
// without a command leave at once.
Next act(ReaderRun &r, int key) {
    const ReaderKey *k = key == 0 ? nullptr : find_reader_key(key);
    if (!k || !k->in_reader)
        return Next::leave_unsaved;
    if (k->help_topic)
        ui::set_help_topic(k->help_topic, 10, 2);
    return k->in_reader(r, key);
}

// A key without a table line, such as the 0 for a message without text, does not keep the thread.
bool keeps_thread(int key) {
    const ReaderKey *k = find_reader_key(key);
    return k && k->keeps_thread;
}

} // namespace

Next reader_not_yet(ReaderRun &, int key) {
    not_available_yet(command_label(key));
    ui::wait_key_and_dismiss();
    return Next::show;
}

Next show_again(ReaderRun &, int) {
    return Next::show;
}

// When there is no message to go to, the area is left and its highest number stored.
Next go_next(ReaderRun &r, int) {
    return next_message(r) ? Next::show : Next::leave;
}

Next go_previous(ReaderRun &r, int) {
    return previous_message(r) ? Next::show : Next::leave;
}

Next go_to_bookmark(ReaderRun &r, int key) {
    // The digit is the slot, so '3' reads what Alt-3 stored. The key must be '0' to '9', as the
    // table's lines for this handler ensure.
    const std::uint16_t mark = r.bookmarks[static_cast<std::size_t>(key - '0')];
    // Messages count from 1, so 0 marks a slot that was not set.
    if (mark == 0)
        return Next::show_in_place;
    r.s.base->current_message = mark;
    return Next::show;
}

Next store_bookmark(ReaderRun &r, int key) {
    const int slot = bookmark_slot(key);
    if (slot >= 0)
        r.bookmarks[static_cast<std::size_t>(slot)] = r.s.base->current_message;
    return Next::show_in_place;
}

Next leave_area(ReaderRun &, int) {
    return Next::leave;
}

// If no further area can be entered, reading ends as with a normal leave.
Next next_area(ReaderRun &r, int) {
    return change_area(r, 1) ? Next::show : Next::leave;
}

Next previous_area(ReaderRun &r, int) {
    return change_area(r, -1) ? Next::show : Next::leave;
}

// Needs the keeps-thread flag on its table line: read_area clears the anchor before calling act,
// and without the flag there would be nothing to go back to. The anchor is used up here.
Next back_to_thread_start(ReaderRun &r, int) {
    Session &s = r.s;
    if (s.thread_anchor)
        s.base->current_message = s.thread_anchor;
    s.thread_anchor = 0;
    return Next::show;
}

namespace {

// Storing makes the new message current; the reader goes back to the one it showed.
Next write_with(ReaderRun &r, int key, void (*command)(void *context)) {
    if (!command)
        return reader_not_yet(r, key);
    const std::uint16_t shown = r.s.base->current_message;
    command(r.s.hooks.context);
    r.s.base->current_message = shown;
    return Next::show;
}

} // namespace

Next net_reply(ReaderRun &r, int key) {
    // Either of the two echo attributes is enough; in another kind of area the hook is not called.
    if (!(r.s.base->current_area_entry.attr & (msgbase::area_echo | msgbase::area_alt_echo))) {
        ui::show_note(" Not an echo message ");
        ui::wait_key_and_dismiss();
        return Next::show;
    }
    return write_with(r, key, r.s.hooks.net_reply_to_echo);
}

Next write_reply(ReaderRun &r, int key) {
    return write_with(r, key, r.s.hooks.reply);
}

Next write_new_message(ReaderRun &r, int key) {
    // A file name left from an earlier command must not carry over into the new message.
    if (r.s.pending_assoc_name)
        r.s.pending_assoc_name->clear();
    return write_with(r, key, r.s.hooks.new_message);
}

Next write_edited_text(ReaderRun &r, int key) {
    return write_with(r, key, r.s.hooks.edit_message_text);
}

// Unlike write_with, this does not restore current_message, so the number the hook leaves is the
// one shown next.
Next move_current_message(ReaderRun &r, int key) {
    if (!r.s.hooks.move_message)
        return reader_not_yet(r, key);
    r.s.hooks.move_message(r.s.hooks.context);
    return Next::show;
}

// Ctrl-F1 .. Ctrl-F5 and Ctrl-F7 step a colour of the reader.
Next step_colour(ReaderRun &r, int key) {
    // Foregrounds run from 0 to 15, backgrounds from 0 to 7. Returning show redraws the screen in
    // the new colour.
    ReaderColours &c = r.s.colours;
    switch (key) {
    case key_ctrl_f1:
        cycle(c.text.text_fore, 15);
        break;
    case key_ctrl_f2:
        cycle(c.text.text_back, 7);
        break;
    case key_ctrl_f3:
        cycle(c.head_fore, 15);
        break;
    case key_ctrl_f4:
        cycle(c.head_back, 7);
        break;
    case key_ctrl_f5:
        cycle(c.stat_fore, 15);
        break;
    case key_ctrl_f7:
        cycle(c.stat_back, 7);
        break;
    default:
        break;
    }
    return Next::show;
}

void read_area(Session &s, bool personal, bool tour) {
    ReaderRun r{s, personal, tour};
    if (!enter_area(r))
        return;
    bool in_place = false;
    for (;;) {
        if (!in_place)
            show_screen(s, r.highest);
        in_place = false;
        mark_read_if_for_user(s);
        const int key = view_message(s, r.highest, personal);
        // Any key not marked as keeping the thread ends it, before its handler runs.
        if (!keeps_thread(key))
            s.thread_anchor = 0;
        const Next next = act(r, key);
        if (next == Next::leave) {
            store_highest(r);
            return;
        }
        // Leaves without store_highest, so this visit's progress is not recorded here.
        if (next == Next::leave_unsaved)
            return;
        // Skips show_screen for one round only. The header is read again in both cases, because
        // most handlers change just the message number.
        in_place = next == Next::show_in_place;
        (void)msgbase::read_header(*s.base, false);
    }
}

} // namespace reader
