// The 190-byte header record of one stored message and its attribute bits. The record is
// converted field by field, little-endian, so the layout never depends on the compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace msgbase {

constexpr std::size_t header_record_size = 190;
using HeaderRecord = std::array<unsigned char, header_record_size>;

// Sizes of the text fields including their NUL.
constexpr std::size_t from_field_size = 36;
constexpr std::size_t to_field_size = 36;
constexpr std::size_t subj_field_size = 64;
constexpr std::size_t date_field_size = 20;

// Standard attribute bits (`attr`).
enum MessageAttr : std::uint16_t {
    attr_private = 1u << 0,
    attr_crash = 1u << 1,
    attr_read = 1u << 2,
    attr_sent = 1u << 3,
    attr_file = 1u << 4,
    attr_forward = 1u << 5,
    attr_orphan = 1u << 6,
    attr_kill = 1u << 7,
    attr_local = 1u << 8,
    attr_xx1 = 1u << 9,
    attr_xx2 = 1u << 10,
    attr_freq = 1u << 11,
    attr_rreq = 1u << 12,
    attr_receipt = 1u << 13,
    attr_audit_rq = 1u << 14,
    attr_update_rq = 1u << 15,
};

// Extra attribute bits (`attr2`); bits 10-15 belong to other programs and are kept.
enum MessageAttr2 : std::uint16_t {
    attr2_deleted = 1u << 0,
    attr2_anonymous = 1u << 1,
    attr2_echo = 1u << 2,
    attr2_net = 1u << 3,
    attr2_hold = 1u << 4,
    attr2_host_route = 1u << 5,
    attr2_scanned = 1u << 6,
    attr2_keep = 1u << 7,
    attr2_treated = 1u << 8,
    attr2_packed = 1u << 9,
};

// The labels of the header editor, bit 0 first.
extern const std::array<const char *, 16> attr_labels;
extern const std::array<const char *, 10> attr2_labels;

// Text fields hold at most their size - 1 characters; longer values are cut when encoded.
struct MessageHeader {
    std::string from;
    std::string to;
    std::string subj;
    std::uint16_t orig_point = 0;
    std::uint16_t text_length = 0;
    std::uint32_t text_offset = 0;
    std::string date;
    std::uint16_t timesread = 0;
    std::uint16_t dest_node = 0;
    std::uint16_t orig_node = 0;
    std::uint16_t cost = 0;
    std::uint16_t orig_net = 0;
    std::uint16_t dest_net = 0;
    std::array<std::uint8_t, 4> date_stamp{};
    std::uint16_t attr2 = 0;
    std::uint16_t dest_zone = 0;
    std::uint16_t orig_zone = 0;
    std::uint16_t attr = 0;
    std::uint16_t dest_point = 0;

    bool operator==(const MessageHeader &) const = default;
};

[[nodiscard]] HeaderRecord header_encode(const MessageHeader &h);
[[nodiscard]] MessageHeader header_decode(const unsigned char *record);
// The same into an existing header, reusing its strings' room (scans decode thousands).
void header_decode_into(const unsigned char *record, MessageHeader &h);

// Where the fields a scan tests lie in the record.
namespace field_offset {
constexpr std::size_t to = 36, subj = 72, text_length = 138, text_offset = 140, attr2 = 180,
                      attr = 186;
} // namespace field_offset

// The few fields a scan tests, read straight from an encoded record: a scan over a whole
// area then costs little more than reading it.
struct HeaderView {
    const unsigned char *record = nullptr;

    [[nodiscard]] std::string_view from() const;
    [[nodiscard]] std::string_view to() const;
    [[nodiscard]] std::string_view subj() const;
    // Byte i (below subj_field_size - 1) of the subject field, which may lie past the
    // subject's end: a quick test before the subject is measured.
    [[nodiscard]] unsigned char subj_byte(std::size_t i) const {
        return record[field_offset::subj + i];
    }
    [[nodiscard]] std::uint16_t attr() const {
        return word(field_offset::attr);
    }
    [[nodiscard]] std::uint16_t attr2() const {
        return word(field_offset::attr2);
    }
    [[nodiscard]] std::uint16_t text_length() const {
        return word(field_offset::text_length);
    }
    [[nodiscard]] std::uint32_t text_offset() const {
        return word(field_offset::text_offset) |
               (std::uint32_t{word(field_offset::text_offset + 2)} << 16);
    }

  private:
    [[nodiscard]] std::uint16_t word(std::size_t at) const {
        return static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
    }
};

// Fills `date` ("05 Mar 26  14:07:09") and `date_stamp` from one reading of the clock.
void header_set_date(MessageHeader &h, const platform::LocalTime &t);
[[nodiscard]] std::string header_date_text(const platform::LocalTime &t);

// "Std->[X-X...]  Extra->[...]": both words, bit 0 first.
[[nodiscard]] std::string header_attribute_picture(const MessageHeader &h);

} // namespace msgbase
