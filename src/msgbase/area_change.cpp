// Changing the current area and reloading the table under it.
#include "msgbase/area_change.h"

namespace msgbase {

// Keeps current_area, its entry, the identity and message_count in step when the area or the table
// under it changes; area 0 gets a count of 0 without looking at the message base.
bool change_area(MessageBaseState &state, const AreaTable &table, const AreaSettings &settings,
                 Identity &identity, std::uint16_t area) {
    state.current_area = area;
    bool found = select_area(table, settings, area, state.current_area_entry, identity);
    state.message_count = area == 0 ? 0 : count_messages(state.current_path, area);
    return found;
}

void reload_areas(AreaTable &table, MessageBaseState &state, const AreaSettings &settings,
                  Identity &identity) {
    release_areas(table);
    table = load_areas(settings, state.current_path);
    // select_area leaves the entry untouched for area 0, so it is reset here first.
    state.current_area_entry = default_area_entry(0);
    (void)change_area(state, table, settings, identity, state.current_area);
}

} // namespace msgbase
