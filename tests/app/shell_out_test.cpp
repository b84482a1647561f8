// Running a child with the terminal handed over and everything put back afterwards.
#include "app/shell_out.h"

#include "platform/files.h"
#include "platform/memory.h"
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

std::string temp_dir() {
    return test_support::scratch_dir("shell");
}

class ShellOutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::close_pending_popup();
        ui::screen_open(hl::start(80, 25));
    }
};

TEST_F(ShellOutTest, spawn_gives_the_exit_code) {
    struct Case {
        const char *command;
        int want;
    };
    for (auto c : {Case{"", 1}, Case{"true", 0}, Case{"exit 7", 7}, Case{"exit 300", 44}})
        EXPECT_EQ(app::SpawnCommand(c.command), c.want) << c.command;
}

TEST_F(ShellOutTest, puts_back_screen_cursor_and_directory) {
    ui::screen().text_attribute = 0x1E;
    static_cast<void>(ui::put_string_at(3, 4, "before the child"));
    ui::PopupWindow *w = ui::create_window(10, 10, 5, 20);
    ui::show_window(w);
    ui::set_cursor(7, 8);
    ui::screen_refresh();
    std::string before = hl::row_text(3) + hl::row_text(10);
    std::string directory = platform::current_directory();
    long sent = hl::cells_sent();

    app::ShellOut("exit 0");

    EXPECT_FALSE(hl::suspended());
    EXPECT_EQ(hl::row_text(3) + hl::row_text(10), before);
    EXPECT_EQ(hl::attr_at(2, 3), 0x1E);
    EXPECT_EQ(hl::cursor_column(), 7);
    EXPECT_EQ(hl::cursor_row(), 8);
    EXPECT_EQ(platform::current_directory(), directory);
    // The child may have drawn anything: every cell is sent again.
    EXPECT_EQ(hl::cells_sent() - sent, 80 * 25);
    ui::close_window(w);
}

TEST_F(ShellOutTest, runs_nothing_when_the_screen_cannot_be_saved) {
    std::string dir = temp_dir();
    std::string marker = dir + "ran";
    platform::set_allocation_limit(1000); // the pop-up fits, the screen copy not
    app::ShellOut("touch '" + marker + "'");
    platform::set_allocation_limit(0);
    EXPECT_FALSE(platform::file_exists(marker));
    ASSERT_NE(ui::pending_popup(), nullptr);
    std::string text;
    for (int c = 51; c < 70; ++c)
        text += static_cast<char>(ui::screen_cell(c, 23).ch);
    EXPECT_EQ(text, " Not enough memory ");
    std::filesystem::remove_all(dir);
}

TEST_F(ShellOutTest, batch_arguments_stay_separate) {
    std::string dir = temp_dir();
    std::string script = dir + "ROUTE.BAT";
    ASSERT_TRUE(platform::write_whole_file(script, "printf '%s|%s' \"$1\" \"$2\" > \"$3\"\n"));
    std::string out = dir + "out";
    EXPECT_EQ(app::shell_out_batch(script, {"a b; rm -rf x", "$(echo hi)", out}), 0);
    EXPECT_EQ(platform::read_whole_file(out).value_or(""), "a b; rm -rf x|$(echo hi)");
    std::filesystem::remove_all(dir);
}

} // namespace
