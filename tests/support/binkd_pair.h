// Two binkd mailers on loopback for end-to-end mail tests: finding the program, free
// ports, starting and stopping the daemons, and their configuration files.
#pragma once

#include "platform/environment.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

inline std::string find_binkd() {
    if (auto p = platform::find_on_path("binkd"))
        return *p;
    for (const char *dir : {"/usr/sbin/", "/usr/local/sbin/", "/sbin/"}) {
        std::string p = std::string(dir) + "binkd";
        if (access(p.c_str(), X_OK) == 0)
            return p;
    }
    return {};
}

inline int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    close(fd);
    return ntohs(a.sin_port);
}

inline bool port_answers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

// Starts a program with its console output dropped (binkd logs to its log file).
inline pid_t start_quietly(const std::vector<std::string> &argv) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// The exit code, or -1 when the process still runs after the limit.
inline int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (std::chrono::steady_clock::now() > until)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline void stop_process(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (wait_for_exit(pid, std::chrono::seconds(5)) < 0) {
        kill(pid, SIGKILL);
        (void)wait_for_exit(pid, std::chrono::seconds(5));
    }
}

// Stops what it started, also when an assertion leaves the test early.
struct Processes {
    std::vector<pid_t> pids;
    ~Processes() {
        for (auto it = pids.rbegin(); it != pids.rend(); ++it)
            stop_process(*it);
    }
};

// Waits up to five seconds for a daemon to listen on port.
inline bool wait_until_listening(int port) {
    for (int i = 0; i < 250 && !port_answers(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return port_answers(port);
}

// Runs a poll (binkd -p) to its end: its exit code, or -1 when it still runs after a
// minute, and is then left in procs to be stopped.
inline int run_poll(Processes &procs, const std::vector<std::string> &argv) {
    const pid_t poll = start_quietly(argv);
    procs.pids.push_back(poll);
    const int rc = wait_for_exit(poll, std::chrono::seconds(60));
    if (rc >= 0)
        procs.pids.pop_back();
    return rc;
}

// A binkd configuration for one node in dir (ending in "/"): its outbound for the home
// zone, inbound "in" and "tmp", listening on port, and the nodes it knows.
inline std::string binkd_config(const std::string &dir, const std::string &outbound, int home_zone,
                                int port, const std::string &addresses,
                                const std::vector<std::string> &node_lines) {
    std::string c = "log " + dir + "binkd.log\nloglevel 4\nconlog 0\n";
    c += "domain fidonet " + outbound + " " + std::to_string(home_zone) + "\n";
    c += "address " + addresses + "\n";
    c += "sysname \"test\"\nlocation \"loopback\"\nsysop \"test\"\nnodeinfo 115200,TCP,BINKP\n";
    c += "iport " + std::to_string(port) + "\nbindaddr 127.0.0.1\n";
    c += "pid-file " + dir + "binkd.pid\n";
    // One call at a time: parallel calls to a node's two addresses lock each other out, and
    // the first session carries the mail of both.
    c += "maxclients 1\n";
    c += "inbound " + dir + "in\ntemp-inbound " + dir + "tmp\n";
    for (const auto &n : node_lines)
        c += n + "\n";
    return c;
}

} // namespace test_support
