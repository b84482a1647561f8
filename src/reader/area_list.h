// The light-bar list of the area table: each area's count, first new message and
// attributes, with paging and a jump by number or name on F10.
#pragma once

#include "reader/session.h"

#include <cstdint>

namespace reader {

// The picked area (made current, counted and selected), or on Escape the area that was
// current, which the caller selects again. `picked`, when given, tells the two apart.
[[nodiscard]] std::uint16_t area_list(Session &s, bool *picked = nullptr);

} // namespace reader
