// The built program on a real terminal (inside tmux): the configuration failure is a
// framed pop-up that waits for a key.
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using platform::shell_quote;

std::string temp_dir() {
    char tmpl[] = "/tmp/brevora-tty-XXXXXX";
    const char *d = mkdtemp(tmpl);
    return d ? std::string(d) + "/" : std::string("./");
}

struct Tmux {
    std::string socket = "brevora-test-" + std::to_string(platform::process_id());
    std::string dir = temp_dir();

    ~Tmux() {
        (void)platform::run_command(tmux("kill-server") + " 2>/dev/null");
        std::filesystem::remove_all(dir);
    }
    std::string tmux(const std::string &args) const {
        return "tmux -L " + shell_quote(socket) + " " + args;
    }
    std::string screen() const {
        std::string file = dir + "pane";
        (void)platform::run_command(tmux("capture-pane -p -t brevora") + " >" + shell_quote(file));
        return platform::read_whole_file(file).value_or("");
    }
    // Polls, since the program starts and draws at its own pace.
    bool wait_for(const std::string &file, const std::string &text, bool on_screen) const {
        for (int i = 0; i < 100; ++i) {
            std::string got =
                on_screen ? screen() : platform::read_whole_file(dir + file).value_or("");
            if (got.find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST(BrevoraTerminal, the_missing_configuration_pop_up_waits_for_a_key) {
    if (platform::run_command("tmux -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_TRUE(platform::make_directory(t.dir + "home"));
    std::string bin = std::string(BREVORA_BIN_DIR) + "/brevora";
    std::string inner = "cd " + shell_quote(t.dir) + " && HOME=" + shell_quote(t.dir + "home") +
                        " TERM=xterm " + shell_quote(bin) + "; echo exit=$? >rc; sleep 30";
    ASSERT_EQ(platform::run_command(
                  t.tmux("new-session -d -s brevora -x 80 -y 25 " + shell_quote(inner))),
              0);
    ASSERT_TRUE(t.wait_for("", "Can't open ctl file", true)) << t.screen();
    EXPECT_NE(t.screen().find("ERROR!"), std::string::npos) << t.screen();
    EXPECT_EQ(platform::read_whole_file(t.dir + "rc"), std::nullopt) << "ended before a key";
    ASSERT_EQ(platform::run_command(t.tmux("send-keys -t brevora x")), 0);
    ASSERT_TRUE(t.wait_for("rc", "exit=3", false));
}

} // namespace
