// The real program in a terminal starting other programs: with SWAP a program in the
// current folder is found there, a command interpreter that cannot start is named, and
// the print spooler's complaints come in a pop-up while a spooler that hangs is left with
// ESC.
#include "platform/files.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

namespace {

class SpawnInTerminal : public test_support::DemoTerminal {};

bool write_script(const std::string &path, const std::string &text) {
    return platform::write_whole_file(path, "#!/bin/sh\n" + text) && chmod(path.c_str(), 0755) == 0;
}

// The screen row holding text, or nothing.
std::string row_with(const std::string &screen, const std::string &text) {
    std::istringstream rows(screen);
    for (std::string row; std::getline(rows, row);)
        if (row.find(text) != std::string::npos)
            return row;
    return {};
}

TEST_F(SpawnInTerminal, programs_are_found_failures_named_and_a_hanging_spooler_left) {
    ASSERT_TRUE(write_script(demo + "/stamp.sh", "echo ran > stamped\n"));
    ASSERT_TRUE(add_config("SWAP\nFKEY 1 stamp.sh\n"));
    const std::string tools = scratch.file("bin");
    ASSERT_TRUE(platform::make_directory(tools));
    ASSERT_TRUE(write_script(tools + "/lp", "cat >/dev/null\necho 'lp: printer on fire' >&2\n"
                                            "exit 1\n"));
    ASSERT_TRUE(start_brevora("[R]ead messages", "env PATH=" + tools + ":$PATH ")) << t.screen();

    t.keys({"M-F1"});
    (void)test_support::eventually([&] { return platform::file_exists(demo + "/stamped"); });
    EXPECT_EQ(platform::read_whole_file(demo + "/stamped"), "ran\n") << t.screen();
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();

    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    t.keys({"+"});
    ASSERT_TRUE(t.wait_for("lp: printer on fire")) << t.screen();
    const std::string screen = t.screen();
    EXPECT_NE(row_with(screen, "lp: printer on fire").find("\u2551 lp: printer on fire \u2551"),
              std::string::npos)
        << screen;
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for_gone("lp: printer on fire")) << t.screen();
    ASSERT_TRUE(t.wait_for("Print spooler refused the job")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for_gone("Print spooler refused the job")) << t.screen();

    ASSERT_TRUE(write_script(tools + "/lp", "sleep 60\n"));
    t.keys({"+"});
    ASSERT_TRUE(t.wait_for("Printing")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Printing stopped")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for_gone("Printing stopped")) << t.screen();
    ASSERT_TRUE(t.wait_for("Print spooler refused the job")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for_gone("Print spooler refused the job")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    // A command interpreter that cannot start is named instead of a blank screen.
    ASSERT_TRUE(start_brevora("[R]ead messages", "env COMSPEC=/nonexistent/shell ")) << t.screen();
    t.keys({"j"});
    ASSERT_TRUE(t.wait_for("Can't run /nonexistent/shell")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for_gone("Can't run /nonexistent/shell")) << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();
}

} // namespace
