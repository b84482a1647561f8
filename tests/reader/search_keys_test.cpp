// The reader's finding keys in the reader loop: threads, searches, the list, the number
// dialogs and area changes, on the headless screen.
#include "reader/read_area.h"
#include "reader/search_messages.h"

#include "message_maker.h"
#include "reader_fixture.h"

#include <gtest/gtest.h>

using namespace reader;
using namespace reader_test;
using namespace ui; // key codes

namespace {

void run(Fixture &f, std::initializer_list<int> k) {
    keys(k);
    read_area(f.s, false, false);
}

} // namespace

TEST(ReaderFindingKeys, follow_threads_and_search_from_the_message_shown) {
    Fixture f;
    f.add_area(1, "Echo", msgbase::area_echo);
    add_made(f, 1, {.subj = "Plans", .text = "\x01MSGID: 2:250/1 aa01\rFirst\r"});
    add_made(f, 1, {.subj = "Other", .text = "an apple\r"});
    add_made(f, 1, {.subj = "RE: Plans", .text = "\x01REPLY: 2:250/1 aa01\rapple pie\r"});
    add_made(f, 1, {.subj = "Other", .text = "Apple tree\r"});
    f.select(1, 1);
    f.search = SearchCriteria{};
    run(f, {key_ctrl_f, key_alt_q, key_f6, key_down, key_down, key_down, 'a', 'p', 'p', 'l', 'e',
            key_f10, key_ctrl_l, key_ctrl_l, key_ctrl_f6, key_escape});
    const std::vector<std::string> shown = shown_numbers();
    ASSERT_EQ(shown.size(), 16u);
    EXPECT_EQ(shown[0], "1");
    EXPECT_EQ(shown[1], "3"); // the reply, found by its REPLY line
    EXPECT_EQ(shown[2], "1"); // back where the thread started
    EXPECT_EQ(shown[12], "2");
    EXPECT_EQ(shown[13], "3");
    EXPECT_EQ(shown[14], "4");
    EXPECT_EQ(shown[15], "3"); // Ctrl-F6 searched backwards
}

TEST(ReaderFindingKeys, pick_messages_and_areas_and_store_the_pointer) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    f.add_area(2, "Other", msgbase::area_public);
    f.add_messages(1, 10);
    f.add_messages(2, 4);
    f.select(1, 1);
    // Alt-L, line 3; F9 to 7; F8 to area 2; Alt-A and Escape keeps it; Alt-A picks area 1.
    run(f, {key_alt_l, key_down, key_down, key_enter, key_f9, '7', key_f10, key_f8, '2', key_f10,
            key_alt_a, key_escape, key_alt_a, key_enter, key_escape});
    const std::vector<std::string> shown = shown_numbers();
    ASSERT_EQ(shown.size(), 15u);
    EXPECT_EQ(shown[4], "3");
    EXPECT_EQ(shown[7], "7");
    EXPECT_NE(script().screens[10].find("in Area #2"), std::string::npos);
    EXPECT_NE(script().screens[12].find("in Area #2"), std::string::npos);
    // Back in area 1 after its pointer was stored at 7: reading goes on at 8.
    EXPECT_EQ(shown[14], "8");
    EXPECT_NE(script().screens[14].find("in Area #1"), std::string::npos);
    EXPECT_EQ(msgbase::lastread_get(f.lastread, 1), 8);
    EXPECT_EQ(msgbase::lastread_get(f.lastread, 2), 1);
}
