// Building a header change from two copies and applying it to a stored record, field by
// field on the record's bytes.
#include "msgbase/header_change.h"

#include <algorithm>
#include <cstring>

namespace msgbase {
namespace {

// Describes a header rewrite as masks plus replacement values, then merges it into the bytes of a
// stored record. Both builders fill a HeaderChange, and header_change_apply takes from its values
// only what the masks and field bits select. Comparing and applying walk the same table of places,
// so a field found different is copied at the same offset and size.
struct FieldPlace {
    HeaderField bit;
    std::size_t at;
    std::size_t size;
};

// Each place must match where header_encode puts the field. The two attribute words are left out
// because they are merged bit by bit.
constexpr FieldPlace field_places[] = {
    {field_from, 0, from_field_size},
    {field_to, field_offset::to, to_field_size},
    {field_subj, field_offset::subj, subj_field_size},
    {field_orig_point, 136, 2},
    {field_text_length, field_offset::text_length, 2},
    {field_text_offset, field_offset::text_offset, 4},
    {field_date, 144, date_field_size},
    {field_timesread, 164, 2},
    {field_dest_node, 166, 2},
    {field_orig_node, 168, 2},
    {field_cost, 170, 2},
    {field_orig_net, 172, 2},
    {field_dest_net, 174, 2},
    {field_date_stamp, 176, 4},
    {field_dest_zone, 182, 2},
    {field_orig_zone, 184, 2},
    {field_dest_point, 188, 2},
};

// Stored low byte first. With 0x0105 stored, values 0x0002 and mask 0x0003, the kept bits 0x0104
// give 0x0106.
void put_bits(unsigned char *record, std::size_t at, std::uint16_t values, std::uint16_t mask) {
    auto stored = static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
    auto v = static_cast<std::uint16_t>((stored & ~mask) | (values & mask));
    record[at] = static_cast<unsigned char>(v & 0xff);
    record[at + 1] = static_cast<unsigned char>(v >> 8);
}

} // namespace

HeaderChange header_change_between(const MessageHeader &before, const MessageHeader &after) {
    HeaderChange c;
    c.values = after;
    // XOR marks just the bits that differ: 0x0005 to 0x0006 gives mask 0x0003, and bit 0x0004
    // stays as stored.
    c.attr_mask = static_cast<std::uint16_t>(before.attr ^ after.attr);
    c.attr2_mask = static_cast<std::uint16_t>(before.attr2 ^ after.attr2);
    // Compared as stored, so a text longer than its field changes nothing it would not.
    const HeaderRecord a = header_encode(before), b = header_encode(after);
    for (const FieldPlace &f : field_places) {
        if (std::memcmp(a.data() + f.at, b.data() + f.at, f.size) != 0)
            c.fields |= f.bit;
    }
    return c;
}

HeaderChange header_bits_change(std::uint16_t attr_set, std::uint16_t attr_clear,
                                std::uint16_t attr2_set, std::uint16_t attr2_clear) {
    HeaderChange c;
    // Cleared bits are in the mask but not in the values, so they become 0; a bit passed in both
    // arguments ends up set.
    c.attr_mask = static_cast<std::uint16_t>(attr_set | attr_clear);
    c.attr2_mask = static_cast<std::uint16_t>(attr2_set | attr2_clear);
    c.values.attr = attr_set;
    c.values.attr2 = attr2_set;
    return c;
}

void header_change_apply(const HeaderChange &c, unsigned char *record) {
    const auto attr2 = static_cast<std::uint16_t>(record[field_offset::attr2] |
                                                  (record[field_offset::attr2 + 1] << 8));
    // Tested on the stored word before anything is written, so one matching bit drops the whole
    // change, fields included.
    if (attr2 & c.unless_attr2)
        return;
    put_bits(record, field_offset::attr, c.values.attr, c.attr_mask);
    put_bits(record, field_offset::attr2, c.values.attr2, c.attr2_mask);
    if (c.fields == 0)
        return;
    // Fields are copied from the encoded values, so they are cut and padded as every write is.
    const HeaderRecord encoded = header_encode(c.values);
    for (const FieldPlace &f : field_places) {
        if (c.fields & f.bit)
            std::memcpy(record + f.at, encoded.data() + f.at, f.size);
    }
}

} // namespace msgbase
