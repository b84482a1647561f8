// Next and previous remember the first deleted message they pass, so a full circle of
// deleted messages is noticed instead of looping for ever.
#include "reader/reader_moves.h"

#include "ui/keys.h"
#include "ui/popup.h"

namespace reader {

namespace {

// change_area wraps between 1 and this number, so its search never looks at area 0.
constexpr std::uint16_t highest_area_number = 4095;

// Without the hook no message counts as the user's.
bool addressed_to_user(Session &s) {
    return s.hooks.is_addressed_to_user &&
           s.hooks.is_addressed_to_user(s.hooks.context, s.base->current_header,
                                        s.area_settings.user_names, s.user_number);
}

// One step with rollover; false when a tour leaves at the end.
bool step(ReaderRun &r, int direction) {
    msgbase::MessageBaseState &b = *r.s.base;
    // The count is measured again just at the known end, so a message stored meanwhile is stepped
    // to instead of rolling over.
    if (direction > 0) {
        // Past the end as counted: a tosser or an import may have stored more since.
        if (b.current_message >= b.message_count && b.current_area != 0)
            b.message_count = msgbase::count_messages_quietly(b.current_path, b.current_area);
        if (b.current_message >= b.message_count) {
            // Leaves before the position changes, so the last message stays current.
            if (r.tour)
                return false;
            b.current_message = 1;
            r.s.pending_note = " Rollover ";
        } else {
            ++b.current_message;
        }
    } else if (b.current_message <= 1) {
        b.current_message = b.message_count;
        r.s.pending_note = " Rollback ";
    } else {
        --b.current_message;
    }
    (void)msgbase::read_header(b, false);
    return true;
}

// Any key but Y declines. Y switches skip_deleted off in the session's toggles, so later moves
// stop at deleted messages too.
bool view_deleted_anyway(Session &s) {
    ui::show_note(" No undeleted messages this area--View deleted? (y/N) ");
    const int key = ui::wait_prompt_key(ui::pending_popup());
    ui::close_pending_popup();
    if (key != 'y' && key != 'Y')
        return false;
    s.toggles->skip_deleted = false;
    return true;
}

// Steps until a message may be shown. With three messages, all deleted, and 2 current, a forward
// move remembers 3, passes 1 and 2, meets 3 again and asks.
bool move(ReaderRun &r, int direction) {
    Session &s = r.s;
    std::uint16_t first_deleted = 0;
    for (;;) {
        if (!step(r, direction))
            return false;
        const bool deleted = (s.base->current_header.attr2 & msgbase::attr2_deleted) != 0;
        if (s.toggles->skip_deleted && deleted) {
            if (s.base->current_message == first_deleted)
                return view_deleted_anyway(s);
            // 0 can stand for "none yet" because message numbers start at 1.
            if (first_deleted == 0)
                first_deleted = s.base->current_message;
            continue;
        }
        if (r.personal && !addressed_to_user(s))
            continue;
        return true;
    }
}

} // namespace

// The caller sets current_area and message_count first. With 10 messages and a last read of 7 it
// starts at 8; with a last read of 0 or 10 the position already in current_message is kept,
// brought into 1 to 10.
bool enter_area(ReaderRun &r) {
    msgbase::MessageBaseState &b = *r.s.base;
    if (b.message_count == 0)
        return false;
    r.highest =
        r.personal ? b.current_message : msgbase::lastread_get(*r.s.lastread, b.current_area);
    if (!r.personal && r.highest != 0 && r.highest < b.message_count)
        b.current_message = static_cast<std::uint16_t>(r.highest + 1);
    if (b.current_message == 0)
        b.current_message = 1;
    if (b.current_message > b.message_count)
        b.current_message = b.message_count;
    (void)msgbase::read_header(b, false);
    return true;
}

bool next_message(ReaderRun &r) {
    return move(r, 1);
}

bool previous_message(ReaderRun &r) {
    return move(r, -1);
}

// In a personal run highest started from the current position, not from the stored last read, so
// it must not overwrite that.
void store_highest(const ReaderRun &r) {
    if (!r.personal)
        msgbase::lastread_set(*r.s.lastread, r.s.base->current_area, r.highest);
}

bool change_area(ReaderRun &r, int direction) {
    // Has to come before current_area changes, because highest is stored under the area current at
    // that moment.
    store_highest(r);
    Session &s = r.s;
    msgbase::MessageBaseState &b = *s.base;
    std::uint16_t area = b.current_area;
    // The circle includes the starting area, so the search ends there when no other area has
    // messages.
    for (;;) {
        if (direction < 0)
            area = area <= 1 ? highest_area_number : static_cast<std::uint16_t>(area - 1);
        else
            area = area >= highest_area_number ? 1 : static_cast<std::uint16_t>(area + 1);
        const std::uint16_t count = msgbase::count_messages(b.current_path, area);
        ui::close_pending_popup();
        if (count > 0) {
            // Set only once messages are found: a search ended by Space leaves the old area
            // current.
            b.current_area = area;
            b.message_count = count;
            break;
        }
        // Keys other than Space are taken and dropped.
        if (ui::key_waiting() && ui::get_key() == ' ')
            return false;
    }
    // Takes the selected identity when the session has none to fill.
    msgbase::Identity scratch;
    msgbase::Identity &identity = s.identity ? *s.identity : scratch;
    (void)msgbase::select_area(*s.areas, s.area_settings, b.current_area, b.current_area_entry,
                               identity);
    return enter_area(r);
}

} // namespace reader
