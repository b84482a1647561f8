// What the importer does to a packed message's text before storing it: cleaning, the
// area line, the echomail routing lines, the control lines that give the real addresses,
// and the finishing touches.
#pragma once

#include "mail/packed_message.h"

#include <string>
#include <string_view>

namespace mail {

// Removes line feeds; a soft return (141) goes after a blank and becomes a blank elsewhere,
// in texts of code page 437 only (byte 141 is a letter in CP866, UTF-8 and others).
void clean_packet_text(std::string &text);
// The soft returns of a text to be stored in `area`, whose set (AREACHARSET) counts for a
// text naming none; text_length follows. The rules below leave them alone.
void clean_soft_returns(PackedMessage &msg, std::uint16_t area);
// Takes an "AREA:" first line as the echomail tag.
void take_area_line(PackedMessage &msg);
// EID lines, origin-first texts, SEEN-BY lines; appends the final CR, sets Orphan.
void strip_echo_routing(PackedMessage &msg);
// FMPT, INTL, MSGID and MSGTO: first occurrence of each, within 132 characters.
void apply_control_lines(PackedMessage &msg);
// Trailing CRs, text_length, attr2, Local.
void finish_imported_text(PackedMessage &msg);
// All of the above in order (the soft returns aside).
void process_imported_text(PackedMessage &msg);
// The same for a text as read from a packet, into msg.text. A text needing no cleaning
// has its area line skipped rather than copied and then erased.
void take_imported_text(PackedMessage &msg, std::string_view raw);

} // namespace mail
