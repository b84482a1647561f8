// The real programs in a terminal: brevutil writes the demo, brevora runs on it inside
// tmux; reading, paging and leaving must leave the new pointer in LASTREAD.BBS.
#include "msgbase/lastread.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <string>

class DemoInTerminal : public test_support::DemoTerminal {};

TEST_F(DemoInTerminal, reads_pages_moves_on_and_saves_the_pointer) {
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"}); // area 1, pointer 5: message 6 first
    ASSERT_TRUE(t.wait_for("#6 of 40 in Area #1")) << t.screen();
    t.keys({"PageDown"}); // a one-page message: on to the next
    ASSERT_TRUE(t.wait_for("#7 of 40 in Area #1")) << t.screen();
    t.keys({"Right"});
    ASSERT_TRUE(t.wait_for("#8 of 40 in Area #1")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
    msgbase::LastReadTable table;
    ASSERT_TRUE(msgbase::lastread_create(table, 50));
    msgbase::load_lastread(table, demo + "/", 1);
    EXPECT_EQ(msgbase::lastread_get(table, 1), 8);
    EXPECT_EQ(msgbase::lastread_get(table, 3), 180); // untouched
}
