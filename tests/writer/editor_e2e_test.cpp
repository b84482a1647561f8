// The real program in a terminal: the main menu's text editor line opens the mini
// editor on a file; typing with wrap, a block move and F2 must store the text as typed.
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <string>

TEST(EditorInTerminal, types_wraps_moves_a_block_and_saves) {
    if (!test_support::TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    test_support::TempDir scratch("editor-e2e");
    ASSERT_FALSE(scratch.path().empty());
    const std::string bin = BREVORA_BIN_DIR;
    const std::string demo = scratch.file("demo");
    ASSERT_EQ(platform::run_program(bin + "/brevutil", {"demo", demo}), 0);
    ASSERT_TRUE(platform::write_whole_file(demo + "/notes.txt", "first\r\nsecond\r\n"));
    test_support::TmuxSession t("brved");
    ASSERT_TRUE(t.start(platform::shell_quote(bin + "/brevora"), 80, 25, demo));
    ASSERT_TRUE(t.wait_for("Text Editor [SpaceBar]")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("File to edit:")) << t.screen();
    t.keys({"-l", "notes.txt"});
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Mini Text Editor")) << t.screen();
    ASSERT_TRUE(t.wait_for("second")) << t.screen();

    std::string para;
    for (int i = 0; i < 16; ++i)
        para += (i ? " " : "") + std::string("word") + std::to_string(i) + "x";
    t.keys({"C-End"});
    t.keys({"-l", para}); // 16 words of 7 or 8 letters: two lines
    ASSERT_TRUE(t.wait_for("word15x")) << t.screen();
    // The first line as a block, moved below the text.
    t.keys({"C-Home", "F5", "F6", "C-End", "F7"});
    t.keys({"F2"});
    ASSERT_TRUE(t.wait_for("Text Editor [SpaceBar]")) << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();

    // Words 0-9 take 7 cells and 10-15 eight: the line breaks before the word that would
    // reach the 78th column.
    const std::size_t cut = para.rfind(' ', 77);
    EXPECT_EQ(platform::read_whole_file(demo + "/notes.txt").value_or(""),
              "second\r\n" + para.substr(0, cut) + "\r\n" + para.substr(cut + 1) + "\r\nfirst\r\n");
}
