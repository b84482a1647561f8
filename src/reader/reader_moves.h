// Moving through an area: entering it, next and previous with rollover, skipping deleted
// messages, changing area with "<" and ">", and storing the highest message read.
#pragma once

#include "reader/session.h"

#include <array>
#include <cstdint>

namespace reader {

struct ReaderRun {
    Session &s;
    bool personal = false;
    bool tour = false;
    std::uint16_t highest = 0;
    std::array<std::uint16_t, 10> bookmarks{};
};

// Positions on the first message to read; false when the area has no messages.
[[nodiscard]] bool enter_area(ReaderRun &r);
// False when the reader is to leave (tour past the end, or deleted messages declined).
[[nodiscard]] bool next_message(ReaderRun &r);
[[nodiscard]] bool previous_message(ReaderRun &r);
// Stores the highest read, then finds the next area with messages in that direction;
// false when Space ended the search or the new area cannot be entered.
[[nodiscard]] bool change_area(ReaderRun &r, int direction);
void store_highest(const ReaderRun &r);

} // namespace reader
