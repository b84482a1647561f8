// The light bar over a list of lines the window may be too short for: it shows the lines
// that fit and scrolls inside the window to keep the lit line in view, so the line acted
// on is always the one shown lit or clicked.
#pragma once

#include "ui/screen.h"
#include "ui/window.h"

#include <span>
#include <string>
#include <vector>

namespace ui {

// As select_line (a line number from 1, 0 for Escape, or a key that ends the choice),
// drawing the lines itself from the top-left inside corner.
[[nodiscard]] int select_line_of(PopupWindow *w, const std::vector<std::string> &lines,
                                 int start_line, const char *hot_keys);
// The same over lines of prepared cells (names in letters code page 437 lacks); the cells
// take the window's colours.
[[nodiscard]] int select_cells_of(PopupWindow *w, const std::vector<std::vector<Cell>> &lines,
                                  int start_line, const char *hot_keys);

// As select_line over lines printed by the caller, where any of `acting_keys` also ends
// the choice: it is left in acting_key (0 otherwise) and the lit line is returned, for a
// key that acts on that line (marking it) while the list stays open.
[[nodiscard]] int select_line_acting(PopupWindow *w, int start_line, const char *hot_keys,
                                     std::span<const int> acting_keys, int &acting_key);

} // namespace ui
