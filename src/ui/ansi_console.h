// The console: everything the program writes to standard output or error while it runs
// interactively lands in the virtual screen through this interpreter of the ANSI.SYS
// subset (cursor moves, erase, SGR colours, save/restore cursor, teletype wrapping and
// scrolling). In non-terminal mode it becomes plain text with the sequences removed.
#pragma once

#include "platform/output.h"
#include "platform/terminal.h"

#include <string_view>

namespace ui {

using platform::OutputStream;

// The output sink of an open screen: drawn by this interpreter on a terminal, else the
// plain text on the backend's streams. screen_open installs it, screen_close takes it away.
[[nodiscard]] platform::OutputSink screen_output_sink();
// Draws on a terminal; without one the bytes take the output road.
void console_write(std::string_view bytes, OutputStream stream = OutputStream::out);
void console_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void console_error_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Forgets a half-read escape sequence and the saved cursor (a new screen).
void console_reset();

} // namespace ui
