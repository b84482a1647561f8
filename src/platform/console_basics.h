// What start-up needs of the console before the screen toolkit takes it over: its size,
// whether a person is at it, one key, and Ctrl-Break ending the program.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct ConsoleSize {
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
};

// The terminal's size on standard output (or input); none when neither is a terminal.
[[nodiscard]] std::optional<ConsoleSize> console_size();
[[nodiscard]] bool stdin_is_terminal();
// Waits for one byte of standard input (a line, in the terminal's cooked mode); does not
// wait when standard input is not a terminal.
void console_wait_key();

// From now on SIGINT (Ctrl-C) writes text to standard output and ends the process at once
// with exit_code, running no exit handlers and saving nothing. text must stay valid.
void install_break_exit(const char *text, int exit_code);

} // namespace platform
