// Starts the real brevutil keys inside tmux panes, reads the screen back with
// capture-pane and types at it: the frame, the clock, key codes, a resize, and leaving.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// A tmux server of its own, so the test touches no user session.
class Tmux {
  public:
    Tmux() : socket_("brevora-smoke-" + std::to_string(getpid()) + "-" + std::to_string(++made)) {}
    ~Tmux() {
        run("kill-server");
    }
    int run(const std::string &args) const {
        std::string cmd = "tmux -L " + socket_ + " -f /dev/null " + args + " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }
    std::string capture() const {
        std::string cmd = "tmux -L " + socket_ + " capture-pane -p -t smoke 2>/dev/null";
        std::string out;
        if (FILE *p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }
    // Waits up to five seconds for the screen to contain text.
    bool wait_for(const std::string &text) const {
        for (int i = 0; i < 100; ++i) {
            if (capture().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool wait_until_gone() const {
        for (int i = 0; i < 100; ++i) {
            if (run("has-session -t smoke") != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    static inline int made = 0;
    std::string socket_;
};

bool have_tmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

std::string last_line(const std::string &screen) {
    std::string s = screen;
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    auto nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

void smoke(int width, int height) {
    Tmux tmux;
    std::string bin = BREVORA_BIN_DIR "/brevutil";
    ASSERT_EQ(tmux.run("new-session -d -s smoke -x " + std::to_string(width) + " -y " +
                       std::to_string(height) + " 'env LANG=C.UTF-8 TERM=xterm-256color " + bin +
                       " keys'"),
              0);
    ASSERT_TRUE(tmux.wait_for("brevutil keys")) << tmux.capture();
    std::string screen = tmux.capture();
    for (const char *frame : {"■", "═", "║", "↑", "↓", "╝"})
        EXPECT_NE(screen.find(frame), std::string::npos) << frame << "\n" << screen;
    EXPECT_TRUE(std::regex_search(last_line(screen), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << screen;

    tmux.run("send-keys -t smoke F1");
    EXPECT_TRUE(tmux.wait_for("key   187  F1")) << tmux.capture();
    tmux.run("send-keys -t smoke M-x C-Left PageDown");
    EXPECT_TRUE(tmux.wait_for("key   209  Page Down")) << tmux.capture();
    screen = tmux.capture();
    EXPECT_NE(screen.find("key   173  Alt-X"), std::string::npos) << screen;
    EXPECT_NE(screen.find("key   243  Ctrl-Left"), std::string::npos) << screen;

    // Raw input: flow control and job control keys arrive as keys; Backspace is 8.
    tmux.run("send-keys -t smoke F12");
    EXPECT_TRUE(tmux.wait_for("Scroll Lock on")) << tmux.capture();
    tmux.run("send-keys -t smoke C-s C-q C-z BSpace");
    EXPECT_TRUE(tmux.wait_for("key     8  Backspace")) << tmux.capture();
    screen = tmux.capture();
    for (const char *line : {"key    19  Ctrl-S", "key    17  Ctrl-Q", "key    26  Ctrl-Z"})
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;

    // A smaller terminal shows what fits and the program goes on.
    tmux.run("resize-window -t smoke -x 40 -y 12");
    tmux.run("send-keys -t smoke q");
    tmux.run("resize-window -t smoke -x " + std::to_string(width) + " -y " +
             std::to_string(height));
    EXPECT_TRUE(tmux.wait_for("key   113  'q'")) << tmux.capture();

    // An SGR mouse report as xterm sends it: left button at column 10, row 5.
    tmux.run("send-keys -t smoke -H 1b 5b 3c 30 3b 31 30 3b 35 4d");
    EXPECT_TRUE(tmux.wait_for("mouse left    column   9  row   4")) << tmux.capture();

    tmux.run("send-keys -t smoke Escape Escape");
    EXPECT_TRUE(tmux.wait_until_gone()) << tmux.capture();
}

std::string temp_dir() {
    char tmpl[] = "/tmp/brevora-smoke-XXXXXX";
    const char *d = mkdtemp(tmpl);
    return d ? std::string(d) : std::string(".");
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
    Tmux tmux;
    std::string dir = temp_dir();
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
    EXPECT_EQ(
        tmux.run("new-session -d -s smoke -x 80 -y 25 'env TERM=xterm-256color sh " + script + "'"),
        0);
    EXPECT_TRUE(tmux.wait_for("brevutil keys")) << tmux.capture();
    std::string pid = read_file(dir + "/pid");
    while (!pid.empty() && pid.back() == '\n')
        pid.pop_back();
    if (how == "ctrl-c")
        tmux.run("send-keys -t smoke C-c");
    else
        EXPECT_EQ(std::system(("kill -" + how + " " + pid).c_str()), 0);
    for (int i = 0; i < 100 && read_file(dir + "/out").find("speed") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return read_file(dir + "/out");
}

TEST(TmuxSmoke, the_terminal_is_restored_however_the_program_ends) {
    if (!have_tmux())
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
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    smoke(80, 25);
}

TEST(TmuxSmoke, keys_screen_in_132_by_43) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    smoke(132, 43);
}

} // namespace
