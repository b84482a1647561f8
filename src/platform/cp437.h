// Code page 437: what each screen cell byte looks like as Unicode, and back, for typed
// characters that the screen's character set has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

[[nodiscard]] char32_t cp437_to_unicode(std::uint8_t byte);
// The byte showing a code point; none when code page 437 has no such glyph.
[[nodiscard]] std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);
void append_utf8(std::string &out, char32_t code_point);
[[nodiscard]] std::string cp437_to_utf8(std::string_view bytes);

} // namespace platform
