// Text rules of the importer, over packed messages built in code.
#include "mail/import_text.h"

#include <gtest/gtest.h>

using namespace mail;

namespace {

// Both ways in: the rules applied to a held text, and to a text as read from a packet.
PackedMessage processed(std::string text) {
    // The copy through take_imported_text has to run first, since the text is moved into m below
    // and would be gone afterwards. The comparisons are EXPECT ones, so a difference between the
    // two ways is reported and the caller still gets m to check.
    PackedMessage read;
    take_imported_text(read, text);
    PackedMessage m;
    m.text = std::move(text);
    process_imported_text(m);
    EXPECT_EQ(read.text, m.text);
    EXPECT_EQ(read.area_tag, m.area_tag);
    EXPECT_EQ(read.echomail, m.echomail);
    EXPECT_EQ(read.attr, m.attr);
    EXPECT_EQ(read.attr2, m.attr2);
    EXPECT_EQ(read.text_length, m.text_length);
    return m;
}

// A soft return (0x8d) turns into a space unless a space already stands before it, so "word
// \x8d\n\nnext" gives one space, not two. Line feeds vanish without a trace, and a soft return at
// the start or end still leaves its space.
TEST(CleanPacketText, removes_line_feeds_and_soft_returns) {
    struct Case {
        std::string in, want;
    };
    for (const auto &c : {
             Case{"one\r\ntwo\r\n", "one\rtwo\r"},
             Case{"word\x8d\nnext", "word next"},
             Case{"word \x8d\n\nnext", "word next"},
             Case{"\x8dstart", " start"},
             Case{"a\n\x8d", "a "},
         }) {
        // The cleaning edits its argument in place, so it works on a copy and c.in stays whole for
        // the failure message.
        std::string t = c.in;
        clean_packet_text(t);
        EXPECT_EQ(t, c.want) << c.in;
    }
}

// The keyword matches in either case but must open the text: "Body AREA:X" stays netmail with its
// text unchanged. The tag loses its padding and keeps its case, and the empty lines after it go
// too. Line feeds and soft returns are cleaned before the line is judged, so "AREA:X\x8d\r" still
// gives the tag "X".
TEST(AreaLine, selects_echomail_and_strips_the_line) {
    struct Case {
        std::string in, tag, text;
        bool echo;
    };
    for (const auto &c : {
             Case{"area:  Fido.Chat  \r\r\rBody\r", "Fido.Chat", "Body\r", true},
             Case{"AREA:X\rBody\r", "X", "Body\r", true},
             Case{"Body AREA:X\r", "", "Body AREA:X\r", false},
             Case{"AREA:X", "X", "", true},
             Case{"AREA: X \r\r\r", "X", "", true},
             Case{"AREA:X\r\n\rBody\n\r", "X", "Body\r", true},
             Case{"AREA:X\x8d\rBody\r", "X", "Body\r", true},
         }) {
        PackedMessage m = processed(c.in);
        EXPECT_EQ(m.echomail, c.echo) << c.in;
        EXPECT_EQ(m.area_tag, c.tag) << c.in;
        EXPECT_EQ(m.text, c.text) << c.in;
        // The whole field is compared, so a further flag beside the echo or net one fails the
        // case.
        EXPECT_EQ(m.attr2, c.echo ? msgbase::attr2_echo : msgbase::attr2_net);
        // The length is one more than the characters: "Body\r" has 5 and gives 6, and an empty
        // text gives 1.
        EXPECT_EQ(m.text_length, m.text.size() + 1);
    }
}

// Seen-by lines directly after the last origin line go, with or without a leading \x01, but one
// that follows the PATH line stays. Without an origin line they count as plain text. EID lines go
// wherever they stand, even in the middle of a line, and a text that lacks a final return gets
// one.
TEST(EchoRouting, keeps_path_drops_seen_by_and_eid) {
    const std::string body = "Hello\r--- ed\r * Origin: Home (1:2/3)\r";
    struct Case {
        std::string in, want;
    };
    // The literals with EID are split after "\x01" because E is a hex digit and would otherwise be
    // read as part of the escape.
    for (const auto &c : {
             Case{body + "SEEN-BY: 2/3 4\r\x01PATH: 2/3\r", body + "\x01PATH: 2/3\r"},
             Case{body + "SEEN-BY: 2/3 4\rSEEN-BY: 5/6\r", body},
             Case{body + "\x01SEEN-BY: 2/3\r", body},
             Case{body + "\x01PATH: 2/3\rSEEN-BY: 2/3\r", body + "\x01PATH: 2/3\rSEEN-BY: 2/3\r"},
             Case{"SEEN-BY: 1/1\rNo origin here", "SEEN-BY: 1/1\rNo origin here\r"},
             Case{"\x01"
                  "EID: 1234\r\rText\x01"
                  "EID: x\r",
                  "Text\r"},
             Case{" * Origin: first (1:1/1)\rmore\r", ""},
             // The last origin line counts; a quoted one earlier keeps its lines.
             Case{"Hi\r * Origin: quoted\rSEEN-BY: 9/9\rmore\r" + body + "SEEN-BY: 2/3\r",
                  "Hi\r * Origin: quoted\rSEEN-BY: 9/9\rmore\r" + body},
             Case{"x\r * Origin:", "x\r * Origin:\r"},
         }) {
        // The area line makes each case echomail and is stripped again, so the wanted texts do not
        // contain it.
        PackedMessage m = processed("AREA:TEST\r" + c.in);
        EXPECT_EQ(m.text, c.want) << c.in;
        EXPECT_TRUE(m.attr & msgbase::attr_orphan);
    }
}

// An expected 9 means that the field kept its preset value, and a 0 in a zone or point that
// nothing was found for it. INTL names the destination first, and the origin zone comes from its
// second address: "1:2/3 4:5/6" gives 4, with net and node untouched.
TEST(ControlLines, give_the_real_addresses) {
    struct Case {
        std::string text;
        std::uint16_t oz, onet, onode, op, dz, dnet, dnode, dp;
    };
    // A MSGID address counts as a whole or not at all: a missing node, a letter after the node or
    // a zone of 70000, too big for 16 bits, leaves all fields alone. A domain before "#" is
    // skipped. FMPT 300 gives 44, which is 300 - 256. A keyword is also found after a \x01 in the
    // middle of a line.
    for (const auto &c : {
             Case{"\x01MSGID: 2:345/6.7@fidonet 1234abcd\rx", 2, 345, 6, 7, 0, 9, 9, 0},
             Case{"\x01MSGID: 2:345/6 1234abcd\rx", 2, 345, 6, 0, 0, 9, 9, 0},
             // Nothing is read past the MSGID line: FMPT gives the point.
             Case{"\x01MSGID: 2:345/6 1234\r\x01"
                  "FMPT 3.5\r",
                  2, 345, 6, 3, 0, 9, 9, 0},
             // A gateway's own origin is no address: the packed message, INTL and FMPT
             // stand, and a later line's numbers are not taken.
             Case{"\x01INTL 1:2/3 2:250/2\r\x01MSGID: gate.example 1a2b3c4d\r\x01REPLY: "
                  "2:5020/7 1\r",
                  2, 9, 9, 0, 0, 9, 9, 0},
             Case{"\x01MSGID: <abc@gate.example> 1a2b3c4d\r\x01"
                  "FMPT 4\r",
                  0, 9, 9, 4, 0, 9, 9, 0},
             Case{"\x01MSGID: 2:345 12\r", 0, 9, 9, 0, 0, 9, 9, 0},
             Case{"\x01MSGID: 2:345/6x 12\r", 0, 9, 9, 0, 0, 9, 9, 0},
             Case{"\x01MSGID: 70000:345/6 12\r", 0, 9, 9, 0, 0, 9, 9, 0},
             Case{"\x01MSGID: 2:345/6.7\r", 2, 345, 6, 7, 0, 9, 9, 0},
             Case{"\x01MSGID: fidonet#2:345/6.7 ab\r", 2, 345, 6, 7, 0, 9, 9, 0},
             Case{"\x01"
                  "FMPT 300\r",
                  0, 9, 9, 44, 0, 9, 9, 0},
             Case{"\x01INTL 1:2/3 4:5/6\r", 4, 9, 9, 0, 0, 9, 9, 0},
             Case{"\x01INTL 1:2/3 0:5/6\r", 0, 9, 9, 0, 0, 9, 9, 0},
             Case{"\x01MSGTO: 3:4/5.6\r", 0, 9, 9, 0, 3, 4, 5, 6},
             Case{"\x01MSGID: 1:1/1\rthen \x01MSGID: 2:2/2\r", 1, 1, 1, 0, 0, 9, 9, 0},
             Case{"plain text\r", 0, 9, 9, 0, 0, 9, 9, 0},
             // Each keyword's first occurrence counts, whatever the order of the lines.
             Case{"\x01MSGTO: 3:4/5\r\x01MSGID: 2:345/6\r\x01MSGTO: 7:7/7\r\x01INTL 1:2/3 4:5/6\r",
                  2, 345, 6, 0, 3, 4, 5, 0},
             Case{"\x01\x01MSGID: 2:3/4\r\x01X\x01MSGTO: 5:6/7\r", 2, 3, 4, 0, 5, 6, 7, 0},
         }) {
        PackedMessage m;
        // Zones and points keep their defaults, as a packed message may lack them, while net and
        // node get a value that shows whether a control line replaced them.
        m.orig_net = m.orig_node = m.dest_net = m.dest_node = 9;
        m.text = c.text;
        apply_control_lines(m);
        EXPECT_EQ(m.orig_zone, c.oz) << c.text;
        EXPECT_EQ(m.orig_net, c.onet) << c.text;
        EXPECT_EQ(m.orig_node, c.onode) << c.text;
        EXPECT_EQ(m.orig_point, c.op) << c.text;
        EXPECT_EQ(m.dest_zone, c.dz) << c.text;
        EXPECT_EQ(m.dest_net, c.dnet) << c.text;
        EXPECT_EQ(m.dest_node, c.dnode) << c.text;
        EXPECT_EQ(m.dest_point, c.dp) << c.text;
    }
}

// The sender's Sent, Kill/Sent, Local and In Transit are its own; the rest stays.
TEST(Finishing, reduces_trailing_returns_and_clears_the_senders_state) {
    PackedMessage m;
    // Nine bits are set and five flags are expected back, so the test shows both what is cleared
    // and what must survive.
    m.attr = 0x01ff;
    m.text = "text\r\r\r";
    finish_imported_text(m);
    EXPECT_EQ(m.text, "text\r");
    EXPECT_EQ(m.text_length, 6);
    EXPECT_EQ(m.attr, msgbase::attr_private | msgbase::attr_crash | msgbase::attr_read |
                          msgbase::attr_file | msgbase::attr_orphan);
    // No area line was seen, so the message counts as netmail.
    EXPECT_EQ(m.attr2, msgbase::attr2_net);
}

} // namespace
