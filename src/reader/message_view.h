// The viewer: one message on the screen, the keys that work inside it, and the key it
// hands back to the reader loop when the user wants to leave the message.
#pragma once

#include "reader/session.h"

#include <cstdint>

namespace reader {

// Shows the current message and handles its keys; returns the key for the reader, or 0
// when the message has no text. Raises highest_read to the message shown.
[[nodiscard]] int view_message(Session &s, std::uint16_t &highest_read, bool personal);

// The key a mouse press in the viewer means (0: none); help_topic is set when the press
// asks for help instead.
struct PressMeaning {
    int key = 0;
    const char *help_topic = nullptr;
};
[[nodiscard]] PressMeaning viewer_press_key(int button, int column, int row, int width, int height,
                                            std::uint8_t shown_char);

} // namespace reader
