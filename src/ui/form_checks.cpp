// The four checks forms attach to fields, with the texts users see.
#include "ui/form_checks.h"

#include "ui/popup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace ui {

// The numeric checks read the buffer through leading_number, which stops at the first non-digit,
// so trailing blanks do no harm. A refusal's -1 makes the form driver edit the same field again.
long leading_number(const char *text) {
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), 1000000000L);
    return negative ? -value : value;
}

int check_1_to_255(FormField &field) {
    // Read as a 16-bit value, so 65537 counts as 1.
    auto n = static_cast<std::int16_t>(static_cast<std::uint16_t>(leading_number(field.buffer)));
    if (n >= 1 && n <= 255)
        return 0;
    show_error(" 1-255! ");
    return -1;
}

int check_message_number(FormField &field) {
    // With no context the count is 0, so every number is refused and only Escape leaves the field.
    unsigned count = field.context ? *static_cast<const std::uint16_t *>(field.context) : 0;
    long n = leading_number(field.buffer);
    if (n >= 1 && n <= static_cast<long>(count))
        return 0;
    char text[64];
    std::snprintf(text, sizeof text, " Try keeping it between 1 and %u ", count);
    show_error(text);
    return -1;
}

int check_yes_no(FormField &field) {
    // Only the first character counts, and a small y is refused.
    if (field.buffer[0] == 'Y' || field.buffer[0] == 'N')
        return 0;
    show_error(" Y or N! ");
    return -1;
}

int check_not_blank(FormField &field) {
    // A leading blank is refused even when text follows it.
    if (field.buffer[0] != ' ' && field.buffer[0] != '\0')
        return 0;
    show_error("Don't blank this field.");
    return -1;
}

} // namespace ui
