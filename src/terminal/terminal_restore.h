// Giving the terminal back on every way out: at exit, and from signal handlers, where
// only async-signal-safe calls are allowed, so the bytes to write are prepared ahead.
#pragma once

#include <string>

namespace platform::terminal_restore {

// Remembers the terminal modes of fd as they are before the backend changes them.
[[nodiscard]] bool save_modes(int fd);
// Remembers the bytes that undo what the backend set up and installs the handlers: fatal
// signals restore and re-raise, SIGINT restores and ends with exit code 0 (Ctrl-Break).
void arm(const std::string &undo_bytes);
// Restores now (async-signal-safe); nothing once disarmed.
void restore_now();
void disarm();
// While a child program has the terminal, SIGINT is the child's alone.
void ignore_interrupts(bool ignore);

} // namespace platform::terminal_restore
