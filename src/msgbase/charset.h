// Which texts the code page 437 cleaning may touch. Byte 141 is a soft return only in
// code page 437; in CP866 it is a letter, in UTF-8 a continuation byte of many letters.
#pragma once

#include <string_view>

namespace msgbase {

// False when the text's CHRS control line names a character set other than CP437, IBMPC
// or ASCII; true without a CHRS line.
[[nodiscard]] bool text_is_cp437(std::string_view text);

} // namespace msgbase
