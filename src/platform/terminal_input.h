// Turns the bytes a terminal sends into key codes and mouse events: xterm, VT220, rxvt
// and Linux console sequences for function and cursor keys with their modifiers,
// Alt-letters as ESC + letter, SGR and X10 mouse reports, and characters (UTF-8, or the
// bytes of the locale's single-byte codeset) as character keys of their code points.
#pragma once

#include "platform/terminal.h"

#include <string_view>

#include <string_view>

namespace platform {

struct Charset;

struct DecodedInput {
    int consumed = 0; // 0: the bytes are the start of a sequence; wait for more
    InputEvent event; // InputKind::none for bytes that mean nothing here
};

// Decodes the first event of bytes. With more_may_come false an unfinished sequence is
// taken as far as it goes (a lone ESC is Escape, ESC O is Alt-O). codeset: the terminal's
// own set; null or UTF-8 reads UTF-8.
// Whether a locale's set is one the keyboard types 8-bit letters in (KOI8-R, Latin-1), not
// plain ASCII, whose terminals send UTF-8 all the same.
[[nodiscard]] bool is_eight_bit_codeset(const Charset &set);

[[nodiscard]] DecodedInput decode_input(std::string_view bytes, bool more_may_come,
                                        const Charset *codeset = nullptr);

} // namespace platform
