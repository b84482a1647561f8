// Starts the real brevutil keys inside tmux panes, reads the screen back with
// capture-pane and types at it: the frame, the clock, key codes, a resize, and leaving.
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using test_support::TmuxSession;

std::string last_line(const std::string &screen) {
    std::string s = screen;
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    auto nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

void smoke(int width, int height) {
    TmuxSession tmux("smoke");
    std::string bin = BREVORA_BIN_DIR "/brevutil";
    ASSERT_TRUE(tmux.start("env LANG=C.UTF-8 TERM=xterm-256color " + bin + " keys", width, height));
    ASSERT_TRUE(tmux.wait_for("brevutil keys")) << tmux.screen();
    std::string screen = tmux.screen();
    for (const char *frame : {"■", "═", "║", "↑", "↓", "╝"})
        EXPECT_NE(screen.find(frame), std::string::npos) << frame << "\n" << screen;
    EXPECT_TRUE(std::regex_search(last_line(screen), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << screen;

    tmux.keys({"F1"});
    EXPECT_TRUE(tmux.wait_for("key   187  F1")) << tmux.screen();
    tmux.keys({"M-x", "C-Left", "PageDown"});
    EXPECT_TRUE(tmux.wait_for("key   209  Page Down")) << tmux.screen();
    screen = tmux.screen();
    EXPECT_NE(screen.find("key   173  Alt-X"), std::string::npos) << screen;
    EXPECT_NE(screen.find("key   243  Ctrl-Left"), std::string::npos) << screen;

    // Raw input: flow control and job control keys arrive as keys; Backspace is 8.
    tmux.keys({"F12"});
    EXPECT_TRUE(tmux.wait_for("Scroll Lock on")) << tmux.screen();
    tmux.keys({"C-s", "C-q", "C-z", "BSpace"});
    EXPECT_TRUE(tmux.wait_for("key     8  Backspace")) << tmux.screen();
    screen = tmux.screen();
    for (const char *line : {"key    19  Ctrl-S", "key    17  Ctrl-Q", "key    26  Ctrl-Z"})
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;

    // A smaller terminal shows what fits and the program goes on.
    (void)tmux.run({"resize-window", "-t", "smoke", "-x", "40", "-y", "12"});
    tmux.keys({"q"});
    (void)tmux.run({"resize-window", "-t", "smoke", "-x", std::to_string(width), "-y",
                    std::to_string(height)});
    EXPECT_TRUE(tmux.wait_for("key   113  'q'")) << tmux.screen();

    // An SGR mouse report as xterm sends it: left button at column 10, row 5.
    tmux.keys({"-H", "1b", "5b", "3c", "30", "3b", "31", "30", "3b", "35", "4d"});
    EXPECT_TRUE(tmux.wait_for("mouse left    column   9  row   4")) << tmux.screen();

    tmux.keys({"Escape", "Escape"});
    EXPECT_TRUE(tmux.wait_until_gone()) << tmux.screen();
}

std::string read_file(const std::string &path) {
    std::string out;
    if (FILE *f = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Ends brevutil keys the given way and reads the exit status and the terminal modes that
// the shell finds afterwards.
std::string modes_after(const std::string &how) {
    TmuxSession tmux("smoke");
    test_support::TempDir scratch("smoke");
    std::string dir = scratch.path();
    std::string bin = BREVORA_BIN_DIR "/brevutil";
    // The inner shell writes its pid and becomes brevutil; the outer one reports after it.
    std::string script = dir + "/run.sh";
    if (FILE *f = std::fopen(script.c_str(), "w")) {
        std::fprintf(f,
                     "sh -c 'echo $$ > %s/pid; exec env LANG=C.UTF-8 %s keys'\n"
                     "echo status=$? > %s/out\nstty -a >> %s/out\nsleep 5\n",
                     dir.c_str(), bin.c_str(), dir.c_str(), dir.c_str());
        std::fclose(f);
    }
    EXPECT_TRUE(tmux.start("env TERM=xterm-256color sh " + script));
    EXPECT_TRUE(tmux.wait_for("brevutil keys")) << tmux.screen();
    std::string pid = read_file(dir + "/pid");
    while (!pid.empty() && pid.back() == '\n')
        pid.pop_back();
    if (how == "ctrl-c")
        tmux.keys({"C-c"});
    else
        EXPECT_EQ(std::system(("kill -" + how + " " + pid).c_str()), 0);
    (void)test_support::eventually(
        [&] { return read_file(dir + "/out").find("speed") != std::string::npos; });
    return read_file(dir + "/out");
}

TEST(TmuxSmoke, the_terminal_is_restored_however_the_program_ends) {
    if (!TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char *how, *status;
    };
    for (auto c : {Case{"ctrl-c", "status=0"}, Case{"INT", "status=0"}, Case{"TERM", "status=143"},
                   Case{"HUP", "status=129"}}) {
        std::string out = modes_after(c.how);
        EXPECT_NE(out.find(c.status), std::string::npos) << c.how << "\n" << out;
        // Cooked mode again: line editing, echo, signals, flow control.
        for (const char *mode : {"icanon", "echo", "isig", "ixon", "icrnl"})
            EXPECT_TRUE(
                std::regex_search(out, std::regex(std::string("(^|\\s)") + mode + "(\\s|$)")))
                << c.how << " " << mode << "\n"
                << out;
    }
}

TEST(TmuxSmoke, keys_screen_in_80_by_25) {
    if (!TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    smoke(80, 25);
}

TEST(TmuxSmoke, keys_screen_in_132_by_43) {
    if (!TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    smoke(132, 43);
}

} // namespace
