// get_key with the help hot key and the Scroll Lock switch, the clock shown while
// waiting, the bell, and waiting for a key or a press.
#include "ui/keys.h"

#include "platform/clock.h"
#include "ui/input_queue.h"
#include "ui/pointer_state.h"

#include <cstdio>

namespace ui {
namespace {

struct KeyState {
    HelpHook help;
    bool scroll_lock = false;
    bool quiet = true;
    int shown_second = -1; // the clock's last second shown; -1 none yet
    void (*idle_hook)() = nullptr;
    void (*context_idle_hook)(void *context) = nullptr;
    void *idle_context = nullptr;
    bool resize_wanted = false;   // inside a ResizeKeyScope
    unsigned laid_out_serial = 0; // the screen size that scope's screen is laid out for
};

KeyState &key_state() {
    static KeyState k;
    return k;
}

bool key_at_head() {
    const platform::InputEvent *e = input::head();
    return e && e->kind == platform::InputKind::key;
}

// get_key reads the keyboard only: presses in front of a key are not for it.
void drop_presses() {
    for (const platform::InputEvent *e = input::head();
         e && e->kind == platform::InputKind::mouse_press; e = input::head())
        input::pop();
}

bool resize_pending() {
    const KeyState &k = key_state();
    return k.resize_wanted && screen_size_serial() != k.laid_out_serial;
}

} // namespace

bool resize_key_pending() {
    return resize_pending();
}

namespace {

int next_key() {
    for (;;) {
        drop_presses();
        const bool key = key_at_head(); // takes a resize waiting in front of the key
        if (resize_pending())
            return key_resized;
        if (key)
            break;
        input::idle();
    }
    int key = input::head()->key;
    input::pop();
    return key;
}

// Whether the key is swallowed here (Scroll Lock switch, or help ran on it).
bool handled_here(int key) {
    KeyState &k = key_state();
    if (key == scroll_lock_key) {
        k.scroll_lock = !k.scroll_lock;
        return true;
    }
    HelpHook &h = k.help;
    if (h.hot_key == 0 || key != h.hot_key || !h.function || h.busy)
        return false;
    h.busy = true;
    const bool wanted = k.resize_wanted;
    k.resize_wanted = false; // help waits for its own keys
    h.function();
    k.resize_wanted = wanted;
    h.busy = false;
    return true;
}

} // namespace

ResizeKeyScope::ResizeKeyScope(unsigned laid_out_serial)
    : was_wanted_(key_state().resize_wanted), was_serial_(key_state().laid_out_serial) {
    key_state().resize_wanted = true;
    key_state().laid_out_serial = laid_out_serial;
}

ResizeKeyScope::~ResizeKeyScope() {
    key_state().resize_wanted = was_wanted_;
    key_state().laid_out_serial = was_serial_;
}

void set_idle_hook(void (*hook)()) {
    key_state().idle_hook = hook;
}

void set_idle_hook(void (*hook)(void *context), void *context) {
    key_state().context_idle_hook = hook;
    key_state().idle_context = hook ? context : nullptr;
}

void input::idle() {
    update_clock();
    KeyState &k = key_state();
    if (k.idle_hook)
        k.idle_hook();
    if (k.context_idle_hook)
        k.context_idle_hook(k.idle_context);
    input::pump(input::idle_wait_ms);
}

HelpHook &help_hook() {
    return key_state().help;
}

int get_key() {
    // Nothing can be typed without a terminal: answer as if the user escaped.
    if (!screen_interactive())
        return key_escape;
    for (;;) {
        int key = next_key();
        if (!handled_here(key))
            return key;
    }
}

int get_key_with_help_key() {
    HelpHook &h = key_state().help;
    const bool busy = h.busy;
    h.busy = true; // handled_here leaves the hot key alone while help counts as running
    const int key = get_key();
    h.busy = busy;
    return key;
}

// A mouse press is no keystroke: one left unread must not hide the keys typed after it.
bool key_waiting() {
    return key_at_head() || input::key_queued();
}

bool scroll_lock_on() {
    return key_state().scroll_lock;
}

void set_scroll_lock(bool on) {
    key_state().scroll_lock = on;
}

namespace {

// The clock's cells are the bottom row's last nine; a window reaching down there (the
// mini editor's frame with its line and column, a form at 24 rows) keeps them.
bool clock_covered(const Screen &s) {
    const int row = s.height - 1;
    const int from = s.width - 10;
    for (PopupWindow *w = top_window(); w; w = w->below)
        if (w->top <= row && row < w->top + w->height && w->left < s.width &&
            from < w->left + w->width)
            return true;
    return false;
}

} // namespace

void update_clock() {
    if (!screen_interactive() || clock_covered(screen()))
        return;
    platform::LocalTime t = platform::clock().local_time();
    if (t.second == key_state().shown_second)
        return;
    key_state().shown_second = t.second;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(t.hour) % 100,
                  static_cast<unsigned>(t.minute) % 100, static_cast<unsigned>(t.second) % 100);
    Screen &s = screen();
    std::uint8_t saved = s.text_attribute;
    s.text_attribute = 0x70;
    static_cast<void>(put_string_at(s.width - 9, s.height, text));
    s.text_attribute = saved;
}

void reset_clock() {
    key_state().shown_second = -1;
}

void beep() {
    if (!key_state().quiet)
        terminal().bell();
}

void set_quiet(bool q) {
    key_state().quiet = q;
}

bool quiet() {
    return key_state().quiet;
}

KeyOrPress wait_key_or_press() {
    if (!screen_interactive())
        return KeyOrPress{key_escape, std::nullopt};
    for (;;) {
        const platform::InputEvent *e = input::head();
        if (resize_pending())
            return KeyOrPress{key_resized, std::nullopt};
        if (e && e->kind == platform::InputKind::key)
            return KeyOrPress{get_key(), std::nullopt};
        if (e && e->kind == platform::InputKind::mouse_press) {
            if (auto p = read_press(e->button))
                return KeyOrPress{0, p};
            input::pop();
            continue;
        }
        input::idle();
    }
}

} // namespace ui
