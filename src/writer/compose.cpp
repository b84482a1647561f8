// The new header is built in the current header, which until then holds the message
// answered: its fields are read before they are overwritten.
#include "writer/compose.h"

#include "msgbase/area_change.h"
#include "msgbase/charset.h"
#include "msgbase/message_base.h"
#include "platform/clock.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "writer/post_message.h"
#include "writer/reply_text.h"

#include <algorithm>

namespace writer {

namespace {

// Builds a message in the base's current header and the work file, then hands both to
// post_message. Replies write their quote text and take the answered message's names and date
// before prepare_new_header, because that overwrites the header in place. A net reply also changes
// to the net area for the posting and back to the echo area afterwards. Editing a stored message
// marks the old record deleted first, posts the text as a new copy, and takes the mark back if
// nothing was stored.
constexpr std::size_t reply_subject_room = 58;

// Call this while the header still holds the answered message: fill_new_header puts other values
// into from, to and date.
ParentTexts parent_of(const msgbase::MessageHeader &h) {
    return {h.from, h.to, h.date};
}

// Only Escape counts as giving up; any other key the form returns keeps the header.
bool run_header_form(WriterContext &c, HeaderFormMode mode) {
    if (c.hooks.edit_header == nullptr)
        return true; // no form yet: the prepared header stands
    return c.hooks.edit_header(c.hooks.context, mode) != ui::key_escape;
}

// The order of the assignments matters: the destination comes from the orig fields before those
// receive the own address, and the private mark is read before attr is reset.
void fill_new_header(WriterContext &c, ComposeMode mode) {
    msgbase::MessageHeader &h = c.base->current_header;
    const msgbase::NetAddress &own = c.identity->current_address;
    const msgbase::AreaEntry &area = c.base->current_area_entry;
    if (mode == ComposeMode::new_message) {
        h.to = "All";
        h.subj = "Miscellaneous";
        h.dest_zone = own.zone, h.dest_net = own.net, h.dest_node = own.node;
        h.dest_point = own.point;
        *c.destination_domain = own.domain;
    } else {
        h.to = h.from;
        // The prefix test is case-sensitive: "Re: x" stays as it is, while "RE: x" becomes "Re:
        // RE: x".
        if (h.subj.rfind("Re: ", 0) != 0) {
            // Cut before a letter, never inside a UTF-8 one.
            std::size_t room = std::min(reply_subject_room, h.subj.size());
            // Example: in a 70-byte subject room starts at 58. If bytes 57 and 58 form one letter,
            // byte 58 is a continuation byte, room drops to 57 and the whole letter is left out. A
            // subject that fits has room equal to its size, so the loop does not run.
            if (c.text_set.kind == platform::CharsetKind::utf8)
                while (room > 0 && room < h.subj.size() &&
                       (static_cast<unsigned char>(h.subj[room]) & 0xC0) == 0x80)
                    --room;
            h.subj = "Re: " + h.subj.substr(0, room);
        }
        h.dest_zone = h.orig_zone, h.dest_net = h.orig_net, h.dest_node = h.orig_node;
        h.dest_point = h.orig_point;
    }
    h.timesread = 0;
    h.orig_zone = own.zone, h.orig_net = own.net, h.orig_node = own.node;
    h.orig_point = own.point;
    h.date = msgbase::header_date_text(platform::clock().local_time());
    h.from = c.identity->current_user_name;
    // A private mark survives into the new message except in echo areas. A net reply gets here
    // with the net area already current, so the echo area it came from does not strip the mark.
    const bool is_private = (h.attr & msgbase::attr_private) && !(area.attr & msgbase::area_echo);
    h.attr = msgbase::attr_local;
    h.attr2 = 0;
    if (is_net_area(area)) {
        h.attr = static_cast<std::uint16_t>((c.settings.attributes | msgbase::attr_local) &
                                            ~msgbase::attr_sent);
        h.attr2 |= msgbase::attr2_net;
    }
    if (is_private)
        h.attr |= msgbase::attr_private;
    if (is_echo_area(area))
        h.attr2 |= msgbase::attr2_echo;
    if (h.dest_zone == 0)
        h.dest_zone = own.zone;
}

// Enter and Escape count as no; a key that is no answer beeps and the question stays open.
bool ask_edit_scanned() {
    ui::show_note(" Message already scanned...edit anyway? (y-N) ");
    for (;;) {
        const int key = ui::get_key();
        if (key == 'y' || key == 'Y') {
            ui::close_pending_popup();
            return true;
        }
        if (key == 'n' || key == 'N' || key == ui::key_enter || key == ui::key_escape) {
            ui::close_pending_popup();
            return false;
        }
        ui::beep();
    }
}

} // namespace

bool prepare_new_header(WriterContext &c, ComposeMode mode, const ParentTexts &parent) {
    msgbase::MessageBaseState &base = *c.base;
    const std::uint16_t number = base.current_message;
    const std::uint16_t count = base.message_count;
    // While the form runs, the base pretends the new message exists: with 40 messages, the form
    // sees number 41 of 41.
    base.message_count = static_cast<std::uint16_t>(count + 1);
    base.current_message = base.message_count;
    if (c.message_charset)
        c.message_charset->clear();
    if (mode == ComposeMode::new_message) {
        // A reply's set was chosen with its quote; a new message takes the area's.
        c.text_set = msgbase::area_charset(base.current_area);
        c.work_set = c.text_set;
    }
    fill_new_header(c, mode);
    const bool done = run_header_form(c, HeaderFormMode::new_message);
    // Number and count go back whether the form was confirmed or left, so no caller sees the
    // pretended message.
    base.current_message = number;
    base.message_count = count;
    if (done)
        write_message_info(c, mode, parent);
    return done;
}

void new_message(WriterContext &c) {
    choose_work_dir(c);
    delete_work_files(c);
    if (prepare_new_header(c, ComposeMode::new_message, {}))
        (void)post_message(c, "");
}

void reply(WriterContext &c) {
    choose_work_dir(c);
    delete_work_files(c);
    const ParentTexts parent = parent_of(c.base->current_header);
    if (!write_reply_text(c, work_file_name(c), ReplyTextMode::reply))
        return;
    // The quote text is already in the work file here, so leaving the form has to delete it.
    if (!prepare_new_header(c, ComposeMode::reply, parent)) {
        delete_work_files(c);
        return;
    }
    (void)post_message(c, "");
}

void net_reply_to_echo(WriterContext &c) {
    c.pending_assoc_name->clear();
    msgbase::MessageBaseState &base = *c.base;
    if (!is_echo_area(base.current_area_entry)) {
        ui::show_note(" Not an echo message ");
        ui::wait_key_and_dismiss();
        return;
    }
    const std::uint16_t netboard = c.settings.netboard;
    // An altboard of 0 falls back to the netboard. The reverse does not hold: with netboard 0 the
    // reply is refused even if altboard is set.
    const std::uint16_t altboard = c.settings.altboard ? c.settings.altboard : netboard;
    if (netboard == 0) {
        ui::show_note(" Don't know what # your net board is ");
        ui::wait_key_and_dismiss();
        return;
    }
    choose_work_dir(c);
    delete_work_files(c);
    const ParentTexts parent = parent_of(base.current_header);
    if (!write_reply_text(c, work_file_name(c), ReplyTextMode::net_reply))
        return;
    // The area number and the alt mark must be read now, as change_area makes another area
    // current.
    const std::uint16_t echo_area = base.current_area;
    const bool alt = base.current_area_entry.attr & msgbase::area_alt_echo;
    // Gives the reference below an object to bind to when the context has no area table.
    static const msgbase::AreaTable no_areas;
    const msgbase::AreaTable &areas = c.areas ? *c.areas : no_areas;
    (void)msgbase::change_area(base, areas, c.area_settings, *c.identity,
                               alt ? altboard : netboard);
    if (prepare_new_header(c, ComposeMode::net_reply, parent))
        (void)post_message(c, "");
    else
        delete_work_files(c);
    (void)msgbase::change_area(base, areas, c.area_settings, *c.identity, echo_area);
}

void edit_message_text(WriterContext &c) {
    msgbase::MessageBaseState &base = *c.base;
    const bool shown_before = c.toggles->show_control_lines;
    c.toggles->show_control_lines = true;
    const std::uint16_t number = base.current_message;
    const std::string date = base.current_header.date;
    choose_work_dir(c);
    delete_work_files(c);
    // Each return after this point goes through finish, which puts the user's control line setting
    // back; a new way out must do the same.
    auto finish = [&] { c.toggles->show_control_lines = shown_before; };
    if (c.message_charset)
        c.message_charset->clear();
    if ((base.current_header.attr2 & msgbase::attr2_scanned) && !ask_edit_scanned())
        return finish();
    // The header form shows and takes the fields in the set the message is stored in.
    c.text_set = stored_text_set(c);
    c.work_set = c.text_set;
    if (!run_header_form(c, HeaderFormMode::reedit))
        return finish();
    if (!write_reply_text(c, work_file_name(c), ReplyTextMode::reedit))
        return finish();
    // The form's edits are for the new copy; the old record only gets its marks.
    const std::string path = base.current_path;
    const std::uint16_t area = base.current_area;
    msgbase::MessageHeader &h = base.current_header;
    // Remembered so that a failed posting does not bring back a message that was deleted before
    // the edit.
    const bool was_deleted = h.attr2 & msgbase::attr2_deleted;
    if (number == 0 || number > base.message_count ||
        !msgbase::change_header(
            path, area, number,
            msgbase::header_bits_change(0, 0, msgbase::attr2_deleted | msgbase::attr2_treated, 0)))
        return finish(); // the old copy would stay undeleted beside the new one
    h.attr2 |= msgbase::attr2_treated;
    h.date = msgbase::header_date_text(platform::clock().local_time());
    if (!post_message(c, "")) {
        // Nothing stored: the old copy comes back as it was.
        base.current_message = number;
        h.date = date;
        if (!was_deleted)
            (void)msgbase::change_header(
                path, area, number, msgbase::header_bits_change(0, 0, 0, msgbase::attr2_deleted));
    }
    finish();
}

} // namespace writer
