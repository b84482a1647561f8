// The standard field checks: 0 accepts; a refusal shows its ERROR pop-up and
// gives -1, which keeps the cursor in the field.
#pragma once

#include "ui/form.h"

namespace ui {

[[nodiscard]] int check_1_to_255(FormField &field);
// field.context points to the std::uint16_t message count of the area.
[[nodiscard]] int check_message_number(FormField &field);
[[nodiscard]] int check_yes_no(FormField &field);
[[nodiscard]] int check_not_blank(FormField &field);

// The number at the start of a buffer, read as atoi reads it (leading blanks and
// a sign allowed; nothing numeric gives 0).
[[nodiscard]] long leading_number(const char *text);

} // namespace ui
