// The four header rows, the flags line, the position indicator and the reader's status
// line of the message screen.
#pragma once

#include "reader/pager.h"
#include "reader/session.h"

#include <string>

namespace reader {

// Whether the area's messages carry addresses: a netmail area, plain or alternate.
[[nodiscard]] bool is_net_area(const msgbase::AreaEntry &a);
void show_header(const Session &s, bool with_flags);
void show_flags_line(const Session &s);
// The names and the subject again, in the character set of the text shown (the header
// is drawn before its text tells the set).
void show_header_fields(const Session &s);
[[nodiscard]] std::string flags_line_text(const Session &s, int width);
void show_position(const Session &s, const char *indicator, unsigned index);
void show_status_line(const Session &s, std::uint16_t highest_read);
[[nodiscard]] std::string status_line_text(const Session &s, std::uint16_t highest_read);

// Blanks rows first .. last (1-based) in the text colour.
void clear_text_rows(const Session &s, int first, int last);
[[nodiscard]] std::uint8_t text_attribute(const Session &s);

} // namespace reader
