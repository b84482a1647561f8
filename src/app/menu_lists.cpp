// The lists need only the reader's view of the current position, not a whole reader run.
#include "app/menu_lists.h"

#include "app/main_menu_reader.h"

#include "msgbase/lastread.h"
#include "reader/area_list.h"
#include "reader/choose_lists.h"
#include "reader/message_scanner.h"

namespace app {

namespace {

// Lets the user pick an area, address, name, path or message through the reader's dialogs. The
// area list and the scanner run on a session that points into the program state and has one hook
// set, the test on the addressee. The address, name and path choices get the state's own fields
// instead. Only menu_area_list has work left after its dialog: it selects, counts and positions.
reader::Session position_of(ProgramState &state) {
    reader::Session s = position_session(state);
    s.hooks.is_addressed_to_user = addressed_to_user;
    return s;
}

} // namespace

void menu_area_list(ProgramState &state) {
    msgbase::MessageBaseState &b = state.base;
    const std::uint16_t before = b.current_area;
    reader::Session s = position_of(state);
    const std::uint16_t area = reader::area_list(s);
    b.current_area = area;
    (void)msgbase::select_area(state.area_table, s.area_settings, area, b.current_area_entry,
                               state.identity);
    b.message_count = area ? msgbase::count_messages(b.current_path, area) : 0;
    // The same area keeps its current message, and area 0 has none to go to.
    if (area == before || area == 0)
        return;
    const std::uint16_t pointer = msgbase::lastread_get(state.lastread_table, area);
    // Pointer 12 of 20 gives message 13. With everything read, 20 of 20, it starts at 1 again, and
    // so it does in an empty area, which is why the header is read only when there are messages.
    b.current_message = pointer < b.message_count ? static_cast<std::uint16_t>(pointer + 1) : 1;
    if (b.message_count)
        (void)msgbase::read_header(b, false);
}

void menu_choose_address(ProgramState &state) {
    reader::choose_address(state.own_addresses, state.identity.current_address);
}

void menu_choose_user_name(ProgramState &state) {
    reader::choose_user_name(state.user_names, state.identity.current_user_name);
}

void menu_choose_path(ProgramState &state) {
    const msgbase::AreaSettings settings = area_settings(state);
    reader::PathChoice c{
        state.message_paths, state.base,     state.lastread_table,      state.area_table, settings,
        state.default_area,  state.identity, state.settings.user_number};
    reader::choose_message_path(c);
}

void menu_message_scanner(ProgramState &state) {
    reader::Session s = position_of(state);
    reader::message_scanner(s);
}

} // namespace app
