// The reader loop on the headless screen: where reading starts, next and previous with
// rollover, deleted messages, bookmarks, area changes and the stored pointer.
#include "reader/read_area.h"

#include "reader_fixture.h"

#include "support/stored_message.h"
#include <gtest/gtest.h>

using namespace reader;
using namespace reader_test;
using namespace ui; // key codes

namespace {

using Numbers = std::vector<std::string>;

// Runs read_area on the headless screen with a scripted list of keys and checks what it showed and
// stored. A test fills the message base, selects an area, sets the last-read pointer where that
// matters, and loads the keys before it calls read_area. The idle hook records the screen just
// before it gives a key, so entry i of shown_numbers() is the message at which key i was typed.
// keys() replaces the whole script, so a second run in one test starts with no recorded screens.
struct AreaOfTen : Fixture {
    AreaOfTen() {
        add_area(1, "Local", msgbase::area_public);
        add_messages(1, 10);
    }
};

} // namespace

TEST(ReadArea, starts_after_the_pointer_and_stores_the_highest_read) {
    AreaOfTen f;
    msgbase::lastread_set(f.lastread, 1, 4);
    f.select(1);
    // The first key is given at message 5, the one after pointer 4; four steps right reach 9 and
    // one step left returns to 8, where Escape is typed. Six keys therefore give six recorded
    // numbers.
    keys({key_right, key_right, key_right, key_right, key_left, key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(shown_numbers(), (Numbers{"5", "6", "7", "8", "9", "8"}));
    // The message shown counts as read: the first new one is the next.
    EXPECT_NE(script().screens[0].find("New @ #00006 -- 00010 messages -- Area #0001"),
              std::string::npos);
    EXPECT_NE(script().screens[4].find("New @ #00010 -- 00010 messages"), std::string::npos);
    EXPECT_NE(script().screens[5].find("New @ #00010 -- 00010 messages"), std::string::npos);
    // The pointer keeps the highest message shown, 9, while the current message is the one last on
    // screen, 8.
    EXPECT_EQ(msgbase::lastread_get(f.lastread, 1), 9);
    EXPECT_EQ(f.base.current_message, 8);
}

TEST(ReadArea, with_everything_read_starts_at_the_current_message) {
    AreaOfTen f;
    msgbase::lastread_set(f.lastread, 1, 10);
    f.select(1);
    // 12 lies past the last of the ten messages, so the reader has to bring it back into range and
    // starts at 10.
    f.base.current_message = 12;
    keys({key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(shown_numbers(), (Numbers{"10"}));
    EXPECT_NE(script().screens[0].find("No New msgs -- 00010 messages"), std::string::npos);
}

TEST(ReadArea, rolls_over_at_the_ends_except_in_a_tour) {
    AreaOfTen f;
    f.select(1, 10);
    // Pointer 9 makes 10 the first unread message, so reading starts at the end and a single step
    // right already rolls over to 1.
    msgbase::lastread_set(f.lastread, 1, 9);
    keys({key_right, key_left, key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(shown_numbers(), (Numbers{"10", "1", "10"}));
    EXPECT_NE(script().screens[1].find("Rollover"), std::string::npos);
    EXPECT_NE(script().screens[2].find("Rollback"), std::string::npos);

    // The first run read message 10, so the second starts there with nothing new. With the tour
    // flag set, Ctrl-PgDn at the last message ends the reader rather than going round to 1, and
    // Escape is never given: one screen, not two.
    keys({key_ctrl_page_down, key_escape});
    read_area(f.s, false, true);
    EXPECT_EQ(shown_numbers(), (Numbers{"10"})); // the tour left instead
}

TEST(ReadArea, skips_deleted_messages_when_asked) {
    AreaOfTen f;
    f.add_message(1, "eleven", "All", msgbase::attr2_deleted);
    f.skip_deleted = true;
    f.select(1);
    for (std::uint16_t n : {3, 4}) {
        f.base.current_message = n;
        (void)msgbase::read_header(f.base, false);
        f.base.current_header.attr2 |= msgbase::attr2_deleted;
        (void)test_support::store_current_header(f.base);
    }
    f.base.message_count = 11;
    // The loop above left 4 as the current message. With pointer 1 reading starts at 2, the step
    // right passes 3 and 4 to reach 5, and the step left passes them again.
    f.base.current_message = 2;
    msgbase::lastread_set(f.lastread, 1, 1);
    keys({key_right, key_left, key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(shown_numbers(), (Numbers{"2", "5", "2"}));
}

TEST(ReadArea, asks_to_view_deleted_when_every_message_is) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    for (int n = 0; n < 3; ++n)
        f.add_message(1, "gone", "All", msgbase::attr2_deleted);
    f.skip_deleted = true;
    f.select(1);
    keys({key_right, 'y', key_escape});
    read_area(f.s, false, false);
    EXPECT_NE(script().screens[1].find("View deleted? (y/N)"), std::string::npos);
    EXPECT_EQ(shown_numbers().back(), "2");
    EXPECT_FALSE(f.skip_deleted);

    // Accepting cleared the flag, so it is set again to bring the question back.
    f.skip_deleted = true;
    keys({key_right, 'n'});
    read_area(f.s, false, false);
    EXPECT_EQ(script().keys.size(), 0u); // declining left the reader
}

TEST(ReadArea, returns_to_bookmarks) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    f.add_messages(1, 20);
    f.select(1, 17);
    msgbase::lastread_set(f.lastread, 1, 16);
    // Alt-3 saves 17 in slot 3 and Ctrl-Home goes to 1. Slot 4 was never filled, so 4 stays at 1,
    // and 3 then returns to 17.
    keys({alt_digit_key('3'), key_ctrl_home, '4', '3', key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(shown_numbers(), (Numbers{"17", "17", "1", "1", "17"}));
}

TEST(ReadArea, changes_area_to_the_next_with_messages) {
    Fixture f;
    f.add_area(1, "First", msgbase::area_public);
    f.add_area(4095, "Last", msgbase::area_public);
    f.add_messages(1, 3);
    f.add_messages(4095, 2);
    f.select(4095, 1);
    // 4095 is the last area, so > goes round to area 1, and < from there goes round to 4095.
    keys({'>', '<', key_escape});
    read_area(f.s, false, false);
    const auto &screens = script().screens;
    EXPECT_NE(screens[1].find("in Area #1 "), std::string::npos);
    EXPECT_NE(screens[2].find("in Area #4095"), std::string::npos);
    // Message 1 was shown there in passing, so the pointer of an area that was left is stored too.
    EXPECT_EQ(msgbase::lastread_get(f.lastread, 1), 1);
}

TEST(ReadArea, keeps_searching_empty_areas_until_space) {
    Fixture f;
    f.add_area(7, "Only", msgbase::area_public);
    f.add_messages(7, 1);
    f.select(7);
    // Every other area is empty; the Space typed while the search runs ends the reader.
    keys({'>', ' ', key_escape});
    read_area(f.s, false, false);
    // Space ended the search and the reader, so Escape is the one key still in the script.
    EXPECT_EQ(script().keys.size(), 1u);
    EXPECT_EQ(f.base.current_area, 7);
}

TEST(ReadArea, refuses_a_net_reply_outside_echo_areas) {
    AreaOfTen f;
    f.select(1);
    keys({ctrl_key('R'), key_escape, key_escape});
    read_area(f.s, false, false);
    EXPECT_NE(script().screens[1].find("Not an echo message"), std::string::npos);
}

TEST(ReadArea, personal_mode_reads_only_mail_to_the_user_and_stores_nothing) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    for (const char *to : {"Demo Sysop", "All", "Bob", "Demo Sysop", "All"})
        f.add_message(1, std::string("to ") + to, to);
    msgbase::lastread_set(f.lastread, 1, 0);
    f.select(1, 1);
    // Messages 1 and 4 are addressed to the user. The second step right finds no later one and
    // ends the reader, so the script needs no Escape.
    keys({key_right, key_right});
    read_area(f.s, true, true);
    EXPECT_EQ(shown_numbers(), (Numbers{"1", "4"}));
    EXPECT_EQ(msgbase::lastread_get(f.lastread, 1), 0);
    // The pointer is untouched, yet the header of a message that was shown is written back with
    // its read mark and count. Message 2, addressed to All, was passed over and stays unmarked.
    const msgbase::MessageHeader read = f.stored_header(4);
    EXPECT_NE(read.attr & msgbase::attr_read, 0);
    EXPECT_EQ(read.timesread, 1);
    EXPECT_EQ(f.stored_header(2).attr & msgbase::attr_read, 0);
}

TEST(ReadArea, steps_colours_with_ctrl_function_keys) {
    AreaOfTen f;
    f.s.colours.text.text_fore = 15;
    f.s.colours.stat_back = 6;
    f.select(1);
    // Ctrl-F1 steps the text foreground from 15 round to 0. The two Ctrl-F7 steps take the status
    // background from 6 to 7 and then round to 0.
    keys({key_ctrl_f1, key_ctrl_f7, key_ctrl_f7, key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(f.s.colours.text.text_fore, 0);
    EXPECT_EQ(f.s.colours.stat_back, 0);
}

TEST(ReadArea, follows_a_thread_until_another_command) {
    AreaOfTen f;
    // The flags line of a recorded screen begins with "=" while a thread is followed.
    auto marked = [](const std::string &screen) {
        std::size_t row5 = 0;
        for (int n = 0; n < 4; ++n)
            row5 = screen.find('\n', row5) + 1;
        return screen[row5] == '=';
    };
    for (int key : {ctrl_key('F'), ctrl_key('B'), key_alt_f, key_alt_b}) {
        f.select(1, 3);
        // The thread key is typed at screen 0, the mark shows on screen 1, and the plain step
        // right drops it before screen 2.
        keys({key, key_right, key_escape});
        read_area(f.s, false, false);
        ASSERT_EQ(script().screens.size(), 3u);
        EXPECT_FALSE(marked(script().screens[0])) << key;
        EXPECT_TRUE(marked(script().screens[1])) << key; // by the shared subject
        EXPECT_FALSE(marked(script().screens[2])) << key;
    }
}

TEST(ReadArea, the_last_message_shown_leaves_no_new_messages) {
    AreaOfTen f;
    msgbase::lastread_set(f.lastread, 1, 8);
    f.select(1);
    keys({key_right, key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(shown_numbers(), (Numbers{"9", "10"}));
    EXPECT_NE(script().screens[0].find("New @ #00010"), std::string::npos);
    EXPECT_NE(script().screens[1].find("No New msgs -- 00010 messages"), std::string::npos);
}

TEST(ReadArea, moves_past_an_empty_or_unreadable_message) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    f.add_message(1, "first");
    f.add_message(1, "");
    f.add_message(1, "third");
    f.select(1, 1);
    keys({key_right, key_right, key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(shown_numbers(), (Numbers{"1", "2", "3"}));
    EXPECT_NE(script().screens[1].find("Fm: Anna Berg"), std::string::npos);
    EXPECT_EQ(msgbase::lastread_get(f.lastread, 1), 3);

    // With the text file cut short the later texts are unreadable: each message still
    // shows its header.
    ASSERT_TRUE(platform::write_whole_file(f.dir + "MTEXT.001", "x"));
    // The first run stored 3 here, so the pointer is put back to 0 before the messages are read
    // again.
    msgbase::lastread_set(f.lastread, 1, 0);
    f.select(1, 1);
    keys({key_right, key_right, key_right, key_right, key_right, key_escape, key_escape});
    read_area(f.s, false, false);
    bool reached_third = false;
    for (const auto &n : shown_numbers())
        reached_third = reached_third || n == "3";
    EXPECT_TRUE(reached_third);
}
