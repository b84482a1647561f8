// Small conversions of form buffers shared by the writer's dialogs.
#pragma once

#include "ui/form_checks.h"

#include <cstdint>
#include <cstring>

namespace writer {

// A text field loses its trailing blanks when the form is accepted.
inline void cut_trailing_blanks(char *text) {
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = '\0';
}

// A number field as the C library reads it, kept to 16 bits.
[[nodiscard]] inline std::uint16_t field_number(const char *text) {
    return static_cast<std::uint16_t>(ui::leading_number(text));
}

} // namespace writer
