// Ctrl-Break while no terminal is in use (before the screen exists, or a run without a
// terminal): SIGINT ends the program at once, as DOS's Ctrl-Break handler did.
#pragma once

namespace platform {

// From now on SIGINT (Ctrl-C) writes text to standard output and ends the process at once
// with exit_code, running no exit handlers and saving nothing. text must stay valid.
void install_break_exit(const char *text, int exit_code);

} // namespace platform
