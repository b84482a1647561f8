// Running a mail pass in a child process: as another user (permissions do not bind the
// superuser), under a file-size limit standing in for a full disk, or to be killed.
#pragma once

#include "mail/dupe_record.h"
#include "mail/import.h"
#include "mail_fixture.h"
#include "msgbase/batch_append.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mailtest {

struct ChildResult {
    int status = -1;  // the exit code, -1 when it did not exit
    std::string said; // what it wrote to the console
};

struct ChildOptions {
    bool as_nobody = false;
    rlim_t file_size_limit = 0; // 0 = none
};

struct StartedChild {
    pid_t pid = -1;
    int read_fd = -1; // what the child says arrives here
};

// Forks a child that runs the pass and says what it wrote. Children are started from the
// test's own thread: a fork from a second thread can deadlock in the sanitizers' allocator.
inline StartedChild start_child(const std::function<int()> &pass, ChildOptions options = {}) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        // Another child's pipe must not stay open here, or its reader never sees the end.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != fds[1])
                close(fd);
        if (options.as_nobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        if (options.file_size_limit != 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit small{options.file_size_limit, options.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &small);
        }
        console_log().clear();
        int problems = pass();
        const std::string &log = console_log();
        for (std::size_t at = 0; at < log.size();) {
            ssize_t n = write(fds[1], log.data() + at, log.size() - at);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        _exit(problems == 0 ? 0 : 1);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

inline ChildResult finish_child(StartedChild child) {
    ChildResult r;
    if (child.pid < 0)
        return r;
    char buf[4096];
    for (ssize_t n; (n = read(child.read_fd, buf, sizeof buf)) > 0;)
        r.said.append(buf, static_cast<std::size_t>(n));
    close(child.read_fd);
    int status = 0;
    waitpid(child.pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline ChildResult run_child(const std::function<int()> &pass, ChildOptions options = {}) {
    return finish_child(start_child(pass, options));
}

inline int kill_at_write = 0;

inline void die_at_chosen_write() {
    if (--kill_at_write == 0)
        kill(getpid(), SIGKILL);
}

// An import in a child, killed at its write number `write` (area files and duplicate
// record alike) or, when that is 0, after `after`. Whether it was killed.
inline bool killed_import(MailSystem &sys, int write, std::chrono::microseconds after = {}) {
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (pid == 0) {
        kill_at_write = write;
        if (write != 0) {
            msgbase::batch_after_write = die_at_chosen_write;
            mail::dupe_after_write = die_at_chosen_write;
        }
        (void)mail::import_mail(sys.settings);
        _exit(0);
    }
    if (write == 0) {
        std::this_thread::sleep_for(after);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

// Opens the whole mail system to every user, so a child running as nobody can use it.
inline void open_to_everyone(const MailSystem &sys) {
    for (const std::string &d :
         {sys.root, sys.settings.inbound, sys.settings.outbound, sys.settings.message_path})
        chmod(d.c_str(), 0777);
    for (const std::string &d :
         {sys.settings.inbound, sys.settings.outbound, sys.settings.message_path})
        for (const auto &e : platform::dir_search(d + "*"))
            chmod((d + e.name).c_str(), 0666);
}

} // namespace mailtest
