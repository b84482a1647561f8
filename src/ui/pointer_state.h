// The mouse state the pointer operations share: position, confinement and the tracking
// mark. Internal.
#pragma once

#include "ui/window.h"

#include <optional>

namespace ui {

struct PointerRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct PointerState {
    bool present = false;
    bool known = false; // the terminal has reported where the pointer is
    int column = 0;
    int row = 0;
    std::optional<PointerRect> remembered; // by confine_pointer
    std::optional<PointerRect> active;     // where presses are held to
    bool marked = false;
    int mark_column = 0;
    int mark_row = 0;
    Cell mark_saved;
};

PointerState &pointer_state();
// Holds presses to w for one prompt, leaving the remembered rectangle alone.
void confine_pointer_once(const PopupWindow *w);

} // namespace ui
