// The light bar over a list of lines the window may be too short for: it shows the lines
// that fit and scrolls inside the window to keep the lit line in view, so the line acted
// on is always the one shown lit or clicked.
#pragma once

#include "ui/window.h"

#include <string>
#include <vector>

namespace ui {

// As select_line (a line number from 1, 0 for Escape, or a key that ends the choice),
// drawing the lines itself from the top-left inside corner.
[[nodiscard]] int select_line_of(PopupWindow *w, const std::vector<std::string> &lines,
                                 int start_line, const char *hot_keys);
// The same over lines of prepared cells (message data in its own set); their attributes
// are the window's.
[[nodiscard]] int select_line_of(PopupWindow *w, const std::vector<std::vector<Cell>> &lines,
                                 int start_line, const char *hot_keys);

} // namespace ui
