// Stored texts byte for byte: what each kind of area gets around the body, and the
// headers that point at it.
#include "writer/store_message.h"

#include "writer/msgid_serial.h"

#include "msgbase/charset.h"
#include "msgbase/compression.h"
#include "msgbase/message_base.h"
#include "msgbase/new_message.h"
#include "writer/stored_text.h"
#include "writer_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include "support/stored_message.h"
#include <cstdio>
#include <filesystem>
#include <set>

using namespace writer;
using writer_test::shown;
using writer_test::Stored;
using writer_test::WriterTest;

namespace {

// Lower case without leading zeros, as the serials appear in the MSGID lines. Eight digits at
// most, so the buffer is large enough.
std::string hex(std::uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(v));
    return b;
}

class StoreTest : public WriterTest {
  protected:
    // The serial is the time shifted left by four bits, with a counter in the low four. This value
    // leaves the counter at 0 and so fits the first message a test stores. Later ones differ in
    // the last digits.
    std::string serial() const {
        return hex(static_cast<std::uint32_t>(writer_test::fake_now()) << 4);
    }
    // Writes the work file anew on each call, because a successful store removes it. The empty
    // path makes store_message() take MSGTMP. A negative result means that nothing was stored.
    int store(const std::string &body, const CarbonList &carbons = {},
              std::optional<BombTarget> bomb = std::nullopt) {
        write_file("MSGTMP", body);
        return store_message(c, "", carbons, bomb);
    }
};

} // namespace

TEST_F(StoreTest, local_message_has_msgid_body_and_closing_return_only) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    ASSERT_EQ(store("Hello there\r\nBye\r\n"), 0);
    const Stored s = stored(1);
    // "Bye" is followed by two returns: the one of its own line and the closing return that ends
    // the text.
    EXPECT_EQ(s.text, "\x01MSGID: 2:200/300.0@fidonet " + serial() + "\rHello there\rBye\r\r");
    // The length in the header is two bytes more than the text that stored() hands back.
    EXPECT_EQ(s.header.text_length, s.text.size() + 2);
    EXPECT_EQ(s.header.date, "24 Dec 26  09:05:07");
    EXPECT_EQ(s.header.date_stamp, (std::array<std::uint8_t, 4>{37, 12, 24, 0}));
    EXPECT_TRUE(s.header.attr2 & msgbase::attr2_treated);
    EXPECT_EQ(base.current_message, 1);
    EXPECT_EQ(base.message_count, 1);
    // The work file goes once the message is stored. The failure tests below rely on the opposite,
    // that it stays when storing fails.
    EXPECT_FALSE(exists("MSGTMP"));
}

TEST_F(StoreTest, netmail_control_lines_follow_addresses_domains_and_settings) {
    struct Case {
        msgbase::NetAddress from, to;
        std::string dest_domain;
        bool no_intl, no_point;
        std::string want; // the control lines before MSGID, and what follows MSGID
        std::string after;
    };
    const std::string msgto = "\x01MSGTO: 1:100/200.5@fidonet\r";
    // INTL appears when the zones differ, with the addressee first, but not for destination zone
    // 0. TOPT and FMPT carry points other than 0. no_point drops TOPT while MSGTO still shows
    // ".5". DOMAIN appears for a foreign domain, compared without regard to case, so "FIDONET"
    // gets none. no_intl drops both INTL and DOMAIN.
    const Case cases[] = {
        {{2, 200, 300, 0, ""},
         {1, 100, 200, 5, ""},
         "fidonet",
         false,
         false,
         "\x01TOPT 5\r\x01INTL 1:100/200 2:200/300\r",
         msgto},
        {{2, 200, 300, 0, ""}, {1, 100, 200, 5, ""}, "fidonet", true, false, "\x01TOPT 5\r", msgto},
        {{2, 200, 300, 0, ""},
         {1, 100, 200, 5, ""},
         "fidonet",
         false,
         true,
         "\x01INTL 1:100/200 2:200/300\r",
         msgto},
        {{2, 200, 300, 7, ""},
         {2, 200, 1, 0, ""},
         "fidonet",
         false,
         false,
         "\x01"
         "FMPT 7\r",
         "\x01MSGTO: 2:200/1.0@fidonet\r"},
        {{2, 200, 300, 0, ""},
         {0, 100, 200, 0, ""},
         "fidonet",
         false,
         false,
         "",
         "\x01MSGTO: 0:100/200.0@fidonet\r"},
        {{2, 200, 300, 0, ""},
         {2, 5, 6, 0, ""},
         "OtherNet",
         false,
         false,
         "\x01"
         "DOMAIN OtherNet 2:5/6.0 fidonet 2:200/300.0\r",
         "\x01MSGTO: 2:5/6.0@OtherNet\r"},
        {{2, 200, 300, 0, ""},
         {2, 5, 6, 0, ""},
         "OtherNet",
         true,
         false,
         "",
         "\x01MSGTO: 2:5/6.0@OtherNet\r"},
        {{2, 200, 300, 0, ""},
         {2, 5, 6, 0, ""},
         "FIDONET",
         false,
         false,
         "",
         "\x01MSGTO: 2:5/6.0@FIDONET\r"},
    };
    std::uint16_t area = 1;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.want + k.after);
        // A fresh area for each case, so its message is number 1.
        use_area(area++, msgbase::area_net);
        header_from_to(k.from, k.to);
        destination_domain = k.dest_domain;
        c.settings.no_intl = k.no_intl;
        c.settings.no_point = k.no_point;
        ASSERT_EQ(store("Hi\r\n"), 0);
        // The id holds the sender's address with its point, even a point of 0, and stops before
        // the serial. The counter moves with each store, so the serial is skipped rather than
        // compared.
        const std::string id = "\x01MSGID: " + std::to_string(k.from.zone) + ":" +
                               std::to_string(k.from.net) + "/" + std::to_string(k.from.node) +
                               "." + std::to_string(k.from.point) + "@fidonet ";
        const std::string text = stored(1).text;
        // Fatal, since the rest of the text is cut at this length and would make no sense after a
        // mismatch.
        ASSERT_EQ(text.substr(0, k.want.size()), k.want);
        const std::string rest = text.substr(k.want.size());
        ASSERT_EQ(rest.substr(0, id.size()), id);
        const std::size_t eol = rest.find('\r');
        EXPECT_EQ(rest.substr(eol + 1), k.after + "Hi\r\r");
    }
}

TEST_F(StoreTest, reply_id_and_assoc_are_written_once_and_consumed) {
    use_area(3, msgbase::area_assoc);
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    pending_reply_id = "1:2/3 0badf00d";
    pending_assoc_name = "FILE.ZIP";
    ASSERT_EQ(store("x\r\n"), 0);
    const std::string text = stored(1).text;
    // The order is fixed: REPLY after MSGID, then ASSOC, then the body.
    EXPECT_NE(text.find("\r\x01REPLY: 1:2/3 0badf00d\r\x01"
                        "ASSOC: FILE.ZIP\rx\r\r"),
              std::string::npos)
        << text;
    // Both are cleared by the store. Left set, they would end up in the next message, which may
    // answer something else.
    EXPECT_TRUE(pending_reply_id.empty());
    EXPECT_TRUE(pending_assoc_name.empty());

    use_area(4, 0); // without Assoc the name is dropped, but still consumed
    pending_assoc_name = "FILE.ZIP";
    ASSERT_EQ(store("x\r\n"), 0);
    EXPECT_EQ(stored(1).text.find("ASSOC"), std::string::npos);
    EXPECT_TRUE(pending_assoc_name.empty());
}

TEST_F(StoreTest, echo_messages_end_with_tear_and_origin_unless_no_origins) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    // no_origins takes away the tear line together with the origin line, but PID stays. The text
    // then ends with the closing return, as in a local area.
    use_area(7, msgbase::area_echo | msgbase::area_no_origins);
    ASSERT_EQ(store("Body\r\n"), 0);
    std::string text = stored(1).text;
    EXPECT_NE(text.find("\r\x01PID: MBrv 1.17\rBody\r\r"), std::string::npos) << text;
    EXPECT_EQ(text.find("---"), std::string::npos);

    // The other way round: this kind of area gets tear and origin lines but no PID.
    use_area(8, msgbase::area_alt_echo);
    // The point is set in the identity and in the header alike, so the two agree. The origin line
    // shows ".4", while a point of 0 is left out, as in "(2:200/300)" in the tests below.
    identity.current_address.point = 4;
    base.current_header.orig_point = 4;
    ASSERT_EQ(store("Body\r\n"), 0);
    text = stored(1).text;
    EXPECT_EQ(text.find("PID"), std::string::npos);
    const std::string end =
        "Body\r\r\n--- MORB/Brv 1.17\r\n * Origin: Default board (2:200/300.4)\r";
    // Compared from the end, because the MSGID line at the start holds a serial.
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST_F(StoreTest, origins_file_decides_tear_and_origin_lines) {
    struct Case {
        std::string line;
        std::string want; // after the body
    };
    const std::string tear = "\r\n--- MORB/Brv 1.17\r\n";
    // The area number ends at ';' or a blank, so "120" is not area 12. NOORIGIN and NOTEAR work in
    // either case and can be joined by '/'. Without an origin line a closing return ends the text.
    // An area listed without text gets an empty origin, not the default one. Of 70 letters 63
    // stay, and the first matching line wins.
    const Case cases[] = {
        {"12;NOORIGIN", tear + "\r"},
        {"12 NOTEAR My board", " * Origin: My board (2:200/300)\r"},
        {"12 notear", " * Origin:  (2:200/300)\r"},
        {"12 NOORIGIN/NOTEAR", "\r"},
        {"12;The Board of Twelve", tear + " * Origin: The Board of Twelve (2:200/300)\r"},
        {"12", tear + " * Origin:  (2:200/300)\r"},
        {"120 Not this one\r\n13 Nor this", tear + " * Origin: Default board (2:200/300)\r"},
        {"12 " + std::string(70, 'x'),
         tear + " * Origin: " + std::string(63, 'x') + " (2:200/300)\r"},
        {"11 Eleven\r\n12;First\r\n12;Second", tear + " * Origin: First (2:200/300)\r"},
    };
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    std::uint16_t n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        // The same area throughout, so the messages pile up and n has to follow their numbers.
        use_area(12, msgbase::area_echo);
        write_file("ORIGINS.BBS", k.line + "\r\n");
        ASSERT_EQ(store("B\r\n"), 0);
        const std::string text = stored(++n).text;
        // "\rB\r" is the body with the return of the line before it. Skipping these 3 bytes leaves
        // what was added after the body.
        EXPECT_EQ(text.substr(text.find("\rB\r") + 3), k.want);
    }
    always_default_origin = true; // the file is not consulted at all
    write_file("ORIGINS.BBS", "12;NOORIGIN\r\n");
    ASSERT_EQ(store("B\r\n"), 0);
    const std::string text = stored(++n).text;
    EXPECT_EQ(text.substr(text.find("\rB\r") + 3), tear + " * Origin: Default board (2:200/300)\r");
}

TEST_F(StoreTest, random_origins_come_from_the_area_lines_and_off_only_the_first) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    use_area(12, msgbase::area_echo);
    write_file("ORIGINS.BBS", "12;First\r\n11;Eleven\r\n12 Second\r\n12;NOORIGIN\r\n120 Not\r\n");
    const std::string tear = "\r\n--- MORB/Brv 1.17\r\n";
    // A NOORIGIN line takes part in the draw like the others and yields a tear line without an
    // origin. The lines of areas 11 and 120 must not turn up.
    const std::set<std::string> allowed = {tear + " * Origin: First (2:200/300)\r",
                                           tear + " * Origin: Second (2:200/300)\r", tear + "\r"};
    std::set<std::string> seen;
    std::uint16_t n = 0;
    c.settings.random_origins = true;
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(store("B\r\n"), 0);
        const std::string text = stored(++n).text;
        const std::string end = text.substr(text.find("\rB\r") + 3);
        EXPECT_TRUE(allowed.count(end)) << end;
        seen.insert(end);
    }
    // Sixty draws of three lines miss one with a chance of about 1e-10.
    EXPECT_EQ(seen, allowed);
    c.settings.random_origins = false;
    // Five rounds, because a single store could pick the first line by chance even if the setting
    // had no effect.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(store("B\r\n"), 0);
        const std::string text = stored(++n).text;
        EXPECT_EQ(text.substr(text.find("\rB\r") + 3), tear + " * Origin: First (2:200/300)\r");
    }
    // An area without a line still gets the default origin.
    c.settings.random_origins = true;
    use_area(13, msgbase::area_echo);
    ASSERT_EQ(store("B\r\n"), 0);
    const std::string text = stored(1).text;
    EXPECT_EQ(text.substr(text.find("\rB\r") + 3), tear + " * Origin: Default board (2:200/300)\r");
}

TEST_F(StoreTest, a_tagline_goes_between_the_blank_and_the_tear_line_of_echo_messages) {
    struct Case {
        std::string origins; // the area's ORIGINS.BBS line, "" for none
        std::string want;    // after the body
    };
    // The tagline ends in a bare return. NOTEAR takes away the tear line but not the "\r\n" before
    // the tagline, although without a tagline that setting leaves no such blank either. With
    // NOORIGIN the closing return still follows.
    const Case cases[] = {
        {"", "\r\n... Only one\r--- MORB/Brv 1.17\r\n * Origin: Default board (2:200/300)\r"},
        {"12 NOTEAR Mine", "\r\n... Only one\r * Origin: Mine (2:200/300)\r"},
        {"12;NOORIGIN", "\r\n... Only one\r--- MORB/Brv 1.17\r\n\r"},
        {"12 NOORIGIN/NOTEAR", "\r\n... Only one\r\r"},
    };
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    // Control bytes could start a control line or end the text; blank lines are no taglines.
    write_file("TAGS.TXT", std::string("\r\n   \r\n \x01Only\x00 one  \r\n\r\n", 24));
    // After cleaning, the file has a single usable line, "Only one", so the random choice has one
    // possible result. The explicit length 24 in the call above is needed because the text holds a
    // NUL, at which a plain literal would end.
    c.settings.tagline_file = dir + "TAGS.TXT";
    std::uint16_t n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.origins);
        use_area(12, msgbase::area_echo);
        write_file("ORIGINS.BBS", k.origins + "\r\n");
        ASSERT_EQ(store("B\r\n"), 0);
        const std::string text = stored(++n).text;
        EXPECT_EQ(text.substr(text.find("\rB\r") + 3), k.want);
    }
    // Local areas have no tear line and get no tagline; nor does a missing file add one.
    use_area(3, 0);
    ASSERT_EQ(store("B\r\n"), 0);
    EXPECT_EQ(stored(1).text.find("..."), std::string::npos);
    use_area(12, msgbase::area_echo);
    // An empty ORIGINS.BBS clears the line that the last case left for area 12, so the default
    // origin applies again.
    write_file("ORIGINS.BBS", "");
    c.settings.tagline_file = dir + "MISSING.TXT";
    ASSERT_EQ(store("B\r\n"), 0);
    const std::string text = stored(++n).text;
    EXPECT_EQ(text.substr(text.find("\rB\r") + 3),
              "\r\n--- MORB/Brv 1.17\r\n * Origin: Default board (2:200/300)\r");
}

TEST(Taglines, lines_are_cleaned_trimmed_cut_and_the_random_one_is_one_of_them) {
    // Control bytes are removed, not replaced: "b\x7f c" becomes "b c" with one blank. Blanks at
    // both ends go, empty lines are dropped, and 80 letters are cut to tagline_length.
    EXPECT_EQ(tagline_lines("a\r\n\tb\x7f c \n\n" + std::string(80, 'x') + "\x1a"),
              (std::vector<std::string>{"a", "b c", std::string(tagline_length, 'x')}));
    // Lines that have nothing left after cleaning don't count, so a file without a real tagline
    // gives an empty list.
    EXPECT_TRUE(tagline_lines(" \r\n\x01\r\n").empty());
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(random_below(3), 3u);
}

TEST_F(StoreTest, body_is_cleaned_of_line_feeds_soft_returns_and_eof_marks) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    // "\r\n", "\n" and "\r" all end a line and become one return. A soft return (byte 0x8d) after
    // a blank vanishes, between two letters it turns into a blank, and the end-of-file mark is
    // dropped. Long lines are not wrapped. "end" has no line end of its own, so just the closing
    // return follows it.
    const std::string body = "a\r\nb\nc\rd \x8d"
                             "e\x8d"
                             "f\x1a\r\n" +
                             std::string(100, 'L') + "\r\n" + std::string(79, 'M') + "\r\nend";
    ASSERT_EQ(store(body), 0);
    const std::string text = stored(1).text;
    EXPECT_EQ(text.substr(text.find('\r') + 1),
              "a\rb\rc\rd e f\r" + std::string(100, 'L') + "\r" + std::string(79, 'M') + "\rend\r");
}

TEST_F(StoreTest, nul_bytes_from_an_editor_become_blanks_and_cut_nothing) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    struct Case {
        std::string body;
        const char *want;
    };
    // The explicit lengths keep the NULs in the strings. In the last case the NUL after the final
    // line end becomes a line of one blank, which the closing return ends.
    const Case cases[] = {
        {std::string("one\0two\r\nthree\r\n", 16), "one two\rthree\r\r"},
        {std::string("\0\0lead\r\n", 8), "  lead\r\r"},
        {std::string("tail\0\r\n\0", 8), "tail \r \r"},
    };
    std::uint16_t n = 0;
    for (const Case &k : cases) {
        ASSERT_EQ(store(k.body), 0);
        const std::string text = stored(++n).text;
        EXPECT_EQ(text.substr(text.find('\r') + 1), k.want) << n;
    }
}

TEST_F(StoreTest, long_body_stops_after_the_line_that_passes_the_limit) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    std::string body;
    // Counting from 100000 keeps the number at six digits, so each line has the same length and
    // the arithmetic below works.
    for (int i = 0; body.size() < 80000; ++i)
        body += "line " + std::to_string(100000 + i) + "\r\n"; // 13 bytes, 12 stored
    CarbonList carbons(2, CarbonEntry{std::string(35, 'c'), 0, 0, 0, 0, 0});
    ASSERT_EQ(store(body, carbons), 0);
    const std::string text = stored(1).text;
    const std::size_t body_start = text.find('\r') + 1;
    const std::size_t before_body = body_start;
    // Every line is 12 bytes stored: the first line that brings the count past the limit.
    std::size_t lines = (writer::body_limit - before_body) / 12 + 1;
    // The list of carbons starts after the closing return, so adding 1 leaves that return with the
    // body.
    const std::string original = text.substr(text.find("\rOriginal: ") + 1);
    const std::string kept = text.substr(body_start, text.size() - body_start - original.size());
    // The line that passes the limit is kept whole. With 25 bytes left that is 25 / 12 + 1 = 3
    // lines. With 24 left it is 3 as well, since two lines merely reach the limit. The MSGID line
    // counts towards it.
    EXPECT_EQ(kept.size(), lines * 12 + 1); // the lines and the closing return
    EXPECT_EQ(kept.substr(kept.size() - 13), "line " + std::to_string(100000 + lines - 1) + "\r\r");
    EXPECT_EQ(stored(1).header.text_length, text.size() + 2);
    // The message and its two carbons: one header for each addressee.
    EXPECT_EQ(count(), 3);

    // With all 19 carbons the text would not fit 16 bits: refused, the work file stays.
    carbons.resize(19, carbons[0]);
    // The refusal comes before anything is added: the area still has its 3 headers and the work
    // file is untouched.
    EXPECT_LT(store(body, carbons), 0);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(file("MSGTMP"), body);
}

TEST_F(StoreTest, carbons_share_one_text_and_take_their_addresses_in_net_areas) {
    use_area(9, msgbase::area_net);
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 5, 0, ""});
    base.current_header.cost = 3;
    // Name, zone, net, node, point and cost. Each entry has its own cost, so the 3 set above for
    // the first addressee must not spread to the copies.
    const CarbonList carbons = {{"First Copy", 1, 2, 3, 4, 50}, {"Second Copy", 5, 6, 7, 0, 60}};
    ASSERT_EQ(store("Body\r\n", carbons), 0);
    ASSERT_EQ(count(), 3);
    const Stored a = stored(1), b = stored(2), d = stored(3);
    // A single addressee gets an MSGTO line in a net area. Here three headers share the text, so
    // no one address could be named in it.
    EXPECT_EQ(a.text.find("MSGTO"), std::string::npos);
    const std::string end = "Body\r\rOriginal: Someone Else\rCC:       First Copy\r"
                            "CC:       Second Copy\r";
    EXPECT_EQ(a.text.substr(a.text.size() - end.size()), end);
    for (const Stored *s : {&b, &d}) {
        // The same offset and length: the text is in the base once, and a change to it would show
        // in all three messages.
        EXPECT_EQ(s->header.text_offset, a.header.text_offset);
        EXPECT_EQ(s->header.text_length, a.header.text_length);
    }
    EXPECT_EQ(a.header.to, "Someone Else");
    EXPECT_EQ(a.header.dest_node, 5);
    EXPECT_EQ(b.header.to, "First Copy");
    EXPECT_EQ((std::array{b.header.dest_zone, b.header.dest_net, b.header.dest_node,
                          b.header.dest_point, b.header.cost}),
              (std::array<std::uint16_t, 5>{1, 2, 3, 4, 50}));
    EXPECT_EQ(d.header.to, "Second Copy");
    EXPECT_EQ(d.header.cost, 60);
    // The last copy is current afterwards, not the message to the first addressee.
    EXPECT_EQ(base.current_message, 3);

    use_area(10, 0); // a local area keeps the first addressee's address
    // The store above left the current header changed, so the addresses are set again before the
    // next one.
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    ASSERT_EQ(store("Body\r\n", carbons), 0);
    EXPECT_EQ(stored(2).header.to, "First Copy");
    EXPECT_EQ(stored(2).header.dest_zone, 2);
    // Outside net areas the carbon's cost is ignored along with its address: 0 and not 50.
    EXPECT_EQ(stored(2).header.cost, 0);
}

TEST_F(StoreTest, texts_longer_than_the_threshold_are_packed_in_comp_ok_areas) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    use_area(11, msgbase::area_comp_ok);
    const std::string id_line = "\x01MSGID: 2:200/300.0@fidonet " + serial() + "\r";
    // The stored text is the MSGID line, the body and the closing return.
    auto body_of = [&](std::size_t stored_size) {
        std::string b;
        while (b.size() < stored_size - id_line.size() - 1)
            b += static_cast<char>('a' + b.size() % 23);
        return b;
    };
    // Exactly 2048 bytes are still stored plain. Packing starts with the next byte, which the
    // second store checks.
    ASSERT_EQ(store(body_of(2048)), 0);
    Stored s = stored(1);
    EXPECT_FALSE(s.header.attr2 & msgbase::attr2_packed);
    EXPECT_EQ(s.text.size(), 2048u);

    ASSERT_EQ(store(body_of(2049)), 0);
    s = stored(2);
    ASSERT_TRUE(s.header.attr2 & msgbase::attr2_packed);
    EXPECT_LT(s.header.text_length, 2049);
    // read_text() works on the current message, so the number has to be set first. It also
    // unpacks, and the result must equal the body that went in.
    base.current_message = 2;
    auto back = msgbase::read_text(base);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->substr(back->find('\r') + 1), body_of(2049) + "\r");

    use_area(12, 0); // no CompOK: never packed
    ASSERT_EQ(store(body_of(4000)), 0);
    EXPECT_FALSE(stored(1).header.attr2 & msgbase::attr2_packed);
}

TEST_F(StoreTest, msgid_serials_never_repeat_within_a_second_or_across_runs) {
    // The serial file carries the last serial from one run to the next. The second half of this
    // test depends on it.
    c.serial_file = dir + "SERIAL.DAT";
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    std::set<std::string> ids;
    auto msgid_of = [](const std::string &text) { return text.substr(0, text.find('\r')); };
    // One second has just 16 values in the low four bits, but a hundred messages are stored. From
    // the 17th on the serials must run ahead of the formula to stay different.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(store("x\r\n"), 0);
        ids.insert(msgid_of(stored(static_cast<std::uint16_t>(i + 1)).text));
    }
    EXPECT_EQ(ids.size(), 100u);
    // A second run in the same second starts its counter at 0 again.
    writer::WriterContext second = c;
    // With the counter and the last serial back at 0, the context knows nothing of the first run.
    // Only SERIAL.DAT can keep the new ids apart from the old ones.
    second.msgid_counter = 0;
    second.last_msgid_serial = 0;
    c = second;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(store("x\r\n"), 0);
        ids.insert(msgid_of(stored(static_cast<std::uint16_t>(101 + i)).text));
    }
    EXPECT_EQ(ids.size(), 120u);
    // The clock moving on gives the formula's value again.
    writer_test::fake_now() += 100;
    // Read before the call, since the expected value needs the counter as it was when the serial
    // was made.
    const std::uint32_t counter = c.msgid_counter;
    EXPECT_EQ(msgid_serial(c),
              (static_cast<std::uint32_t>(writer_test::fake_now()) << 4) | (counter % 16u));
}

TEST_F(StoreTest, a_failed_store_keeps_the_work_file_and_writes_no_header) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    // The work file is missing.
    EXPECT_LT(store_message(c, dir + "NOFILE", {}, std::nullopt), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"error: Read error...lost ", "wait"}));
    EXPECT_EQ(count(), 0);

    // The message base cannot be created.
    shown().clear();
    write_file("MSGTMP", "typed text\r\n");
    write_file("MSGINF", "");
    // Just the message base is sent to a directory that doesn't exist. The work files remain in
    // dir, so the text can still be copied to MSGSAVE.001 there.
    base.current_path = dir + "missing/";
    EXPECT_LT(store_message(c, "", {}, std::nullopt), 0);
    // The text is now there twice: the work file stays in place and the numbered copy is made
    // beside it.
    EXPECT_EQ(file("MSGTMP"), "typed text\r\n");
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().front(), "error: Can't open message base ");
    EXPECT_EQ(shown()[shown().size() - 2], "note: Your text is kept in " + dir + "MSGSAVE.001 ");
    EXPECT_EQ(file("MSGSAVE.001"), "typed text\r\n");
    // A second failure keeps its own copy.
    EXPECT_LT(store_message(c, "", {}, std::nullopt), 0);
    EXPECT_EQ(file("MSGSAVE.002"), "typed text\r\n");
}

// An area of 65,535 messages takes no more: the typed text is kept and the note says why.
TEST_F(StoreTest, a_full_area_refuses_the_message_and_keeps_the_text) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    const std::string data = dir + msgbase::header_file_name("", base.current_area);
    // resize_file() needs a file that exists, so an empty one is made first. It is then stretched
    // to 65,535 headers of 190 bytes, 12,451,650 bytes in all, without storing a single message.
    write_file(msgbase::header_file_name("", base.current_area), "");
    std::filesystem::resize_file(data, std::uintmax_t{msgbase::most_area_messages} * 190);
    write_file("MSGTMP", "typed text\r\n");
    write_file("MSGINF", "");
    EXPECT_LT(store_message(c, "", {}, std::nullopt), 0);
    // Fatal, because front() of an empty list is undefined.
    ASSERT_GE(shown().size(), 2u);
    EXPECT_EQ(shown().front(), "note: Area #5 is full ");
    EXPECT_EQ(file("MSGTMP"), "typed text\r\n");
    EXPECT_EQ(file("MSGSAVE.001"), "typed text\r\n");
    // The size is unchanged, so no header was added past the most an area can hold.
    EXPECT_EQ(std::filesystem::file_size(data), std::uintmax_t{msgbase::most_area_messages} * 190);
}

TEST_F(StoreTest, a_bomb_run_writes_one_header_per_listed_node_of_the_net) {
    use_area(13, msgbase::area_net);
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    nodelist::NodelistIndex index;
    // Zone, net and node. The records are in ascending order, and the wanted net 2:100 has
    // neighbours on both sides, which the run must leave out.
    const std::uint16_t recs[][3] = {{1, 5, 0}, {2, 100, 0}, {2, 100, 7}, {2, 100, 9}, {2, 101, 1}};
    index.count = 5;
    index.records = std::make_unique<char[]>(5 * nodelist::index_record_size);
    for (int i = 0; i < 5; ++i) {
        char *p = index.records.get() + i * nodelist::index_record_size;
        for (int f = 0; f < 3; ++f) {
            // Each number is stored as two bytes, low byte first, at offsets 0, 2 and 4 of its
            // record.
            p[f * 2] = static_cast<char>(recs[i][f] & 0xff);
            p[f * 2 + 1] = static_cast<char>(recs[i][f] >> 8);
        }
    }
    // Checks the bytes laid out by hand against the index's own reader. Records count from 0, so
    // number 2 is 2:100/7.
    ASSERT_EQ(nodelist::index_record(index, 2).node, 7);
    // The context keeps just a pointer, so index has to live until the last store of this test.
    c.nodelist = &index;
    // Three records match 2:100, including node 0, and each gets a header of its own. As with
    // carbons they share one text, which therefore has no MSGTO line.
    ASSERT_EQ(store("Bomb\r\n", {}, BombTarget{2, 100}), 0);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(stored(1).text.find("MSGTO"), std::string::npos);
    std::vector<std::uint16_t> nodes;
    for (std::uint16_t n = 1; n <= 3; ++n) {
        nodes.push_back(stored(n).header.dest_node);
        EXPECT_EQ(stored(n).header.text_offset, stored(1).header.text_offset);
    }
    EXPECT_EQ(nodes, (std::vector<std::uint16_t>{0, 7, 9}));

    shown().clear();
    // Net 3:3 is not in the index, so there is nobody to write to. The store fails, adds no header
    // and keeps the work file.
    ASSERT_LT(store("Lost\r\n", {}, BombTarget{3, 3}), 0);
    EXPECT_EQ(count(), 3);
    EXPECT_NE(std::find(shown().begin(), shown().end(), "error: Lost it in the sun... "),
              shown().end());
    EXPECT_TRUE(exists("MSGTMP"));
}

TEST_F(StoreTest, a_full_area_marks_its_oldest_unkept_messages_deleted) {
    use_area(14, 0, 3);
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(store("x\r\n"), 0);
    // Keep the oldest.
    base.current_message = 1;
    // The whole header is read first, because it is written back whole: changing a bit in any
    // other header would overwrite message 1 with foreign fields.
    ASSERT_TRUE(msgbase::read_header(base, false));
    base.current_header.attr2 |= msgbase::attr2_keep;
    ASSERT_TRUE(test_support::store_current_header(base));
    // The current header is now that of message 1, Keep bit included. It has to be set up afresh,
    // or the next message would inherit it.
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    ASSERT_EQ(store("x\r\n"), 0);
    ASSERT_EQ(store("x\r\n"), 0);
    std::string deleted;
    for (std::uint16_t n = 1; n <= 5; ++n)
        deleted += (stored(n).header.attr2 & msgbase::attr2_deleted) ? 'D' : '-';
    // The fourth store makes one too many: message 1 is kept, so 2 goes. After the fifth, 1, 3, 4
    // and 5 are left, again one too many, and 3 goes.
    EXPECT_EQ(deleted, "-DD--");
}

TEST_F(StoreTest, the_message_limit_never_deletes_the_newest_message) {
    use_area(16, 0);
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(store("x\r\n"), 0);
    // Everything older is kept or already deleted: over the limit, the newest still stays.
    struct Mark {
        std::uint16_t n, attr2;
    };
    for (Mark m : {Mark{1, msgbase::attr2_keep}, Mark{2, msgbase::attr2_deleted}}) {
        base.current_message = m.n;
        ASSERT_TRUE(msgbase::read_header(base, false));
        base.current_header.attr2 |= m.attr2;
        ASSERT_TRUE(test_support::store_current_header(base));
    }
    // Called directly with a limit of 1. Messages 1 and 3 still count, one too many, but 1 is kept
    // and 3 is the newest, so nothing more is deleted.
    limit_area_messages(dir, 16, 1);
    std::string deleted;
    for (std::uint16_t n = 1; n <= 3; ++n)
        deleted += (stored(n).header.attr2 & msgbase::attr2_deleted) ? 'D' : '-';
    EXPECT_EQ(deleted, "-D-");
}

// The limit counts the carbons too, and never deletes a copy just stored.
TEST_F(StoreTest, carbons_count_towards_the_area_limit_and_none_of_them_is_deleted) {
    struct Case {
        std::uint16_t max_msgs;
        std::size_t carbons;
        const char *deleted; // after four old messages, one per stored header
    };
    const Case cases[] = {
        {5, 2, "DD-----"},  // 7 headers, 5 may stay: the two oldest go
        {4, 1, "-DD---"},   // the oldest is Keep
        {2, 3, "DDDD----"}, // the four copies stay even so
        {9, 2, "-------"},
    };
    std::uint16_t area = 20;
    for (const Case &k : cases) {
        // The limit already applies to the old messages: with 2 allowed, the first two are gone
        // before the new message comes.
        use_area(area++, 0, k.max_msgs);
        header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(store("old\r\n"), 0);
        // Just the case with a limit of 4 marks a message. Four old and two new headers make 6, so
        // two must go. Message 1 is kept, and the choice falls on 2 and 3.
        const std::uint16_t oldest_kept = k.max_msgs == 4 ? 1 : 0;
        if (oldest_kept) {
            base.current_message = 1;
            ASSERT_TRUE(msgbase::read_header(base, false));
            base.current_header.attr2 |= msgbase::attr2_keep;
            ASSERT_TRUE(test_support::store_current_header(base));
            header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
        }
        // One message and its carbons in a single store, so the area grows by k.carbons + 1
        // headers at once.
        ASSERT_EQ(store("new\r\n", CarbonList(k.carbons, CarbonEntry{"Copy", 0, 0, 0, 0, 0})), 0);
        std::string deleted;
        for (std::uint16_t n = 1; n <= count(); ++n)
            deleted += (stored(n).header.attr2 & msgbase::attr2_deleted) ? 'D' : '-';
        EXPECT_EQ(deleted, k.deleted) << k.max_msgs << " " << k.carbons;
    }
}

TEST_F(StoreTest, another_program_appending_meanwhile_never_gets_our_text_or_we_its) {
    use_area(15, msgbase::area_echo);
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    // The child is a real second process that appends to the same files while the parent stores.
    // Both work in area 15, so their writes to the text and the headers can interleave.
    const pid_t pid = fork();
    if (pid == 0) {
        for (int i = 0; i < 150; ++i) {
            msgbase::MessageHeader h;
            h.from = "Other " + std::to_string(i);
            // A failed check in the child would not reach the parent's test result. The exit code
            // carries it instead, and waitpid() below picks it up.
            if (test_support::append_message(dir, 15, h, "Other text " + std::to_string(i) + "\r",
                                             platform::LocalTime{2026, 1, 1, 0, 0, 0}) < 0)
                _exit(1);
        }
        // _exit() and not exit() or return: the child must not run the test program's cleanup or
        // flush output buffers that it copied from the parent.
        _exit(0);
    }
    for (int i = 0; i < 150; ++i) {
        base.current_header.from = "Ours " + std::to_string(i);
        ASSERT_EQ(store("Our text " + std::to_string(i) + "\r\n"), 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // 150 from each side. A smaller number would mean that one program had overwritten a header of
    // the other.
    ASSERT_EQ(count(), 300);
    for (std::uint16_t n = 1; n <= 300; ++n) {
        const Stored s = stored(n);
        // The order of the messages depends on the timing, so the sender's name tells whose it is,
        // and its number tells which text belongs to it.
        const bool ours = s.header.from.rfind("Ours ", 0) == 0;
        const std::string id = s.header.from.substr(s.header.from.find(' ') + 1);
        // Our own text is searched for, since an echo message has control, tear and origin lines
        // around its body. The other program's text is stored bare and can be compared whole.
        if (ours)
            EXPECT_NE(s.text.find("\rOur text " + id + "\r"), std::string::npos) << n;
        else
            EXPECT_EQ(s.text, "Other text " + id + "\r") << n;
    }
}

// An addressee's own set (from the address book) takes over the text typed in the area's.
TEST_F(StoreTest, a_message_in_the_addressees_set_is_written_in_it) {
    msgbase::set_default_charset(platform::charset_named("CP866").value());
    c.work_set = platform::charset_named("CP866").value();  // typed in the area's set
    c.text_set = platform::charset_named("KOI8-R").value(); // the addressee's, chosen since
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    // The result is held back until the default set is restored. A fatal check before that would
    // leave CP866 in force for the tests that follow.
    const int stored_ok = store("\x8f\xe0\xa8\xa2\xa5\xe2\r\n");
    msgbase::set_default_charset(platform::cp437_charset());
    ASSERT_EQ(stored_ok, 0);
    // Six bytes in CP866 become six others in KOI8-R for the same letters. The CHRS line names the
    // set the text is now in, and it follows MSGID.
    EXPECT_EQ(stored(1).text, "\x01MSGID: 2:200/300.0@fidonet " + serial() +
                                  "\r\x01"
                                  "CHRS: KOI8-R 2\r\xf0\xd2\xc9\xd7\xc5\xd4\r\r");
}

// Letters of the work file that the message's new set lacks make the message UTF-8, its
// header included.
TEST_F(StoreTest, letters_the_new_set_lacks_make_the_message_utf8) {
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    // The header is in KOI8-R already while the work file is in LATIN-1. KOI8-R has neither ü nor
    // ß, so the two can't meet in it.
    c.text_set = platform::charset_named("KOI8-R").value();
    c.work_set = platform::charset_named("LATIN-1").value();
    c.base->current_header.subj = "\xf0\xd2\xc9"; // При in KOI8-R
    ASSERT_EQ(store("Gr\xfc\xdf"
                    "e\r\n"),
              0);
    // The choice is written back to the context, so code that runs after the store sees the set
    // really used.
    EXPECT_EQ(c.text_set.name, "UTF-8");
    const Stored s = stored(1);
    EXPECT_NE(s.text.find("CHRS: UTF-8 4\rGr\xc3\xbc\xc3\x9f"
                          "e\r"),
              std::string::npos)
        << s.text;
    // The subject is converted along with the text, from three bytes to six. Left as it was, it
    // would be KOI8-R bytes in a message marked as UTF-8.
    EXPECT_EQ(s.header.subj, "\xd0\x9f\xd1\x80\xd0\xb8");
}

TEST_F(StoreTest, a_message_in_another_set_carries_its_chrs_line_and_keeps_byte_141) {
    msgbase::set_default_charset(platform::charset_named("CP866").value());
    header_from_to({2, 200, 300, 0, ""}, {2, 200, 300, 0, ""});
    c.text_set = platform::charset_named("CP866").value();
    // Work file and message are in the same set, so nothing is converted and byte 0x8d stays the
    // letter it is in CP866.
    c.work_set = c.text_set;
    const int stored_ok = store("\x8d\xa5\xe2 \x8d\r\n");
    // Code page 437 bytes where readers take CP866 for a text naming none: named too.
    c.text_set = platform::cp437_charset();
    c.work_set = c.text_set;
    const int stored_cp437 = store("Gr\x81\xe1"
                                   "e\r\n");
    // Restored before the checks, and also because the last part of this test needs code page 437
    // as the area's set.
    msgbase::set_default_charset(platform::cp437_charset());
    ASSERT_EQ(stored_ok, 0);
    EXPECT_EQ(stored(1).text, "\x01MSGID: 2:200/300.0@fidonet " + serial() +
                                  "\r\x01"
                                  "CHRS: CP866 2\r\x8d\xa5\xe2 \x8d\r\r");
    ASSERT_EQ(stored_cp437, 0);
    EXPECT_NE(stored(2).text.find("\x01"
                                  "CHRS: CP437 2\rGr\x81\xe1"
                                  "e\r"),
              std::string::npos)
        << stored(2).text;
    // Code page 437 needs no line where it is the area's set, and there byte 141 is a soft
    // return.
    ASSERT_EQ(store("a \x8d"
                    "b\r\n"),
              0);
    EXPECT_EQ(stored(3).text.find("CHRS"), std::string::npos);
    // The soft return follows a blank and vanishes, so "a b" keeps one blank. In the CP866 message
    // above the same byte was a letter and stayed.
    EXPECT_NE(stored(3).text.find("\ra b\r"), std::string::npos);
}
