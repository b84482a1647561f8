// The real programs in a terminal: brevutil writes the demo, brevora runs on it inside
// tmux; reading, paging and leaving must leave the new pointer in LASTREAD.BBS.
#include "msgbase/lastread.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(DemoInTerminal, reads_pages_moves_on_and_saves_the_pointer) {
    if (!test_support::TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    test_support::TempDir scratch("e2e");
    ASSERT_FALSE(scratch.path().empty());
    test_support::TmuxSession t("brv");
    const std::string bin = BREVORA_BIN_DIR;
    const std::string demo = scratch.file("demo");
    ASSERT_EQ(platform::run_program(bin + "/brevutil", {"demo", demo}), 0);
    ASSERT_TRUE(t.start(platform::shell_quote(bin + "/brevora"), 80, 25, demo));
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"r"}); // area 1, pointer 5: message 6 first
    ASSERT_TRUE(t.wait_for("#6 of 40 in Area #1")) << t.screen();
    t.keys({"PageDown"}); // a one-page message: on to the next
    ASSERT_TRUE(t.wait_for("#7 of 40 in Area #1")) << t.screen();
    t.keys({"Right"});
    ASSERT_TRUE(t.wait_for("#8 of 40 in Area #1")) << t.screen();
    t.keys({"q"});
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();
    msgbase::LastReadTable table;
    ASSERT_TRUE(msgbase::lastread_create(table, 50));
    msgbase::load_lastread(table, demo + "/", 1);
    EXPECT_EQ(msgbase::lastread_get(table, 1), 8);
    EXPECT_EQ(msgbase::lastread_get(table, 3), 180); // untouched
}
