// The input that has arrived but not been read: keys and mouse presses in the order they
// came. Internal to the key and pointer operations.
#pragma once

#include "platform/terminal.h"

#include <optional>

namespace ui::input {

// Takes what the backend has (waiting at most timeout_ms for the first event), with the
// screen brought up to date first. True when anything arrived.
bool pump(int timeout_ms);
// The first input not yet read, taking what the backend has without waiting; none while
// the terminal is too small for the screen (the input waits).
[[nodiscard]] const platform::InputEvent *head();
void pop();
// Whether a key has arrived, behind presses nobody has read yet included; takes what the
// backend has without waiting.
[[nodiscard]] bool key_queued();
// Forgets queued input and the pointer's state (a new screen).
void reset();
// How long one idle wait lasts while the clock runs.
inline constexpr int idle_wait_ms = 100;
// One round of a wait with nothing to read: the clock, the idle hook, then up to
// idle_wait_ms for input.
void idle();

} // namespace ui::input
