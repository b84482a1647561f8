// Getting a loaded message text ready for display: the values its control lines carry
// (urgent notice, MSGID, REPLY, associated file) and the SEEN-BY lines hidden.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace layout {

// The value after the first byte 1 + marker, skipping `skip` bytes from the match, cut
// at a carriage return and to max_len, trimmed of blanks; empty when absent.
[[nodiscard]] std::string control_value(std::string_view text, std::string_view marker,
                                        std::size_t skip, std::size_t max_len);

[[nodiscard]] std::string urgent_notice(std::string_view text);
[[nodiscard]] std::string msgid_value(std::string_view text);
[[nodiscard]] std::string reply_value(std::string_view text);
[[nodiscard]] std::string assoc_value(std::string_view text);

// Removes the SEEN-BY lines that follow the last origin line, keeping any PATH line.
void cut_seen_by(std::string &text);
void remove_trailing_returns(std::string &text);
// A text ends at its first NUL: a stored length that counts more (the NUL, an added
// carriage return, bytes past a short Packed text) must not show as lines.
void cut_at_text_end(std::string &text);

} // namespace layout
