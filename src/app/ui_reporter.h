// The screen toolkit as the program's way of speaking to the user: opening the terminal
// (or non-terminal mode) and pointing the message base's reporter at pop-ups and waits.
#pragma once

namespace app {

// Opens the terminal backend (ncurses when standard input and output are terminals,
// else non-terminal mode) and the virtual screen; width or height 0 take the terminal's.
// The terminal is restored at exit and on signals.
void open_screen(int width, int height);
// Fills msgbase::reporter() with the pop-ups, the wait and console output.
void install_ui_reporter();

} // namespace app
