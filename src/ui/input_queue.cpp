// Collects backend events: keys and presses are queued in order, moves update the
// pointer, resizes force a full redraw, Ctrl-Break runs its handler.
#include "ui/input_queue.h"

#include "ui/ansi_console.h"
#include "ui/keys.h"
#include "ui/pointer_state.h"
#include "ui/screen.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace ui {
namespace {

std::deque<platform::InputEvent> &queue() {
    static std::deque<platform::InputEvent> q;
    return q;
}

void (*&break_handler_slot())() {
    static void (*handler)() = nullptr;
    return handler;
}

// Ctrl-Break ends the program at once, saving nothing.
void default_break() {
    console_write("\x1b[2J");
    screen_refresh();
    screen_close();
    std::_Exit(0);
}

void take(const platform::InputEvent &e) {
    using platform::InputKind;
    switch (e.kind) {
    case InputKind::key:
        queue().push_back(e);
        break;
    case InputKind::mouse_press:
        pointer_state().known = true;
        pointer_state().column = e.column;
        pointer_state().row = e.row;
        if (mouse_present())
            queue().push_back(e);
        break;
    case InputKind::mouse_move:
        pointer_state().known = true;
        pointer_state().column = e.column;
        pointer_state().row = e.row;
        break;
    case InputKind::wheel:
        // A notch scrolls as a line key does, in the viewer and in every list.
        if (mouse_present()) {
            platform::InputEvent key;
            key.kind = InputKind::key;
            key.key = e.button == 0 ? key_up : key_down;
            queue().push_back(key);
        }
        break;
    case InputKind::resize:
        screen_terminal_resized();
        screen_invalidate();
        break;
    case InputKind::ctrl_break:
        (break_handler_slot() ? break_handler_slot() : default_break)();
        break;
    case InputKind::none:
        break;
    }
}

} // namespace

void set_break_handler(void (*handler)()) {
    break_handler_slot() = handler;
}

namespace input {

bool pump(int timeout_ms) {
    if (!screen_interactive())
        return false;
    screen_refresh();
    platform::InputEvent e = terminal().poll(timeout_ms);
    if (e.kind == platform::InputKind::none)
        return false;
    take(e);
    return true;
}

const platform::InputEvent *head() {
    // Moves and resizes are taken on the way; stop at the first queued event.
    while (queue().empty() && pump(0)) {
    }
    if (screen_too_small()) {
        screen_refresh(); // the note, and nothing read until the terminal fits
        return nullptr;
    }
    return queue().empty() ? nullptr : &queue().front();
}

void reset() {
    queue().clear();
    PointerState &p = pointer_state();
    bool present = p.present;
    p = PointerState{};
    p.present = present;
}

bool key_queued() {
    if (screen_too_small())
        return false;
    auto is_key = [](const platform::InputEvent &e) { return e.kind == platform::InputKind::key; };
    if (std::any_of(queue().begin(), queue().end(), is_key))
        return true;
    while (pump(0)) {
        if (!queue().empty() && is_key(queue().back()))
            return true;
    }
    return false;
}

void pop() {
    if (!queue().empty())
        queue().pop_front();
}

} // namespace input
} // namespace ui
