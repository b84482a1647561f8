// The ncurses backend on given descriptors, for measuring what it writes: open_terminal
// is the way in for the program itself.
#pragma once

#include "platform/terminal.h"

namespace platform {

// Draws on out_fd for terminal type term, width x height, reading keys from in_fd; no
// signal handlers are installed. The record is that of the one ncurses backend.
[[nodiscard]] Terminal ncurses_terminal_on(int in_fd, int out_fd, const char *term, int width,
                                           int height);

} // namespace platform
