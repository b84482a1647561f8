// The message scanner: a paged listing of the current area, three lines per message,
// from a number the user gives.
#pragma once

#include "reader/session.h"

#include <cstdint>

namespace reader {

// Where each screen of the scanner starts: `first` of the screen shown, `shown` messages on
// it, `per_screen` the most one holds; the key is already in upper case. Returns the next
// screen's first message, or 0 for a key that does not page.
[[nodiscard]] std::uint16_t scanner_next_screen(int key, std::uint16_t first, int shown,
                                                int per_screen, std::uint16_t count);

// F2 of the reader; the current message is the same afterwards.
void message_scanner(Session &s);

} // namespace reader
