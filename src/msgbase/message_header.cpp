// Field-by-field conversion of the header record and the helpers that fill its dates.
#include "msgbase/message_header.h"

#include <cstdio>
#include <cstring>

namespace msgbase {

// The index is the bit number, so the order must follow MessageAttr: "FReq:" at index 11 stands
// for attr_freq, 1u << 11.
const std::array<const char *, 16> attr_labels = {
    "Private:", "Crash:", "Read:", "Sent:", "File:", "Forward:", "Orphan:",   "Kill:",
    "Local:",   "XX1:",   "XX2:",  "FReq:", "RReq:", "Receipt:", "Audit Rq:", "Update Rq:"};

// Indexed by bit like attr_labels, but only bits 0 to 9 have a label; "Packed:" at index 9 is
// attr2_packed.
const std::array<const char *, 10> attr2_labels = {
    "Deleted:", "Anonymous:", "Echo:", "Net:",     "Hold:",
    "Host Rt:", "Scanned:",   "Keep:", "Treated:", "Packed:"};

namespace {

// Indexed by month - 1; the spelling becomes part of the stored date text.
const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Where each field lies in the record.
enum Offset : std::size_t {
    off_from = 0,
    off_to = field_offset::to,
    off_subj = field_offset::subj,
    // The numbers must tile the record without gaps: subj starts at 72 and takes 64 bytes, which
    // puts this field at 136.
    off_orig_point = 136,
    off_text_length = field_offset::text_length,
    off_text_offset = field_offset::text_offset,
    // The 20 bytes of the date text run from here up to off_timesread at 164.
    off_date = 144,
    off_timesread = 164,
    off_dest_node = 166,
    off_orig_node = 168,
    off_cost = 170,
    off_orig_net = 172,
    off_dest_net = 174,
    // Four single bytes, ending where attr2 starts at 180.
    off_date_stamp = 176,
    off_attr2 = field_offset::attr2,
    off_dest_zone = 182,
    off_orig_zone = 184,
    off_attr = field_offset::attr,
    // The last two bytes of the record, 188 + 2 = 190 = header_record_size.
    off_dest_point = 188,
};

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void put16(HeaderRecord &r, std::size_t at, std::uint16_t v) {
    r[at] = static_cast<unsigned char>(v & 0xff);
    r[at + 1] = static_cast<unsigned char>(v >> 8);
}

void put32(HeaderRecord &r, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        r[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

// Cuts to size - 1 so the field always keeps its NUL; the rest stays zero.
void put_text(HeaderRecord &r, std::size_t at, std::size_t size, const std::string &s) {
    // No NUL is written here, so the record must come in zeroed. A from of 40 characters keeps its
    // first 35, and byte 35 stays the NUL.
    std::memcpy(r.data() + at, s.data(), std::min(s.size(), size - 1));
}

std::uint16_t get16(const unsigned char *p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

// Each byte is widened to 32 unsigned bits before the shift, because a top byte of 0x80 or more
// shifted by 24 as an int would reach the sign bit.
std::uint32_t get32(const unsigned char *p, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(p[at + i]) << (8 * i);
    return v;
}

// Up to the first NUL; a field without one is cut to size - 1 as other readers would
// otherwise run into the next field.
std::string_view text_at(const unsigned char *p, std::size_t at, std::size_t size) {
    // The result points into the record itself, so it is valid only as long as the record's bytes
    // are, and it need not be followed by a NUL.
    const char *s = reinterpret_cast<const char *>(p + at);
    const void *nul = std::memchr(s, 0, size - 1);
    return {s, nul ? static_cast<std::size_t>(static_cast<const char *>(nul) - s) : size - 1};
}

void get_text(const unsigned char *p, std::size_t at, std::size_t size, std::string &out) {
    out.assign(text_at(p, at, size));
}

} // namespace

// Text that is too long is cut without notice, so decoding the result gives back an equal header
// only when each text fits its field and holds no NUL.
HeaderRecord header_encode(const MessageHeader &h) {
    // The zero fill supplies the NULs that put_text relies on and keeps stray bytes out of the
    // unused tail of each text field.
    HeaderRecord r{};
    put_text(r, off_from, from_field_size, h.from);
    put_text(r, off_to, to_field_size, h.to);
    put_text(r, off_subj, subj_field_size, h.subj);
    put16(r, off_orig_point, h.orig_point);
    put16(r, off_text_length, h.text_length);
    put32(r, off_text_offset, h.text_offset);
    put_text(r, off_date, date_field_size, h.date);
    put16(r, off_timesread, h.timesread);
    put16(r, off_dest_node, h.dest_node);
    put16(r, off_orig_node, h.orig_node);
    put16(r, off_cost, h.cost);
    put16(r, off_orig_net, h.orig_net);
    put16(r, off_dest_net, h.dest_net);
    for (std::size_t i = 0; i < 4; ++i)
        r[off_date_stamp + i] = h.date_stamp[i];
    put16(r, off_attr2, h.attr2);
    put16(r, off_dest_zone, h.dest_zone);
    put16(r, off_orig_zone, h.orig_zone);
    put16(r, off_attr, h.attr);
    put16(r, off_dest_point, h.dest_point);
    return r;
}

// Reads all 190 bytes from p, so a shorter buffer must not be passed. Each field of h is
// overwritten, and nothing of the header it held before remains.
void header_decode_into(const unsigned char *p, MessageHeader &h) {
    get_text(p, off_from, from_field_size, h.from);
    get_text(p, off_to, to_field_size, h.to);
    get_text(p, off_subj, subj_field_size, h.subj);
    h.orig_point = get16(p, off_orig_point);
    h.text_length = get16(p, off_text_length);
    h.text_offset = get32(p, off_text_offset);
    get_text(p, off_date, date_field_size, h.date);
    h.timesread = get16(p, off_timesread);
    h.dest_node = get16(p, off_dest_node);
    h.orig_node = get16(p, off_orig_node);
    h.cost = get16(p, off_cost);
    h.orig_net = get16(p, off_orig_net);
    h.dest_net = get16(p, off_dest_net);
    for (std::size_t i = 0; i < 4; ++i)
        h.date_stamp[i] = p[off_date_stamp + i];
    h.attr2 = get16(p, off_attr2);
    h.dest_zone = get16(p, off_dest_zone);
    h.orig_zone = get16(p, off_orig_zone);
    h.attr = get16(p, off_attr);
    h.dest_point = get16(p, off_dest_point);
}

// Measures the name on each call and returns a view into the record; a caller that outlives the
// record must copy it.
std::string_view HeaderView::from() const {
    return text_at(record, off_from, from_field_size);
}

std::string_view HeaderView::to() const {
    return text_at(record, off_to, to_field_size);
}

std::string_view HeaderView::subj() const {
    return text_at(record, off_subj, subj_field_size);
}

MessageHeader header_decode(const unsigned char *p) {
    MessageHeader h;
    header_decode_into(p, h);
    return h;
}

std::string header_date_text(const platform::LocalTime &t) {
    // A month outside 1 to 12 falls back to "Jan", which keeps the index inside the table.
    int month = (t.month >= 1 && t.month <= 12) ? t.month - 1 : 0;
    char buf[48];
    // With values in their normal ranges the text has 19 characters, exactly what the 20-byte date
    // field holds beside its NUL.
    std::snprintf(buf, sizeof buf, "%02hu %s %02d  %02hu:%02hu:%02hu",
                  static_cast<unsigned short>(t.day), month_names[month], t.year % 100,
                  static_cast<unsigned short>(t.hour), static_cast<unsigned short>(t.minute),
                  static_cast<unsigned short>(t.second));
    return buf;
}

// Text and stamp come from the same t, so they cannot disagree about the day.
void header_set_date(MessageHeader &h, const platform::LocalTime &t) {
    h.date = header_date_text(t);
    // The sum is wrapped to fit one byte: a t.year of 2026 gives 2085 % 256 = 37.
    h.date_stamp[0] = static_cast<std::uint8_t>((t.year + 59) % 256);
    h.date_stamp[1] = static_cast<std::uint8_t>(t.month);
    h.date_stamp[2] = static_cast<std::uint8_t>(t.day);
    h.date_stamp[3] = 0;
}

std::string header_attribute_picture(const MessageHeader &h) {
    // Bit 0 is the leftmost character, the reverse of how binary is usually written: 0x0005 gives
    // "X-X" and then 13 dashes. Bits without a label show up too.
    auto bits = [](std::uint16_t w) {
        std::string s(16, '-');
        for (int i = 0; i < 16; ++i)
            if (w & (1u << i))
                s[static_cast<std::size_t>(i)] = 'X';
        return s;
    };
    return "Std->[" + bits(h.attr) + "]  Extra->[" + bits(h.attr2) + "]";
}

} // namespace msgbase
