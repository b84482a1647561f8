// The header rows, flags line, position and status line of the message screen, drawn
// from the reader's session.
#pragma once

#include "layout/message_header_view.h"
#include "reader/session.h"

#include <cstdint>
#include <string>

namespace reader {

[[nodiscard]] HeaderView header_view(const Session &s);

void show_header(const Session &s, bool with_flags);
void show_flags_line(const Session &s);
void show_header_fields(const Session &s);
[[nodiscard]] std::string flags_line_text(const Session &s, int width);
void show_position(const Session &s, const char *indicator, unsigned index);
void show_status_line(const Session &s, std::uint16_t highest_read);
[[nodiscard]] std::string status_line_text(const Session &s, std::uint16_t highest_read);
void clear_text_rows(const Session &s, int first, int last);
[[nodiscard]] std::uint8_t text_attribute(const Session &s);

} // namespace reader
