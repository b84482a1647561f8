// Each command leaves the message to show current; the loop reads its header again.
// Area changes store the highest message read first, as leaving the area would.
#include "reader/search_keys.h"

#include "reader/area_list.h"
#include "reader/choose_lists.h"
#include "reader/message_list.h"
#include "reader/message_scanner.h"
#include "reader/scan_headers.h"
#include "reader/search_messages.h"
#include "reader/selection_dialogs.h"
#include "ui/key_codes.h"

#include <algorithm>

namespace reader {

namespace {

// A new area is entered like the first one; one without messages cannot be.
Next entered(ReaderRun &r) {
    // On failure enter_area has not loaded a new highest, so the value still belongs to the former
    // area; leaving with a store would write it under the new one.
    return enter_area(r) ? Next::show : Next::leave_unsaved;
}

// A message picked from the list search: its area is entered as F8 enters one, then the
// message is shown.
Next read_pick(ReaderRun &r, const SearchPick &pick) {
    msgbase::MessageBaseState &b = *r.s.base;
    // A pick in the area being read skips all this, so the highest read goes on counting.
    if (pick.area != b.current_area) {
        // Must run while current_area still names the area that highest belongs to.
        store_highest(r);
        b.current_area = pick.area;
        msgbase::Identity scratch;
        if (r.s.areas)
            (void)msgbase::select_area(*r.s.areas, r.s.area_settings, b.current_area,
                                       b.current_area_entry,
                                       r.s.identity ? *r.s.identity : scratch);
        // enter_area judges the area by this count, so it is measured before the call.
        b.message_count = msgbase::count_messages(b.current_path, b.current_area);
        if (!enter_area(r))
            return Next::leave_unsaved;
    }
    // Replaces the position after the last read that enter_area chose. The limit covers an area
    // that now holds fewer messages than the pick's number.
    b.current_message = std::min(pick.number, b.message_count);
    return Next::show;
}

// A search ends with a number in this area, with a pick that may lie in another area, or with
// neither, which leaves the current message as it was. A pick wins over a number.
Next searched(ReaderRun &r, bool again, bool reverse) {
    std::optional<SearchPick> pick;
    if (const std::uint16_t found = search_messages(r.s, again, reverse, &pick))
        r.s.base->current_message = found;
    return pick ? read_pick(r, *pick) : Next::show;
}

} // namespace

Next open_message_list(ReaderRun &r, int) {
    (void)message_list(r.s);
    return Next::show;
}

Next ask_message_number(ReaderRun &r, int) {
    (void)message_number_dialog(r.s);
    return Next::show;
}

Next open_scanner(ReaderRun &r, int) {
    message_scanner(r.s);
    return Next::show;
}

Next new_search(ReaderRun &r, int) {
    return searched(r, false, false);
}

Next next_match(ReaderRun &r, int) {
    return searched(r, true, false);
}

Next previous_match(ReaderRun &r, int) {
    return searched(r, true, true);
}

// Ctrl-F looks forward for this message's MSGID, which a reply repeats in its REPLY line; the
// other key looks back for the REPLY value. An empty value makes follow_thread compare subjects
// instead. The result can be dropped because follow_thread sets the current message itself and
// leaves it alone when nothing is found.
Next follow_by_link(ReaderRun &r, int key) {
    Session &s = r.s;
    const bool forward = key == ui::key_ctrl_f;
    (void)follow_thread(s, forward ? 'F' : 'B', forward ? s.msgid : s.reply);
    return Next::show;
}

// The empty value selects the subject scan. The link value of that direction is cleared as well,
// so until it is filled again follow_by_link also goes by subject that way.
Next follow_by_subject(ReaderRun &r, int key) {
    Session &s = r.s;
    const bool forward = key == ui::key_alt_f;
    (forward ? s.msgid : s.reply).clear();
    (void)follow_thread(s, forward ? 'F' : 'B', "");
    return Next::show;
}

Next ask_area(ReaderRun &r, int) {
    // Stored before the dialog: once another area is current, highest would be filed under the
    // wrong one.
    store_highest(r);
    if (!area_number_dialog(r.s).chosen)
        return Next::show;
    return entered(r);
}

Next open_area_list(ReaderRun &r, int) {
    store_highest(r);
    bool picked = false;
    (void)area_list(r.s, &picked);
    msgbase::MessageBaseState &b = *r.s.base;
    // The area is selected even when nothing was picked, so settings and entry match current_area
    // after the list closes.
    msgbase::Identity scratch;
    (void)msgbase::select_area(*r.s.areas, r.s.area_settings, b.current_area, b.current_area_entry,
                               r.s.identity ? *r.s.identity : scratch);
    if (!picked)
        return Next::show;
    // entered refuses an area by its count, which must be the picked area's by then.
    b.message_count = msgbase::count_messages(b.current_path, b.current_area);
    return entered(r);
}

// Does nothing when the session has no identity to hold the choice.
Outcome pick_user_name(Viewer &v, int) {
    if (v.s.identity)
        choose_user_name(v.s.area_settings.user_names, v.s.identity->current_user_name);
    return Outcome::stay;
}

Outcome pick_address(Viewer &v, int) {
    if (v.s.identity)
        choose_address(v.s.area_settings.own_addresses, v.s.identity->current_address);
    return Outcome::stay;
}

} // namespace reader
