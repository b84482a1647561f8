// fork and exec with the exit code of the child; standard streams are inherited.
#include "platform/process.h"

#include "platform/environment.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// Waits for the child and turns its status into one number, as a shell does: exit 3 gives 3, death
// by signal 9 gives 128 + 9 = 137. -1 means that no status could be had.
int wait_child(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal handled in the meantime only interrupts the wait; the child still has to be
        // reaped.
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// The program's environment with the given variables put in (replacing any of that name).
std::vector<std::string> environment_with(const ShellCommand::Values &values) {
    std::vector<std::string> out;
    for (char **e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // The '=' is part of the comparison, so a value for PATH does not remove an entry such as
        // PATHEXT=...
        for (const auto &v : values)
            replaced = replaced || entry.compare(0, v.first.size() + 1, v.first + "=") == 0;
        if (!replaced)
            out.push_back(entry);
    }
    for (const auto &v : values)
        out.push_back(v.first + "=" + v.second);
    return out;
}

// Builds the null-terminated array the exec calls want. The pointers borrow from the strings,
// which must outlive the array and stay unchanged.
std::vector<char *> pointers(const std::vector<std::string> &strings) {
    std::vector<char *> out;
    for (const auto &s : strings)
        out.push_back(const_cast<char *>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// In a forked child: default handling of SIGPIPE and SIGXFSZ, then the program found on PATH,
// or exit code 127 when it cannot be started.
[[noreturn]] void exec_searched(const std::vector<std::string> &argv) {
    // An ignored signal stays ignored across exec, so the started program would otherwise inherit
    // the setting.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    std::vector<char *> a = pointers(argv);
    execvp(a[0], a.data());
    // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied from
    // the parent, whose pending output would otherwise appear twice.
    _exit(127);
}

// Runs argv to its end and returns wait_child's number; -1 also stands for a failed fork, and 127
// for a child that could not enter the directory or start the program. A negative input_fd leaves
// standard input inherited; an empty directory keeps the current one.
int spawn(const std::vector<std::string> &argv, bool search, int input_fd,
          const ShellCommand::Values &values = {}, const std::string &directory = "") {
    std::vector<char *> args = pointers(argv);
    // Made before fork: the child of a threaded program may only exec.
    const std::vector<std::string> env_strings = environment_with(values);
    std::vector<char *> env = pointers(env_strings);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (input_fd >= 0) {
            dup2(input_fd, 0);
            close(input_fd);
        }
        signal(SIGINT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(127);
        // With search the program is looked up on PATH; without it args[0] must be a path. Either
        // way the child gets env as its environment.
        if (search)
            execvpe(args[0], args.data(), env.data());
        else
            execve(args[0], args.data(), env.data());
        _exit(127);
    }
    if (input_fd >= 0)
        close(input_fd);
    return wait_child(pid);
}

} // namespace

// Returns only on failure, always with -1; on success the new program takes over this process.
// path is used as it is, without a PATH search, and also becomes argv[0].
int replace_process(const std::string &path, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // exec discards stdio buffers, so pending output has to be written first.
    std::fflush(nullptr);
    execv(path.c_str(), argv.data());
    return -1;
}

// The line goes to the interpreter as one argument after -c, which leaves splitting and expansion
// to it.
int run_command(const ShellCommand &command) {
    return spawn({command_interpreter(), "-c", command.line}, true, -1, command.values,
                 command.directory);
}

int run_program(const std::string &program, const std::vector<std::string> &args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, true, -1);
}

// The script is an argument of /bin/sh, so it needs no execute permission.
int run_batch(const std::string &script, const std::vector<std::string> &args) {
    std::vector<std::string> argv{"/bin/sh", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, false, -1);
}

// Feeds data to the program's standard input through a pipe, then waits for it; the result is
// wait_child's number, or -1 when the pipe or the fork fails.
int run_program_with_input(const std::string &program, const std::vector<std::string> &args,
                           const std::string &data) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // While the child held a write end itself, its reading would never come to an end of file.
        close(fds[1]);
        dup2(fds[0], 0);
        close(fds[0]);
        exec_searched(argv);
    }
    close(fds[0]);
    // With SIGPIPE ignored, a program that exits before reading everything makes write fail, which
    // ends the loop, instead of killing this process.
    auto old = signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fds[1], data.data() + done, data.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // This close is the child's end of input and must come before the wait, or a program that
    // reads to the end and this process would wait for each other.
    close(fds[1]);
    signal(SIGPIPE, old);
    return wait_child(pid);
}

namespace {

// Tested before a block is added, not after: 4095 bytes kept plus a block of 1024 can make 5119.
constexpr std::size_t captured_output_max = 4096;

// A child that does not end when asked is killed.
int end_child(pid_t pid) {
    // Up to 20 checks 50 ms apart give the child about a second to end by itself. The result is -1
    // however it ends.
    kill(pid, SIGTERM);
    for (int i = 0; i < 20; ++i) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return -1;
        usleep(50 * 1000);
    }
    kill(pid, SIGKILL);
    (void)wait_child(pid);
    return -1;
}

// The child's exit code once it has ended, else nothing.
std::optional<int> child_ended(pid_t pid) {
    // Does not wait. Nothing returned means that the caller should ask again; a waitpid error
    // gives -1 so that the polling loop ends. A code means the child is reaped, and its pid must
    // not be waited for again.
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR))
        return std::nullopt;
    if (r < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

// Runs the program with data as its input and collects standard output and error together. Each
// round of the loop reads, writes, checks for the exit and then asks give_up, so neither a full
// pipe nor a silent program stops the others. A failed pipe or fork returns run as it was
// constructed.
CapturedRun run_program_captured(const std::string &program, const std::vector<std::string> &args,
                                 std::string_view data, bool (*give_up)()) {
    CapturedRun run;
    int in[2], out[2];
    if (pipe(in) != 0)
        return run;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return run;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        return run;
    }
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        exec_searched(argv);
    }
    close(in[0]);
    close(out[1]);
    // Neither side may block: a spooler that hangs must still let the user give up.
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    auto old = signal(SIGPIPE, SIG_IGN);
    int to_child = in[1];
    int from_child = out[0];
    std::size_t done = 0;
    if (data.empty()) {
        // Nothing to send: the child sees the end of its input at once.
        close(to_child);
        to_child = -1;
    }
    for (;;) {
        // poll skips a negative descriptor, so a closed from_child may stay in the list, and the
        // count leaves out a closed to_child. The 100 ms limit keeps the exit check and give_up
        // coming round when nothing moves.
        pollfd fds[2] = {{from_child, POLLIN, 0}, {to_child, POLLOUT, 0}};
        (void)poll(fds, to_child >= 0 ? 2 : 1, 100);
        if (from_child >= 0) {
            char buf[1024];
            ssize_t n;
            // Output beyond the maximum is still read and thrown away, as a full pipe would block
            // the child.
            while ((n = read(from_child, buf, sizeof buf)) > 0)
                if (run.output.size() < captured_output_max)
                    run.output.append(buf, static_cast<std::size_t>(n));
            // 0 is the end of the output; a negative result usually means only that nothing is
            // there yet, and the pipe stays open.
            if (n == 0) {
                close(from_child);
                from_child = -1;
            }
        }
        if (to_child >= 0) {
            ssize_t n = write(to_child, data.data() + done, data.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            // A full pipe or an interruption is tried again next round. Another error, such as a
            // child that closed its input, ends the sending but not the run.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || done == data.size()) {
                close(to_child);
                to_child = -1;
            }
        }
        // Ended, whether or not something it started still holds its output open.
        if (auto code = child_ended(pid)) {
            run.code = *code;
            break;
        }
        // Asked after the exit check, so a child that has already ended is reported with its own
        // code. A null give_up means the run cannot be given up.
        if (give_up && give_up()) {
            run.given_up = true;
            run.code = end_child(pid);
            break;
        }
        if (from_child < 0)
            usleep(20 * 1000); // output closed early: wait for the exit itself
    }
    // Picks up what the child wrote between the last read and its exit. The descriptor does not
    // block, so a process that still holds the pipe open cannot stall this.
    if (from_child >= 0 && !run.given_up) {
        char buf[1024];
        ssize_t n;
        while ((n = read(from_child, buf, sizeof buf)) > 0 &&
               run.output.size() < captured_output_max)
            run.output.append(buf, static_cast<std::size_t>(n));
    }
    // Still open when the child ended or was given up before taking all of data.
    if (to_child >= 0)
        close(to_child);
    if (from_child >= 0)
        close(from_child);
    signal(SIGPIPE, old);
    return run;
}

// Makes the value one literal word for a POSIX shell. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s', and an empty value becomes '', which
// still counts as an argument.
std::string shell_quote(const std::string &value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += "'";
    return out;
}

} // namespace platform
