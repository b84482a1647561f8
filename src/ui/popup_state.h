// The pending pop-up slot, shared by the pop-ups and close_window (which forgets a
// pending pop-up closed directly).
#pragma once

namespace ui {
struct PopupWindow;
PopupWindow *&pending_popup_slot();
} // namespace ui
