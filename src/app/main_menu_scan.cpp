// The scans count areas by their header files alone, so a tour over many empty areas
// opens nothing; an area is offered only when it has unread (or personal) mail.
#include "app/main_menu_scan.h"

#include "app/main_menu_reader.h"
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <cctype>
#include <cstdio>

namespace app {

namespace {

// Walks the areas from 1 to total_areas, offers those with unread or personal mail, and runs the
// reader on the ones accepted. has_offer first compares the count from the header file's size with
// the lastread pointer and moves the position to the first candidate; only then is the area
// selected and the user asked. The walk uses the shared position in state.base, so scan_all_areas
// remembers the area and message it started from and restores them at the end, after an abort too.
enum class Offer { read, skip, abort };

std::uint16_t header_file_count(const ProgramState &state, std::uint16_t area) {
    // The division drops an incomplete last record, so ten and a half records count as 10. A file
    // whose size cannot be had counts as 0.
    const auto size = platform::file_size(
        platform::resolve_name(msgbase::header_file_name(state.base.current_path, area)));
    return size ? static_cast<std::uint16_t>(*size / msgbase::header_record_size) : 0;
}

void show_scanning(std::uint16_t area) {
    if (!ui::pending_popup())
        ui::show_note(" Scanning:             ");
    ui::PopupWindow *p = ui::pending_popup();
    // Column 11 is just behind the label. The number is padded, so a short one wipes out what a
    // longer one left in the popup, which is used again for the next area.
    ui::window_gotoxy(p, 11, 0);
    ui::window_printf(p, "%-5u       ", area);
}

// A Space or Escape typed during the scan ends it; other keys are dropped.
bool scan_interrupted() {
    // Looks before it reads, so the scan does not stop to wait for a key.
    if (!ui::key_waiting())
        return false;
    const int key = ui::get_key();
    return key == ' ' || key == ui::key_escape;
}

Offer ask(ProgramState &state, std::uint16_t area) {
    char text[96];
    std::snprintf(text, sizeof text, " %u/%1.12s (%u/%u)--[R]ead [S]kip [I]gnore [A]bort: [R] ",
                  area, state.base.current_area_entry.name.c_str(), state.base.current_message,
                  state.base.message_count);
    for (;;) {
        ui::show_note(text);
        const int key = ui::upper_key(ui::wait_prompt_key(ui::pending_popup()));
        switch (key) {
        case ui::key_enter:
        case 'R':
            return Offer::read;
        // Escape skips just this area here, while during the scanning it ends the whole walk.
        case ui::key_escape:
        case 'S':
            return Offer::skip;
        case 'A':
        case 'Q':
            return Offer::abort;
        case 'I':
            // Ignoring puts the pointer on the last message, so the area is offered again only
            // when more arrive. A plain skip leaves the pointer alone.
            msgbase::lastread_set(state.lastread_table, area, state.base.message_count);
            return Offer::skip;
        default:
            ui::beep();
        }
    }
}

// Whether the area has something to offer; positions on it.
bool has_offer(ProgramState &state, std::uint16_t area, bool personal) {
    const std::uint16_t count = header_file_count(state, area);
    state.base.message_count = count;
    std::uint16_t pointer = msgbase::lastread_get(state.lastread_table, area);
    // A pointer past the end, say 50 in an area that now has 30 messages, is stored as 30.
    // Otherwise messages 31 to 50 would not be offered when they arrive.
    if (count < pointer) {
        pointer = count;
        msgbase::lastread_set(state.lastread_table, area, count);
    }
    // Pointer 7 of 7 leaves nothing, while 7 of 9 offers message 8. The sum is wider than 16 bits,
    // so a pointer of 65535 does not wrap to 0.
    if (count == 0 || pointer + 1u > count)
        return false;
    // Set before the personal search, because first_message_to_user takes the area and the count
    // from the state.
    state.base.current_area = area;
    state.base.current_message = static_cast<std::uint16_t>(pointer + 1);
    if (!personal)
        return true;
    const std::uint16_t to_user = first_message_to_user(state, state.base.current_message);
    state.base.current_message = to_user;
    return to_user != 0;
}

} // namespace

std::uint16_t first_message_to_user(ProgramState &state, std::uint16_t from) {
    auto scan = msgbase::header_scan_open(state.base.current_path, state.base.current_area);
    if (!scan)
        return 0;
    std::uint16_t found = 0;
    // The counter has 32 bits because a 16-bit one would wrap to 0 at a count of 65535 and never
    // end the loop.
    for (std::uint32_t n = from; n <= state.base.message_count && found == 0; ++n) {
        msgbase::MessageHeader h;
        // A failed read ends the search with 0, the same answer as no match, and the scan is still
        // closed below.
        if (!msgbase::header_scan_read(*scan, static_cast<std::uint16_t>(n), h))
            break;
        if (is_addressed_to_user(h, state.user_names, state.settings.user_number))
            found = static_cast<std::uint16_t>(n);
    }
    msgbase::header_scan_close(*scan);
    return found;
}

void scan_all_areas(Environment &env, bool personal) {
    ProgramState &state = env.state;
    const std::uint16_t area_before = state.base.current_area;
    const std::uint16_t message_before = state.base.current_message;
    for (std::uint32_t area = 1; area <= state.settings.total_areas; ++area) {
        const auto a = static_cast<std::uint16_t>(area);
        show_scanning(a);
        if (scan_interrupted())
            break;
        if (!has_offer(state, a, personal))
            continue;
        (void)msgbase::select_area(state.area_table, area_settings(state), a,
                                   state.base.current_area_entry, state.identity);
        const Offer offer = ask(state, a);
        ui::close_pending_popup();
        if (offer == Offer::abort)
            break;
        if (offer == Offer::read) {
            (void)msgbase::read_header(state.base, false);
            run_reader(env, personal, true);
        }
    }
    ui::close_pending_popup();
    // Restored by hand, since change_area brings back only the area, its entry and its count.
    state.base.current_message = message_before;
    change_area(state, area_before);
    (void)msgbase::read_header(state.base, false);
}

} // namespace app
