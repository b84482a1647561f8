/*
 * Checks the 190-byte header record that header_encode writes and header_decode reads. The offsets
 * are pinned on the encoded bytes first, because a round trip alone would also pass if both
 * directions shared the same wrong layout. Further tests decode text fields that are overlong,
 * lack their NUL or have bytes after it. The last two cover the date, with its text and its
 * four-byte stamp, and the picture of the attribute bits.
 */
#include "msgbase/message_header.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace msgbase;

namespace {

// The 16- and 32-bit numbers are made of the bytes 01 to 1e, each used once among them, so a
// swapped byte order or a wrong offset cannot match by chance.
MessageHeader full_header() {
    MessageHeader h;
    h.from = "Joe Sysop";
    h.to = "All";
    h.subj = "Welcome";
    h.orig_point = 0x0102;
    h.text_length = 0x0304;
    h.text_offset = 0x05060708;
    h.date = "05 Mar 26  14:07:09";
    h.timesread = 0x090a;
    h.dest_node = 0x0b0c;
    h.orig_node = 0x0d0e;
    h.cost = 0x0f10;
    h.orig_net = 0x1112;
    h.dest_net = 0x1314;
    h.date_stamp = {37, 3, 5, 0};
    h.attr2 = 0x1516;
    h.dest_zone = 0x1718;
    h.orig_zone = 0x191a;
    h.attr = 0x1b1c;
    h.dest_point = 0x1d1e;
    return h;
}

// Adds up the bytes from the lowest on, so the result does not depend on the byte order of the
// machine that runs the test.
std::uint32_t le(const HeaderRecord &r, std::size_t at, std::size_t size) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v |= static_cast<std::uint32_t>(r[at + i]) << (8 * i);
    return v;
}

} // namespace

TEST(MessageHeader, every_number_lies_little_endian_at_its_offset) {
    auto r = header_encode(full_header());
    struct Case {
        std::size_t offset, size;
        std::uint32_t want;
    };
    // The stamp {37, 3, 5, 0} at offset 176 is four single bytes, checked here as one number: 37
    // is 0x25, which gives 0x00050325.
    for (auto c : {Case{136, 2, 0x0102}, Case{138, 2, 0x0304}, Case{140, 4, 0x05060708},
                   Case{164, 2, 0x090a}, Case{166, 2, 0x0b0c}, Case{168, 2, 0x0d0e},
                   Case{170, 2, 0x0f10}, Case{172, 2, 0x1112}, Case{174, 2, 0x1314},
                   Case{176, 4, 0x00050325}, Case{180, 2, 0x1516}, Case{182, 2, 0x1718},
                   Case{184, 2, 0x191a}, Case{186, 2, 0x1b1c}, Case{188, 2, 0x1d1e}})
        EXPECT_EQ(le(r, c.offset, c.size), c.want) << "offset " << c.offset;
}

TEST(MessageHeader, text_fields_start_at_their_offsets_and_keep_a_nul) {
    auto r = header_encode(full_header());
    auto text_at = [&](std::size_t at) {
        // The string ends at the first NUL, so a field without one would show up as a longer
        // string.
        return std::string(reinterpret_cast<const char *>(&r[at]));
    };
    EXPECT_EQ(text_at(0), "Joe Sysop");
    EXPECT_EQ(text_at(36), "All");
    EXPECT_EQ(text_at(72), "Welcome");
    EXPECT_EQ(text_at(144), "05 Mar 26  14:07:09");
}

TEST(MessageHeader, round_trips_through_the_record) {
    MessageHeader h = full_header();
    EXPECT_EQ(header_decode(header_encode(h).data()), h);
}

TEST(MessageHeader, overlong_fields_are_cut_to_leave_their_nul) {
    MessageHeader h;
    h.from = std::string(50, 'f');
    // 36 characters fill all the bytes of the field and are still one too many, because the last
    // byte belongs to the NUL.
    h.to = std::string(36, 't');
    h.subj = std::string(70, 's');
    h.date = std::string(25, 'd');
    auto r = header_encode(h);
    // These are the last bytes of the four text fields. The fields take 36, 36, 64 and 20 bytes,
    // which leaves 35, 35, 63 and 19 characters.
    EXPECT_EQ(r[35], 0);
    EXPECT_EQ(r[71], 0);
    EXPECT_EQ(r[135], 0);
    EXPECT_EQ(r[163], 0);
    MessageHeader back = header_decode(r.data());
    EXPECT_EQ(back.from, std::string(35, 'f'));
    EXPECT_EQ(back.to, std::string(35, 't'));
    EXPECT_EQ(back.subj, std::string(63, 's'));
    EXPECT_EQ(back.date, std::string(19, 'd'));
}

TEST(MessageHeader, a_field_without_nul_from_another_program_stops_at_its_end) {
    HeaderRecord r{};
    // All 36 bytes are filled, so no NUL ends the field. Decoding takes 35 characters, drops the
    // last byte and must not run on into the next field.
    std::memset(r.data(), 'A', 36);
    std::memset(r.data() + 36, 'B', 36);
    MessageHeader h = header_decode(r.data());
    EXPECT_EQ(h.from, std::string(35, 'A'));
    EXPECT_EQ(h.to, std::string(35, 'B'));
}

TEST(MessageHeader, bytes_after_the_nul_are_not_part_of_the_field) {
    HeaderRecord r{};
    // The length is given because the literal has a NUL inside; a copy that stopped there would
    // leave out the bytes that decoding has to ignore.
    std::memcpy(r.data() + 72, "Hi\0junk", 7);
    EXPECT_EQ(header_decode(r.data()).subj, "Hi");
}

TEST(MessageHeader, date_and_stamp_come_from_one_clock_reading) {
    struct Case {
        platform::LocalTime t;
        const char *date;
        std::array<std::uint8_t, 4> stamp;
    };
    // The first byte of the stamp counts years from 1989: 2026 gives 37, and 2244 gives 255, the
    // most a byte can hold. The text has only the last two digits of the year, so 2244 reads as
    // 44.
    for (const auto &c : {
             Case{{2026, 3, 5, 14, 7, 9}, "05 Mar 26  14:07:09", {37, 3, 5, 0}},
             Case{{1989, 12, 31, 0, 0, 0}, "31 Dec 89  00:00:00", {0, 12, 31, 0}},
             Case{{2000, 1, 1, 23, 59, 59}, "01 Jan 00  23:59:59", {11, 1, 1, 0}},
             Case{{2244, 6, 15, 1, 2, 3}, "15 Jun 44  01:02:03", {255, 6, 15, 0}},
         }) {
        MessageHeader h;
        header_set_date(h, c.t);
        EXPECT_EQ(h.date, c.date);
        EXPECT_EQ(h.date_stamp, c.stamp) << c.date;
    }
}

TEST(MessageHeader, attribute_picture_shows_bit_zero_first) {
    MessageHeader h;
    h.attr = attr_private | attr_update_rq;
    h.attr2 = attr2_deleted | attr2_packed;
    // Each picture has 16 places with bit 0 at the left. The marks stand for bits 0 and 15 in the
    // first and bits 0 and 9 in the second.
    EXPECT_EQ(header_attribute_picture(h), "Std->[X--------------X]  Extra->[X--------X------]");
}
