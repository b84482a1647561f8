// What one rewrite of a stored header changes: the attribute bits it sets or clears and
// the whole fields it replaces. Other programs change records under their lock while we
// run, so a rewrite applies only these to the record as it is stored at that moment.
#pragma once

#include <cstdint>

#include "msgbase/message_header.h"

namespace msgbase {

// The fields besides the two attribute words.
enum HeaderField : std::uint32_t {
    field_from = 1u << 0,
    field_to = 1u << 1,
    field_subj = 1u << 2,
    field_orig_point = 1u << 3,
    field_text_length = 1u << 4,
    field_text_offset = 1u << 5,
    field_date = 1u << 6,
    field_timesread = 1u << 7,
    field_dest_node = 1u << 8,
    field_orig_node = 1u << 9,
    field_cost = 1u << 10,
    field_orig_net = 1u << 11,
    field_dest_net = 1u << 12,
    field_date_stamp = 1u << 13,
    field_dest_zone = 1u << 14,
    field_orig_zone = 1u << 15,
    field_dest_point = 1u << 16,
};

struct HeaderChange {
    std::uint16_t attr_mask = 0;  // bits of attr that take the values' bits
    std::uint16_t attr2_mask = 0; // the same for attr2
    std::uint32_t fields = 0;     // HeaderField bits of the fields that take the values'
    MessageHeader values;
    // A record that holds any of these attr2 bits when it is read again is left as it is
    // (a message another program marked Keep meanwhile is not deleted).
    std::uint16_t unless_attr2 = 0;
};

// The change that turns `before` into `after`: only what differs between them.
[[nodiscard]] HeaderChange header_change_between(const MessageHeader &before,
                                                 const MessageHeader &after);
// Sets and clears attribute bits only.
[[nodiscard]] HeaderChange header_bits_change(std::uint16_t attr_set, std::uint16_t attr_clear,
                                              std::uint16_t attr2_set, std::uint16_t attr2_clear);
[[nodiscard]] inline bool header_change_is_empty(const HeaderChange &c) {
    return c.attr_mask == 0 && c.attr2_mask == 0 && c.fields == 0;
}
// Applies the change to a stored record's bytes; every byte it does not change stays as
// the other program left it.
void header_change_apply(const HeaderChange &c, unsigned char *record);

} // namespace msgbase
