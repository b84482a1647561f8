// Which character set a text is in, and so which texts the code page 437 cleaning may
// touch. Byte 141 is a soft return only in code page 437; in CP866 it is a letter, in
// UTF-8 a continuation byte of many letters.
#pragma once

#include "platform/charset.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace msgbase {

// The character set a text names for itself: the identifier of its CHRS control line, or
// "CP" and the number of an older CODEPAGE line; empty when it names none.
[[nodiscard]] std::string text_charset_name(std::string_view text);
// The same, given where the text's control lines start (every byte 1 in it, in order),
// found by a pass the caller made anyway.
[[nodiscard]] std::string text_charset_name(std::string_view text,
                                            std::span<const std::uint32_t> controls);

// The set to show, search and quote a text in: the one it names when that is known (an
// unknown name counts as none), else the default set.
[[nodiscard]] platform::Charset text_charset(std::string_view text);

// The set of texts without a CHRS line (CHARSET), also for the cleaning that must know
// whether byte 141 is a soft return there.
void set_default_charset(const platform::Charset &set);
[[nodiscard]] const platform::Charset &default_charset();

// An area's own set for its texts without a CHRS line (AREACHARSET), in place of the
// default: many echoes are all CP866 or all KOI8-R.
void set_area_charset(std::uint16_t area, const platform::Charset &set);
void clear_area_charsets();
// The area's own set, else the default set.
[[nodiscard]] const platform::Charset &area_charset(std::uint16_t area);
// As text_charset, with the area's set for a text that names none.
[[nodiscard]] platform::Charset text_charset(std::string_view text, std::uint16_t area);
// The same with the control lines' starts given, as for text_charset_name.
[[nodiscard]] platform::Charset
text_charset(std::string_view text, std::span<const std::uint32_t> controls, std::uint16_t area);

// The set a header field (From, To, Subject) is shown in where its text is not at hand
// (lists, the scanner): UTF-8 when it holds letters beyond ASCII that are all well-formed
// UTF-8, since no 8-bit text of real words is; else the area's set.
[[nodiscard]] platform::Charset header_field_charset(std::string_view field, std::uint16_t area);
// As above with the set of the message's text (the viewer's header rows) in place of the
// area's: a UTF-8 name stays readable in a message of another set.
[[nodiscard]] platform::Charset header_field_charset(std::string_view field,
                                                     const platform::Charset &otherwise);

// False when the text's CHRS control line names a character set other than CP437, IBMPC
// or ASCII; without one, whether the default set is code page 437.
[[nodiscard]] bool text_is_cp437(std::string_view text);
// As text_is_cp437, with the area's set for a text that names none.
[[nodiscard]] bool text_is_cp437(std::string_view text, std::uint16_t area);

} // namespace msgbase
