// The built program on a real terminal (inside tmux): the configuration failure is a
// framed pop-up that waits for a key.
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using platform::shell_quote;

// Polls until the text turns up. A file that does not exist yet counts as empty, so the wait
// covers both the time before the shell creates it and the moment between creating and filling it.
bool file_gets(const std::string &file, const std::string &text) {
    return test_support::eventually([&] {
        return platform::read_whole_file(file).value_or("").find(text) != std::string::npos;
    });
}

TEST(BrevoraTerminal, the_missing_configuration_pop_up_waits_for_a_key) {
    if (!test_support::TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    test_support::TempDir dir("tty");
    test_support::TmuxSession t("brevora");
    ASSERT_TRUE(platform::make_directory(dir.file("home")));
    std::string bin = std::string(BREVORA_BIN_DIR) + "/brevora";
    // HOME is a new empty folder, so no settings are picked up from the home of the account
    // running the test. The shell writes rc in the test folder only after the program has ended,
    // and the sleep then keeps the session open for a while.
    std::string inner = "cd " + shell_quote(dir.path()) +
                        " && HOME=" + shell_quote(dir.file("home")) + " TERM=xterm " +
                        shell_quote(bin) + "; echo exit=$? >rc; sleep 30";
    ASSERT_TRUE(t.start(inner));
    ASSERT_TRUE(t.wait_for("Can't open ctl file")) << t.screen();
    EXPECT_NE(t.screen().find("ERROR!"), std::string::npos) << t.screen();
    EXPECT_EQ(platform::read_whole_file(dir.file("rc")), std::nullopt) << "ended before a key";
    (void)t.wait_idle(); // the pop-up reads keys
    ASSERT_EQ(t.run({"send-keys", "-t", "brevora", "x"}), 0);
    ASSERT_TRUE(file_gets(dir.file("rc"), "exit=3"));
}

} // namespace
