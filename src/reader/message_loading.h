// Loading the current text for display and laying it out: plain pages through the pager,
// MCI lines through the console, ANSI texts straight to the console.
#pragma once

#include "layout/pager.h"
#include "reader/session.h"

#include <cstdint>
#include <string>

namespace reader {

struct ShownMessage {
    std::string text;
    std::string urgent;
    Pager pager;
    bool ansi = false;
};

// Reads and prepares the text; a missing or unreadable text is shown as an empty one.
void load_message(Session &s, ShownMessage &m, std::uint16_t &highest_read);
// Draws the first page (or writes the whole ANSI text).
void show_first_page(Session &s, ShownMessage &m);
// Afterwards: typed-ahead keys dropped, colours reset, position shown.
void after_layout(const Session &s, const ShownMessage &m);
void show_position_of(const Session &s, const ShownMessage &m);

} // namespace reader
