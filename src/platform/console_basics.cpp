// Console size, one key and Ctrl-Break on the raw file descriptors.
#include "platform/console_basics.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

const char *volatile break_text = "";
volatile int break_code = 0;

// Runs inside the signal, so it keeps to write and _exit, which are allowed there, and uses no
// streams. A short write goes on with the rest; a failed one is given up and the process still
// ends.
extern "C" void on_break(int) {
    const char *t = break_text;
    std::size_t len = std::strlen(t);
    while (len > 0) {
        ssize_t n = ::write(STDOUT_FILENO, t, len);
        if (n <= 0)
            break;
        t += n;
        len -= static_cast<std::size_t>(n);
    }
    ::_exit(break_code);
}

} // namespace

std::optional<ConsoleSize> console_size() {
    for (int fd : {STDOUT_FILENO, STDIN_FILENO, STDERR_FILENO}) {
        struct winsize ws {};
        // A size of zero means the terminal does not know it, so the next descriptor is tried.
        if (::isatty(fd) && ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
            return ConsoleSize{ws.ws_col, ws.ws_row};
    }
    return std::nullopt;
}

bool stdin_is_terminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

void console_wait_key() {
    if (!stdin_is_terminal())
        return;
    char c = 0;
    // Only an interrupted read is repeated; end of input or another error ends the wait.
    while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
}

void install_break_exit(const char *text, int exit_code) {
    // Both values are stored before the handler is installed, so a SIGINT right afterwards finds
    // them set.
    break_text = text;
    break_code = exit_code;
    struct sigaction sa {};
    sa.sa_handler = on_break;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace platform
