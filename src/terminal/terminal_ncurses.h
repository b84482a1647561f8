// The ncurses backend, the one terminal library: only the programs that draw a screen
// link it, so the batch tool runs where no terminal library is installed.
#pragma once

#include "platform/terminal.h"

namespace platform {

// The backend for this run: ncurses when standard input and output are terminals, else
// non-terminal mode. The terminal is restored at exit and on fatal signals; SIGINT acts
// as Ctrl-Break: the terminal is restored and the program ends at once with exit code 0.
[[nodiscard]] Terminal open_terminal();

// Whether the terminal type named by TERM can show the full screen.
enum class TerminalType { usable, unknown, cannot_move_cursor };
[[nodiscard]] TerminalType terminal_type_check();

// Draws on out_fd for terminal type term, width x height, reading keys from in_fd; no
// signal handlers are installed. The record is that of the one ncurses backend; it is
// for measuring what the backend writes, open_terminal is the way in for the program.
[[nodiscard]] Terminal ncurses_terminal_on(int in_fd, int out_fd, const char *term, int width,
                                           int height);

} // namespace platform
