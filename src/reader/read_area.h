// The reader command loop: reading an area message by message.
#pragma once

#include "reader/session.h"

namespace reader {

// Reads the current area (selected and counted by the caller) until the user leaves.
// personal: only messages to the user, no pointer stored; tour: leave past the last.
void read_area(Session &s, bool personal, bool tour);

} // namespace reader
