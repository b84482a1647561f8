// The real programs on a real terminal: one tmux session on a server of its own, so a test
// touches no user session, reads the screen back as text and types at it.
#pragma once

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class TmuxSession {
  public:
    // The server's socket lies in a folder of the session's own, since tmux leaves the
    // socket file behind when the server ends.
    explicit TmuxSession(std::string name = "test")
        : name_(std::move(name)), scratch_("tmux"), socket_(scratch_.file("socket")) {}
    ~TmuxSession() {
        (void)run({"kill-server"});
    }
    TmuxSession(const TmuxSession &) = delete;
    TmuxSession &operator=(const TmuxSession &) = delete;

    [[nodiscard]] static bool available() {
        return platform::find_on_path("tmux").has_value();
    }
    // Starts a shell command line in a window of the given size, in folder dir (empty: here).
    [[nodiscard]] bool start(const std::string &command, int width = 80, int height = 25,
                             const std::string &dir = "") const {
        std::vector<std::string> args{
            "new-session",         "-d", "-s", name_, "-x", std::to_string(width), "-y",
            std::to_string(height)};
        if (!dir.empty())
            args.insert(args.end(), {"-c", dir});
        args.push_back(command);
        return run(args) == 0;
    }
    // tmux ARGS on this session's server; the exit code. Its complaints ("no server
    // running" once the program has ended) are not the test's output.
    int run(const std::vector<std::string> &args) const {
        std::string line = "tmux -S " + platform::shell_quote(socket_) + " -f /dev/null";
        for (const std::string &arg : args)
            line += " " + platform::shell_quote(arg);
        return platform::run_command(line + " >/dev/null 2>&1");
    }
    void keys(std::vector<std::string> keys) const {
        keys.insert(keys.begin(), {"send-keys", "-t", name_});
        (void)run(keys);
    }
    [[nodiscard]] std::string screen() const {
        const std::string file = scratch_.file("pane.txt");
        if (run({"capture-pane", "-t", name_, "-b", "shot"}) != 0 ||
            run({"save-buffer", "-b", "shot", file}) != 0)
            return {};
        return platform::read_whole_file(file).value_or("");
    }
    // Polls up to five seconds, since the program starts and draws at its own pace.
    [[nodiscard]] bool wait_for(const std::string &text) const {
        for (int i = 0; i < 100; ++i) {
            if (screen().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Until the text has left the screen, as a closed window's title does.
    [[nodiscard]] bool wait_for_gone(const std::string &text) const {
        for (int i = 0; i < 100; ++i) {
            if (screen().find(text) == std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    [[nodiscard]] bool wait_until_gone() const {
        for (int i = 0; i < 100; ++i) {
            if (run({"has-session", "-t", name_}) != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    std::string name_;
    TempDir scratch_;
    std::string socket_;
};

} // namespace test_support
