// Signal-safe terminal restore: saved termios and a prepared byte string, written with
// write(2) and tcsetattr(3), both async-signal-safe.
#include "terminal/terminal_restore.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace platform::terminal_restore {
namespace {

constexpr std::size_t undo_capacity = 512;

// The signal handlers read this at any moment, so the undo bytes sit in a fixed array that needs
// no allocation, and armed has the one integer type a handler may share with the code it
// interrupts.
struct Saved {
    volatile sig_atomic_t armed = 0;
    int fd = -1;
    struct termios modes {};
    char undo[undo_capacity] = {};
    std::size_t undo_length = 0;
};

Saved saved;

// SIGPIPE is left alone: code that writes to pipes decides about it.
constexpr int fatal_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL,  SIGABRT};

void on_fatal(int sig) {
    restore_now();
    // The default action comes back first, so the raised signal ends the process and its parent
    // sees death by that signal. The signal is blocked while its handler runs and takes effect on
    // return.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void on_interrupt(int) {
    restore_now();
    // Unlike exit, this runs no atexit functions or static destructors, which must not run inside
    // a handler.
    _exit(0);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

} // namespace

bool save_modes(int fd) {
    saved.fd = fd;
    return tcgetattr(fd, &saved.modes) == 0;
}

void arm(const std::string &undo_bytes) {
    if (saved.fd < 0)
        return;
    // Anything past 512 bytes is cut off.
    saved.undo_length = std::min(undo_bytes.size(), undo_capacity);
    std::memcpy(saved.undo, undo_bytes.data(), saved.undo_length);
    // Set only after the bytes and their length are in place: a handler that runs earlier finds 0
    // and writes nothing.
    saved.armed = 1;
    for (int sig : fatal_signals)
        install(sig, on_fatal);
    install(SIGINT, on_interrupt);
}

void restore_now() {
    if (!saved.armed)
        return;
    // Cleared before the writing, so a second signal or a later call at exit doesn't restore
    // twice.
    saved.armed = 0;
    ssize_t written = write(saved.fd, saved.undo, saved.undo_length);
    // A failed write is passed over: the modes are still to be set back.
    static_cast<void>(written);
    tcsetattr(saved.fd, TCSANOW, &saved.modes);
}

void disarm() {
    saved.armed = 0;
}

void ignore_interrupts(bool ignore) {
    install(SIGINT, ignore ? SIG_IGN : on_interrupt);
}

} // namespace platform::terminal_restore
