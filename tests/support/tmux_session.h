// The real programs on a real terminal: one tmux session on a server of its own, so a test
// touches no user session, reads the screen back as text and types at it.
#pragma once

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

// Polls until the condition holds, up to a deadline generous enough for a loaded machine.
template <class Condition> bool eventually(Condition holds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        if (holds())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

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
        pane_pid_.reset();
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
    // Sends keys once the program is idle, so that no key reaches a screen that is not
    // open yet or is dropped by one that discards what was typed while it drew.
    void keys(std::vector<std::string> keys) const {
        (void)wait_idle();
        // A lone Escape is only taken once no sequence followed it for a moment: what comes
        // right after it would make an Alt key.
        escape_sent_ = !keys.empty() && (keys.back() == "Escape" || keys.back() == "1b");
        keys.insert(keys.begin(), {"send-keys", "-t", name_});
        (void)run(keys);
    }
    [[nodiscard]] std::string screen() const {
        const std::string file = scratch_.file("pane.txt");
        if (run({"capture-pane", "-t", name_, "-b", "shot", ";", "save-buffer", "-b", "shot",
                 file}) != 0)
            return {};
        return platform::read_whole_file(file).value_or("");
    }
    // Polls until the text shows: the program starts and draws at its own pace, slowly on
    // a loaded machine.
    [[nodiscard]] bool wait_for(const std::string &text) const {
        return poll([&] { return screen().find(text) != std::string::npos; });
    }
    // Until the text has left the screen, as a closed window's title does.
    [[nodiscard]] bool wait_for_gone(const std::string &text) const {
        return poll([&] { return screen().find(text) == std::string::npos; });
    }
    [[nodiscard]] bool wait_until_gone() const {
        return poll([&] { return run({"has-session", "-t", name_}) != 0; });
    }
    // Until the programs in the foreground of the pane wait for input and the screen has
    // not changed for a while (longer than an Escape waits for the rest of its sequence);
    // false when that never came or the session is gone.
    [[nodiscard]] bool wait_idle() const {
        using namespace std::chrono;
        if (!pane_pid_)
            pane_pid_ = pane_pid();
        if (!pane_pid_)
            return false;
        const auto end = steady_clock::now() + seconds(20);
        const auto still = milliseconds(escape_sent_ ? 200 : 60);
        std::string shown = screen();
        auto shown_at = steady_clock::now();
        bool was_asleep = foreground_asleep(*pane_pid_);
        while (steady_clock::now() < end) {
            std::this_thread::sleep_for(milliseconds(20));
            std::string now_shown = screen();
            const bool asleep = foreground_asleep(*pane_pid_);
            if (asleep && was_asleep && now_shown == shown &&
                steady_clock::now() - shown_at >= still)
                return true;
            if (!asleep || now_shown != shown) {
                shown = std::move(now_shown);
                shown_at = steady_clock::now();
            }
            was_asleep = asleep;
        }
        return false;
    }

  private:
    template <class Condition> static bool poll(Condition holds) {
        return eventually(holds);
    }
    [[nodiscard]] std::optional<long> pane_pid() const {
        const std::string file = scratch_.file("pid.txt");
        std::string line = "tmux -S " + platform::shell_quote(socket_) +
                           " -f /dev/null display-message -p -t " + platform::shell_quote(name_) +
                           " '#{pane_pid}' >" + platform::shell_quote(file) + " 2>/dev/null";
        if (platform::run_command(line) != 0)
            return std::nullopt;
        const std::string text = platform::read_whole_file(file).value_or("");
        long pid = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), pid).ec != std::errc{} ||
            pid <= 0)
            return std::nullopt;
        return pid;
    }
    // The fields of /proc/.../stat after the command's name: state first.
    [[nodiscard]] static std::vector<std::string> stat_fields(const std::string &file) {
        const std::string text = platform::read_whole_file(file).value_or("");
        std::vector<std::string> fields;
        const std::size_t name_end = text.rfind(')');
        if (name_end == std::string::npos)
            return fields;
        std::istringstream in(text.substr(name_end + 1));
        for (std::string f; in >> f;)
            fields.push_back(f);
        return fields;
    }
    // Whether no thread of the pane terminal's foreground group runs or waits on a disk:
    // the pane's process and its descendants, as the pane may run a shell line.
    [[nodiscard]] static bool foreground_asleep(long pane) {
        const std::vector<std::string> own = stat_fields("/proc/" + std::to_string(pane) + "/stat");
        if (own.size() < 6)
            return true; // the pane's process has ended
        const std::string &foreground = own[5];
        std::vector<std::string> pids{std::to_string(pane)};
        for (std::size_t i = 0; i < pids.size() && i < 64; ++i) {
            const std::string proc = "/proc/" + pids[i];
            const std::vector<std::string> f = stat_fields(proc + "/stat");
            if (f.size() >= 3 && f[2] == foreground) {
                std::error_code ec;
                for (const auto &task : std::filesystem::directory_iterator(proc + "/task", ec)) {
                    const std::vector<std::string> t = stat_fields(task.path().string() + "/stat");
                    if (!t.empty() && (t[0] == "R" || t[0] == "D"))
                        return false;
                }
            }
            std::istringstream children(
                platform::read_whole_file(proc + "/task/" + pids[i] + "/children").value_or(""));
            for (std::string child; children >> child;)
                pids.push_back(child);
        }
        return true;
    }

    std::string name_;
    mutable std::optional<long> pane_pid_; // of the session started last
    mutable bool escape_sent_ = false;
    TempDir scratch_;
    std::string socket_;
};

} // namespace test_support
