// Reading packed messages out of packet bytes: fields, limits, garbage and cut messages.
#include "mail/packed_message.h"
#include "mail/packet.h"
#include "mail/packet_writer.h"
#include "packet_builder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mail;
using namespace mailtest;

namespace {

// Reading stops at the first nonzero result. The same m is passed for each message on purpose:
// fields the reader fails to reset would carry over into the next copy, which
// starts_every_message_from_zero depends on.
std::vector<PackedMessage> read_all(const std::string &body, std::size_t buffer = 65534,
                                    bool mailerless = false) {
    PacketStream s{body, 0, false};
    std::vector<PackedMessage> out;
    PackedMessage m;
    while (read_packed_message(s, buffer, mailerless, m) == 0)
        out.push_back(m);
    return out;
}

// The strings are cut to 19, 35 and 63 characters, but the reader must still move past their full
// length to the NUL. If it stopped at the limit, the second message would start in the wrong place
// and its "Bob" would be lost.
TEST(ReadPackedMessage, reads_fields_and_limits_strings) {
    RawMessage r;
    r.orig_node = 7;
    r.dest_node = 8;
    r.orig_net = 9;
    r.dest_net = 10;
    r.attr = 0x0103;
    r.cost = 55;
    r.date = "01 Jan 26  12:00:00 and more";
    r.to = std::string(40, 't');
    r.subj = std::string(70, 's');
    auto got = read_all(raw_message(r) + raw_message(RawMessage{}) + packet_end);
    ASSERT_EQ(got.size(), 2u);
    const PackedMessage &m = got[0];
    EXPECT_EQ(m.orig_node, 7);
    EXPECT_EQ(m.dest_node, 8);
    EXPECT_EQ(m.orig_net, 9);
    EXPECT_EQ(m.dest_net, 10);
    EXPECT_EQ(m.attr, 0x0003); // Local cleared
    EXPECT_EQ(m.cost, 55);
    EXPECT_EQ(m.date, "01 Jan 26  12:00:00");
    EXPECT_EQ(m.to, std::string(35, 't'));
    EXPECT_EQ(m.from, "Alice");
    EXPECT_EQ(m.subj, std::string(63, 's'));
    EXPECT_EQ(m.text, "Hi there\r");
    EXPECT_EQ(got[1].to, "Bob");
}

// The first message gets zone 2 and point 7 from its MSGID line. The second has no such line, so
// both must be 0 again while its net 100 still comes from the packed fields.
TEST(ReadPackedMessage, starts_every_message_from_zero) {
    RawMessage with;
    with.text = "\x01MSGID: 2:345/6.7 abcd\r\x01INTL 1:100/2 2:345/6\rtext\r";
    auto got = read_all(raw_message(with) + raw_message(RawMessage{}) + packet_end);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].orig_zone, 2);
    EXPECT_EQ(got[0].orig_point, 7);
    EXPECT_EQ(got[1].orig_zone, 0);
    EXPECT_EQ(got[1].orig_point, 0);
    EXPECT_EQ(got[1].orig_net, 100);
}

TEST(ReadPackedMessage, mailerless_packets_store_no_cost) {
    RawMessage r;
    r.cost = 1234;
    auto got = read_all(raw_message(r) + packet_end, 65534, true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cost, 0);
    EXPECT_EQ(got[0].date, r.date);
}

TEST(ReadPackedMessage, skips_garbage_between_messages_in_blocks_of_any_size) {
    // The last garbage byte is a 2 directly before the 2 0 that opens the next message. The search
    // must try that second 2 as a start as well, not step over it with the first.
    std::string one = raw_message(RawMessage{});
    // A lone 2 without its 0 and other bytes between messages.
    std::string garbage("\x07\x02\x05\x02", 4);
    std::string body = one + garbage + one + garbage + one + packet_end;
    // Small blocks stop short of the end; a whole-packet block reaches it: the search
    // resynchronises either way.
    EXPECT_EQ(read_all(body, one.size()).size(), 3u);
    EXPECT_EQ(read_all(body).size(), 3u);
}

// The text alone has 3001 bytes against a block of 1000, so the first message comes back
// shortened. The remaining x bytes cannot look like a message start, and the reader passes over
// them to find the 20 small ones: 21 in total.
TEST(ReadPackedMessage, cuts_a_message_at_the_block_end_and_resynchronises) {
    RawMessage big;
    big.text = std::string(3000, 'x') + "\r";
    RawMessage small;
    small.to = "Next";
    std::string body = raw_message(big);
    for (int i = 0; i < 20; ++i)
        body += raw_message(small);
    body += packet_end;
    auto got = read_all(body, 1000);
    ASSERT_EQ(got.size(), 21u);
    EXPECT_LT(got[0].text.size(), 1000u);
    EXPECT_EQ(got.back().to, "Next");
}

TEST(ReadPackedMessage, ends_on_damage_without_reading_outside) {
    std::string one = raw_message(RawMessage{});
    struct Case {
        std::string body;
        std::size_t want;
    };
    // A zero word ends the packet even with a whole message behind it. A message that breaks off
    // is still delivered once with what was there, down to a lone 2 byte, and then the reading
    // ends.
    for (const auto &c : {
             Case{"", 0},
             Case{std::string("\0\0", 2) + one, 0},
             Case{one.substr(0, 5), 1},
             Case{one + one.substr(0, one.size() - 3), 2},
             Case{std::string("\x02", 1), 1},
         }) {
        auto got = read_all(c.body);
        EXPECT_EQ(got.size(), c.want) << c.body.size();
    }
}

TEST(PackedMessageRoundTrip, written_messages_read_back) {
    PackedMessage m;
    m.orig_node = 3;
    m.dest_node = 4;
    m.orig_net = 5;
    m.dest_net = 6;
    m.attr = msgbase::attr_sent | msgbase::attr_crash;
    // The length 17 keeps the zero byte in the middle of the date, which a plain literal would end
    // at.
    m.date = std::string("01 Jan 26\0garbage", 17);
    m.to = "To";
    m.from = "From";
    m.subj = "Subj";
    std::string tag = "ECHO.TAG";
    std::string bytes = encode_packed_message(m, "Body\r", &tag);
    // Encoding rewrites the caller's date as well: the inner zero becomes a space, two spaces fill
    // it up to 19 characters, and a NUL makes 20.
    EXPECT_EQ(m.date, std::string("01 Jan 26 garbage  \0", 20));
    // Bytes 12 and 13, where raw_message puts the cost, hold a size sum in written messages: 34
    // for these strings.
    EXPECT_EQ(get16(reinterpret_cast<const unsigned char *>(bytes.data()) + 12),
              2 + 4 + 4 + 5 + 4 + tag.size() + 7);
    bytes.resize(bytes.size() - 1); // the last zero belongs to the next message
    auto got = read_all(bytes);
    ASSERT_EQ(got.size(), 1u);
    // The sent bit does not come back, while the orphan bit is added because the tag makes the
    // message echomail.
    EXPECT_EQ(got[0].attr, msgbase::attr_crash | msgbase::attr_orphan);
    EXPECT_EQ(got[0].area_tag, tag);
    EXPECT_EQ(got[0].text, "Body\r");
    EXPECT_EQ(got[0].subj, "Subj");
    EXPECT_EQ(got[0].date, "01 Jan 26 garbage  ");
}

// Encoding the decoded header must give back the same 58 bytes, so fields that RawHeader does not
// set have to survive as well.
TEST(PacketHeader, round_trips_and_reads_the_domain) {
    RawHeader r;
    r.orig_zone = 2;
    r.dest_point = 7;
    r.domain = "MORB";
    std::string bytes = raw_header(r);
    PacketHeader h = decode_packet_header(reinterpret_cast<const unsigned char *>(bytes.data()));
    EXPECT_EQ(h.orig_zone, 2);
    EXPECT_EQ(h.dest_point, 7);
    EXPECT_EQ(packet_domain(h), "MORB");
    auto again = encode_packet_header(h);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(again.data()), again.size()), bytes);
}

} // namespace
