// The in-memory terminal for tests: keys and mouse presses come from a script, drawn
// cells stay readable. One instance per process, reset by each test.
#pragma once

#include "platform/terminal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::headless {

// Starts a fresh headless terminal of the given size and gives its record.
[[nodiscard]] Terminal start(int width = 80, int height = 25, bool colours = true,
                             bool mouse = true);
// The same, but behaving as non-terminal mode: plain output is recorded, nothing blocks.
[[nodiscard]] Terminal start_batch();

void push_key(int code);
void push_keys(std::initializer_list<int> codes);
// Every byte of text as one key: the character it is in code page 437.
void push_text(std::string_view text);
// Bytes as a terminal sends them (UTF-8 text, escape sequences), decoded as the real
// backend decodes them.
void push_terminal_bytes(std::string_view bytes);
void push_press(int button, int column, int row); // 0 left, 1 right, 2 middle; 0-based
void push_move(int column, int row);
void push_resize(int width, int height);
void push_break();
[[nodiscard]] std::size_t pending_input();
// Called when a poll finds the script empty, before it answers "nothing"; tests use it
// to advance a fake clock or to push keys lazily.
void set_idle_hook(void (*hook)());
// After many empty polls in a row the terminal answers Escape so that a test that forgot
// a key ends instead of hanging; this tells whether that happened.
[[nodiscard]] bool script_ran_dry();

// What has been drawn (after the last flush).
[[nodiscard]] Cell cell(int column, int row);
[[nodiscard]] std::string row_text(int row);  // UTF-8: code page 437 glyphs, code points
[[nodiscard]] std::string row_bytes(int row); // the raw character bytes
[[nodiscard]] std::uint8_t attr_at(int column, int row);
[[nodiscard]] int cursor_column();
[[nodiscard]] int cursor_row();
[[nodiscard]] int cursor_visibility();
[[nodiscard]] int bells();
[[nodiscard]] std::string plain_output(OutputStream stream);
[[nodiscard]] bool suspended();
// Cells passed to put_cells since start: what the renderer chose to send.
[[nodiscard]] long cells_sent();

} // namespace platform::headless
