// The screen during start-up: takes the terminal, and sends the console streams and the
// message base's reports to the screen toolkit, so that start-up lines and pop-ups land
// in the virtual screen. Without a terminal they stay plain lines on the standard streams.
#pragma once

#include <cstdint>

namespace app {

// Returns whether the screen is monochrome.
[[nodiscard]] bool screen_start();
// The terminal's size as the screen has it.
void screen_detected_size(std::uint16_t &columns, std::uint16_t &rows);
// Sizes the screen as configured (WIDTH, HEIGHT) once the configuration is read.
void screen_set_size(std::uint16_t columns, std::uint16_t rows);
// Ctrl-Break: the toolkit's handler while a terminal is in use, else a plain one.
void screen_install_break();
// Restores the terminal.
void screen_finish();

} // namespace app
