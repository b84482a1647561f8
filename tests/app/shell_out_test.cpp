// Running a child with the terminal handed over and everything put back afterwards.
#include "app/shell_out.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/terminal_headless.h"
#include "support/temp_dir.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace hl = platform::headless;

namespace {

// Runs real shell commands through app::SpawnCommand, ShellOut, shell_out_ran and shell_out_batch
// while a headless 80x25 terminal stands in for the screen. Each test starts on a freshly opened
// screen and judges the result by exit codes, by files the child leaves, and by cells, cursor or
// plain output read back afterwards. Where a message waits for a key, an idle hook copies row 23
// and pushes a key, so the wait ends. A derived fixture turns swapping on through the shared
// app::swap_settings() and resets it after each test.
std::string temp_dir() {
    return test_support::scratch_dir("shell");
}

class ShellOutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A pop-up can outlive the test that raised it, as the one about memory below does, so it
        // is closed before the screen is opened again.
        ui::close_pending_popup();
        ui::screen_open(hl::start(80, 25));
    }
};

TEST_F(ShellOutTest, spawn_gives_the_exit_code) {
    struct Case {
        const char *command;
        int want;
    };
    // An exit status keeps only its low eight bits, so 300 arrives as 300 - 256 = 44. An empty
    // command gives 1.
    for (auto c : {Case{"", 1}, Case{"true", 0}, Case{"exit 7", 7}, Case{"exit 300", 44}})
        EXPECT_EQ(app::SpawnCommand(c.command), c.want) << c.command;
}

TEST_F(ShellOutTest, puts_back_screen_cursor_and_directory) {
    ui::screen().text_attribute = 0x1E;
    static_cast<void>(ui::put_string_at(3, 4, "before the child"));
    ui::OwnedWindow w = ui::open_window(10, 10, 5, 20);
    ui::show_window(w.get());
    ui::set_cursor(7, 8);
    ui::screen_refresh();
    std::string before = hl::row_text(3) + hl::row_text(10);
    std::string directory = platform::current_directory();
    // The count is a running total, so only its growth across the call tells what the child's
    // return caused to be sent.
    long sent = hl::cells_sent();

    app::ShellOut("exit 0");

    EXPECT_FALSE(hl::suspended());
    EXPECT_EQ(hl::row_text(3) + hl::row_text(10), before);
    // put_string_at counts from 1 and the headless terminal from 0: the text put at 3, 4 is found
    // at 2, 3.
    EXPECT_EQ(hl::attr_at(2, 3), 0x1E);
    EXPECT_EQ(hl::cursor_column(), 7);
    EXPECT_EQ(hl::cursor_row(), 8);
    EXPECT_EQ(platform::current_directory(), directory);
    // The child may have drawn anything: every cell is sent again.
    EXPECT_EQ(hl::cells_sent() - sent, 80 * 25);
}

TEST_F(ShellOutTest, runs_nothing_when_the_screen_cannot_be_saved) {
    std::string dir = temp_dir();
    std::string marker = dir + "ran";
    platform::set_allocation_limit(1000); // the pop-up fits, the screen copy not
    app::ShellOut("touch '" + marker + "'");
    // Lifted before the checks, so that an ASSERT leaving early does not carry the limit into
    // later tests.
    platform::set_allocation_limit(0);
    EXPECT_FALSE(platform::file_exists(marker));
    ASSERT_NE(ui::pending_popup(), nullptr);
    std::string text;
    // Columns 51 to 69 are 19 cells, exactly the length of the expected text with its two blanks.
    for (int c = 51; c < 70; ++c)
        text += static_cast<char>(ui::screen_cell(c, 23).ch);
    EXPECT_EQ(text, " Not enough memory ");
    std::filesystem::remove_all(dir);
}

// What the note line held when a wait first found no key; the wait then gets one.
std::string &note_line_at_wait() {
    static std::string line;
    return line;
}

void capture_note_line_and_answer() {
    // Emptied at each call, so a further wait replaces the text instead of adding to it.
    note_line_at_wait().clear();
    for (int col = 0; col < 80; ++col)
        note_line_at_wait() += static_cast<char>(ui::screen_cell(col, 23).ch);
    hl::push_key('x');
}

TEST_F(ShellOutTest, a_command_that_cannot_start_is_said) {
    test_support::TempDir dir{"shell"};
    std::string plain = dir.file("plain");
    ASSERT_TRUE(platform::write_whole_file(plain, "not a program\n"));
    struct Case {
        std::string command;
        bool ran;
        std::string error;
    };
    // The message names only the command's first word, with its quotes as typed and without
    // MSGTMP. A child that starts and then exits with 3 still counts as run.
    const Case cases[] = {
        {"/nonexistent/ed MSGTMP", false, " Can't run /nonexistent/ed "},
        {"'" + plain + "' MSGTMP", false, " Can't run '" + plain + "' "},
        {"exit 3", true, ""},
    };
    hl::set_idle_hook(capture_note_line_and_answer);
    for (const Case &k : cases) {
        // Without this the last case, which expects no wait, would still see the text of the case
        // before it.
        note_line_at_wait().clear();
        EXPECT_EQ(app::shell_out_ran(k.command), k.ran) << k.command;
        if (k.ran)
            EXPECT_EQ(note_line_at_wait(), "") << "nothing to wait for";
        else
            EXPECT_NE(note_line_at_wait().find(k.error), std::string::npos) << note_line_at_wait();
    }
    hl::set_idle_hook(nullptr);
}

TEST_F(ShellOutTest, batch_arguments_stay_separate) {
    std::string dir = temp_dir();
    std::string script = dir + "ROUTE.BAT";
    ASSERT_TRUE(platform::write_whole_file(script, "printf '%s|%s' \"$1\" \"$2\" > \"$3\"\n"));
    std::string out = dir + "out";
    // If the arguments were split or expanded by the shell, $3 would no longer be the output path
    // or the second would arrive as "hi".
    EXPECT_EQ(app::shell_out_batch(script, {"a b; rm -rf x", "$(echo hi)", out}), 0);
    EXPECT_EQ(platform::read_whole_file(out).value_or(""), "a b; rm -rf x|$(echo hi)");
    std::filesystem::remove_all(dir);
}

// With SWAP on: the swap file stands while the child runs and is gone after it.
class SwapTest : public ShellOutTest {
  protected:
    test_support::TempDir dir{"swap"};
    void SetUp() override {
        ShellOutTest::SetUp();
        // Starts from default settings, so that only the two fields set below differ from them.
        app::swap_settings() = app::SwapSettings{};
        app::swap_settings().swap = true;
        app::swap_settings().file = dir.file("BrevSwap.$#$");
    }
    void TearDown() override {
        // The settings outlive the fixture; left on, swapping would change what later ShellOutTest
        // cases get from SpawnCommand.
        app::swap_settings() = app::SwapSettings{};
    }
};

TEST_F(SwapTest, results_of_not_found_path_names_and_exit_codes) {
    std::string marker = dir.file("ran");
    struct Case {
        std::string command;
        int want;
    };
    for (const auto &c : {
             Case{"no-such-program-here 'x' ; touch " + marker, 99}, // searched, not found
             Case{"/no/such/program", 127},       // a path is not searched: it runs and fails
             Case{"sh -c 'exit 5'", 5},           // found along PATH, arguments kept
             Case{"  sh -c 'exit 6'\nexit 7", 6}, // leading blanks; the line ends the command
             Case{"", 1},
         })
        EXPECT_EQ(app::SpawnCommand(c.command), c.want) << c.command;
    // The first command's touch must not have run: when its program is not found, the rest of the
    // line is dropped too.
    EXPECT_FALSE(platform::file_exists(marker));
    EXPECT_FALSE(platform::file_exists(app::swap_settings().file));
}

TEST_F(SwapTest, the_swap_file_stands_while_the_child_runs) {
    const std::string &file = app::swap_settings().file;
    // The child itself looks for the file, so exit code 0 proves that it existed during the run.
    EXPECT_EQ(app::SpawnCommand("test -f " + platform::shell_quote(file)), 0);
    EXPECT_FALSE(platform::file_exists(file));
    std::string said = hl::plain_output(platform::OutputStream::out);
    EXPECT_NE(said.find(" bytes to disk file `" + file + "'...\n"), std::string::npos) << said;
    EXPECT_NE(said.find("\r\n\x1b[KOne moment, reloading..."), std::string::npos) << said;
}

TEST_F(SwapTest, without_a_swap_file_the_command_runs_unswapped) {
    // The directory "missing" is never made, so the swap file cannot be created there.
    app::swap_settings().file = dir.file("missing/BrevSwap.$#$");
    std::string marker = dir.file("ran");
    EXPECT_EQ(app::SpawnCommand("touch " + platform::shell_quote(marker)), 0);
    EXPECT_TRUE(platform::file_exists(marker));
    EXPECT_NE(
        hl::plain_output(platform::OutputStream::out)
            .find("\nERROR! Cannot Swap to EMS or Disk File `" + app::swap_settings().file + "'\n"),
        std::string::npos);
}

TEST_F(ShellOutTest, says_when_the_directory_cannot_be_taken_back) {
    test_support::TempDir dir("gone");
    std::string home = platform::current_directory();
    std::string gone = dir.file("sub");
    ASSERT_TRUE(platform::make_directory(gone));
    ASSERT_TRUE(platform::change_directory(gone));
    // Static because the hook lambda captures nothing, yet has to hand the row to the test.
    static std::string shown;
    shown.clear();
    hl::set_idle_hook([] {
        shown = hl::row_text(23);
        hl::push_key('x');
    });
    // The child removes the very directory the process stands in, so there is nothing to change
    // back to afterwards.
    app::ShellOut("rmdir " + platform::shell_quote(gone));
    hl::set_idle_hook(nullptr);
    EXPECT_NE(shown.find("Can't return to " + gone), std::string::npos) << shown;
    // The working directory belongs to the whole process, so later tests need a directory that
    // still exists.
    ASSERT_TRUE(platform::change_directory(home));
}

} // namespace
