// The flags line of the header rows, from a view: each flag at its column, the New flag
// only with a last-read table that is behind, and addresses only in net areas.
#include "layout/message_header_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The view points at the base and the table of the same object. A copied Sample would still look
// at the first one's members, so each test or case builds its own.
struct Sample {
    msgbase::MessageBaseState base;
    msgbase::LastReadTable lastread;
    layout::HeaderView view;
    Sample() {
        // EXPECT, because a fatal assertion cannot be used in a constructor.
        EXPECT_TRUE(msgbase::lastread_create(lastread, 10));
        base.current_area = 3;
        // Message 7 of 9 in area 3; the last-read values in the tests are chosen against these
        // numbers.
        base.current_message = 7;
        base.message_count = 9;
        base.current_area_entry = msgbase::default_area_entry(3);
        view.base = &base;
        view.lastread = &lastread;
    }
};

TEST(FlagsLine, each_flag_at_its_column_and_new_only_behind_the_last_read) {
    struct Case {
        const char *what;
        // A last-read value of 7 equals the current message, so New stays off unless a case lowers
        // it.
        std::uint16_t attr = 0, attr2 = 0, anchor = 0, last_read = 7;
        bool with_lastread = true;
        std::string want; // the first 44 columns, 0xF0 as '-'
    };
    const std::string blank(44, '-');
    // Builds the expected row by writing marks over the dashes. Columns count from one and string
    // offsets from zero, hence the minus one: "New" at column 33 fills offsets 32 to 34.
    auto with = [&](std::initializer_list<std::pair<int, const char *>> marks) {
        std::string s = blank;
        for (const auto &[column, text] : marks)
            s.replace(static_cast<std::size_t>(column - 1), std::string(text).size(), text);
        return s;
    };
    // The last two cases both have 6 as the last-read number, behind message 7. New shows in the
    // first and vanishes in the second, where the view has no table to ask.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 7, true, blank},
        {"private and crash", msgbase::attr_private | msgbase::attr_crash, 0, 0, 7, true,
         with({{2, "Prv"}, {17, "Crsh"}})},
        {"deleted and kept", 0, msgbase::attr2_deleted | msgbase::attr2_keep, 0, 7, true,
         with({{7, "Del"}, {37, "Kp"}})},
        {"thread followed", 0, 0, 5, 7, true, with({{1, "="}})},
        {"new", 0, 0, 0, 6, true, with({{33, "New"}})},
        {"no last-read table", 0, 0, 0, 6, false, blank},
    };
    for (const Case &c : cases) {
        Sample s;
        s.base.current_header.attr = c.attr;
        s.base.current_header.attr2 = c.attr2;
        s.view.thread_anchor = c.anchor;
        // Set for area 3, the area the Sample stands in. The pointer is cleared only afterwards,
        // so the value exists but the view cannot reach it.
        msgbase::lastread_set(s.lastread, 3, c.last_read);
        if (!c.with_lastread)
            s.view.lastread = nullptr;
        std::string line = layout::flags_line_text(s.view, 80);
        ASSERT_EQ(line.size(), 80u) << c.what;
        // The filler byte 0xF0 becomes a dash so that expected rows can be typed and failures
        // read.
        for (char &ch : line)
            if (ch == '\xf0')
                ch = '-';
        EXPECT_EQ(line.substr(0, 44), c.want) << c.what;
    }
}

TEST(FlagsLine, net_areas_show_both_addresses) {
    Sample s;
    s.base.current_area_entry.attr = msgbase::area_net;
    msgbase::MessageHeader &h = s.base.current_header;
    h.orig_zone = 2, h.orig_net = 250, h.orig_node = 1, h.orig_point = 0;
    h.dest_zone = 2, h.dest_net = 251, h.dest_node = 5, h.dest_point = 3;
    // The literal is split because \x1a followed by 2 would be read as one longer hex number. A
    // point of 0 is still written out, as in 1.0.
    EXPECT_NE(layout::flags_line_text(s.view, 80)
                  .find("2:250/1.0\x1a"
                        "2:251/5.3"),
              std::string::npos);
    // The addresses remain in the header; taking away the net flag alone must hide them.
    s.base.current_area_entry.attr = 0;
    EXPECT_EQ(layout::flags_line_text(s.view, 80).find("2:250/1.0"), std::string::npos);
}

TEST(FlagsLine, marks_show_at_the_far_end_and_give_way_to_long_addresses) {
    struct Case {
        const char *what;
        bool marked;
        std::uint32_t count;
        std::uint16_t number; // every address number; 0: not a net area
        const char *want;     // the end of the line, or "" for no marks shown
    };
    // The trailing dash says the last column keeps its filler, and the dash before 12 says no Mrk
    // stands there. Two addresses of 9s take 15 characters with their separator and leave room.
    // With 65535 throughout they take 47, and the marks are left out entirely, not shortened.
    const Case cases[] = {
        {"none marked", false, 0, 0, ""},
        {"this one of three", true, 3, 0, "Mrk 3 marked-"},
        {"others marked", false, 12, 0, "-12 marked-"},
        {"beside short addresses", true, 65535, 9, "Mrk 65535 marked-"},
        {"long addresses win", true, 65535, 65535, ""},
    };
    for (const Case &c : cases) {
        Sample s;
        s.view.marked = c.marked;
        s.view.marked_count = c.count;
        msgbase::MessageHeader &h = s.base.current_header;
        if (c.number) {
            s.base.current_area_entry.attr = msgbase::area_net;
            h.orig_zone = h.dest_zone = h.orig_net = h.dest_net = c.number;
            h.orig_node = h.dest_node = h.orig_point = h.dest_point = c.number;
        }
        std::string line = layout::flags_line_text(s.view, 80);
        ASSERT_EQ(line.size(), 80u) << c.what;
        for (char &ch : line)
            if (ch == '\xf0')
                ch = '-';
        const std::string want = c.want;
        if (want.empty())
            EXPECT_EQ(line.find("marked"), std::string::npos) << c.what << ": " << line;
        else
            EXPECT_EQ(line.substr(80 - want.size()), want) << c.what << ": " << line;
    }
}

TEST(StatusLine, a_count_of_marks_joins_in_the_room_a_shorter_word_leaves) {
    Sample s;
    s.view.marked_count = 65535;
    const std::string line = layout::status_line_text(s.view, 3);
    // Last read 3 gives New at message 4. The line is 76 characters; with "messages" in place of
    // "msgs" it would be 80 and, starting in column 2, would pass the edge.
    EXPECT_EQ(line, " F1=help /=menu -- New @ #00004 -- 00009 msgs -- Area #0003 -- 65535 marked ");
    EXPECT_LE(line.size() + 1, 80u); // from column 2 on an 80-column screen
    s.view.marked_count = 0;
    // Last read 9 equals the message count, so nothing is new. Without marks the long word
    // returns.
    EXPECT_EQ(layout::status_line_text(s.view, 9),
              " F1=help /=menu -- No New msgs -- 00009 messages -- Area #0003 ");
}

} // namespace
