// The light-bar list of the current area's messages, one line each, with paging and a
// jump by number on F10.
#pragma once

#include "reader/session.h"

#include <cstdint>

namespace reader {

// The picked message (made current), or on Escape the message current before. The area
// must have messages.
[[nodiscard]] std::uint16_t message_list(Session &s);

} // namespace reader
