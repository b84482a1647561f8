// One-line pop-up messages: errors, notes and titled notes. At most one is pending; each
// new one closes the last, and the waits of ui/keys.h dismiss it. In non-terminal mode
// each is printed as one line instead.
#pragma once

#include "ui/window.h"

#include <string_view>

namespace ui {

void show_error(std::string_view text);
void show_note(std::string_view text);
void show_titled(std::string_view title, std::string_view text);
void close_pending_popup();
// The pending pop-up window, or null.
[[nodiscard]] PopupWindow *pending_popup();

} // namespace ui
