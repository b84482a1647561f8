// The SIGINT handler: only async-signal-safe calls.
#include "platform/break_exit.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform {
namespace {

const char *volatile break_text = "";
volatile int break_code = 0;

extern "C" void on_break(int) {
    const char *t = break_text;
    std::size_t len = std::strlen(t);
    while (len > 0) {
        ssize_t n = ::write(STDOUT_FILENO, t, len);
        // A short write goes on with the remaining bytes; an error or a zero ends the loop, so the
        // exit is still reached when standard output is unusable.
        if (n <= 0)
            break;
        t += n;
        len -= static_cast<std::size_t>(n);
    }
    ::_exit(break_code);
}

} // namespace

void install_break_exit(const char *text, int exit_code) {
    // Text and code are stored before the handler is installed, so even the first SIGINT finds
    // them set.
    break_text = text;
    break_code = exit_code;
    struct sigaction sa {};
    sa.sa_handler = on_break;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace platform
