// Moving to another area, and reloading the area table, as the menus and lists do.
#pragma once

#include <cstdint>

#include "msgbase/area_table.h"
#include "msgbase/message_base.h"

namespace msgbase {

// Makes `area` current: its entry and identity (select_area), then its message count.
// Positioning on a message is the caller's (the last-read rule of the reader). Returns
// whether the table lists the area.
bool change_area(MessageBaseState &state, const AreaTable &table, const AreaSettings &settings,
                 Identity &identity, std::uint16_t area);

// Releases and reloads the table from the current message path, then selects the current
// area again and recounts it.
void reload_areas(AreaTable &table, MessageBaseState &state, const AreaSettings &settings,
                  Identity &identity);

} // namespace msgbase
