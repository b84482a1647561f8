// The one-field dialogs that choose a message by number and an area by number or name,
// and the full-screen window the two light-bar lists share.
#pragma once

#include "reader/session.h"
#include "ui/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace reader {

struct DialogChoice {
    bool chosen = false;
    std::uint16_t number = 0; // the current message or area afterwards
};

// A number from 1 to the message count becomes the current message.
[[nodiscard]] DialogChoice message_number_dialog(Session &s);
// A number (up to 4095) or an area's name makes that area current, counts it, makes its
// first message current and reads that header.
[[nodiscard]] DialogChoice area_number_dialog(Session &s);

// Closes the pop-up a list may have left above it, then the list window.
struct ListWindowCloser {
    void operator()(ui::PopupWindow *w) const;
};
using ListWindow = std::unique_ptr<ui::PopupWindow, ListWindowCloser>;
// The framed window over the whole screen that the lists draw into; empty when memory is
// short. The title is referenced, not copied.
[[nodiscard]] ListWindow open_list_window(const char *title);

// For a list that follows the terminal's size: when the screen changed size since
// laid_out, the window is opened again over the whole new screen with the same title and
// true returned (the caller lays its lines out again).
[[nodiscard]] bool list_window_resized(ListWindow &owned, unsigned &laid_out);
// select_line on a list that follows the terminal's size: key_resized when it changed
// since laid_out.
[[nodiscard]] int select_list_line(ui::PopupWindow *w, int start_line, unsigned laid_out);

// The area's attributes as "[" 16 "X" or "-" for bits 0 to 15 "]".
[[nodiscard]] std::string area_attribute_string(std::uint16_t attr);

// Leading blanks skipped, then the leading digits; 65536 stands for anything larger.
[[nodiscard]] std::uint32_t leading_number(std::string_view text);

} // namespace reader
