// Keyboard and mouse: get_key with the help hot key, the waits that end or answer
// pop-ups, the clock shown while waiting, and the pointer operations. Mouse presses are
// mapped onto key codes so that every screen can be driven either way.
#pragma once

#include "ui/key_codes.h"
#include "ui/window.h"

#include <optional>
#include <string_view>

namespace ui {

// The context help: run on the hot key from get_key, never entered twice.
struct HelpHook {
    int hot_key = 0; // 0: none (until the help file is loaded; then key_f1)
    void (*function)() = nullptr;
    bool busy = false;
};
[[nodiscard]] HelpHook &help_hook();

// Terminals have no Scroll Lock: this key switches the state instead, and get_key keeps it.
inline constexpr int scroll_lock_key = key_f12;

// Never a key typed: get_key and wait_key_or_press hand it back inside a ResizeKeyScope
// when the screen changed size since the serial the caller laid itself out for.
inline constexpr int key_resized = 0x400000;
// Only a screen that lays itself out again asks for key_resized; prompts, pop-ups and
// help opened meanwhile keep waiting for their key.
class ResizeKeyScope;
// Whether get_key would hand back key_resized now.
[[nodiscard]] bool resize_key_pending();
class ResizeKeyScope {
  public:
    explicit ResizeKeyScope(unsigned laid_out_serial);
    ~ResizeKeyScope();
    ResizeKeyScope(const ResizeKeyScope &) = delete;
    ResizeKeyScope &operator=(const ResizeKeyScope &) = delete;

  private:
    bool was_wanted_;
    unsigned was_serial_;
};

// Waits for a key, running the clock; help on the hot key. Ctrl-C runs the break handler.
[[nodiscard]] int get_key();
// get_key with the help hot key returned like any other key: for a prompt that takes the
// next key itself, such as the editor's macro key (F1 may be one).
[[nodiscard]] int get_key_with_help_key();
[[nodiscard]] bool key_waiting();
[[nodiscard]] bool scroll_lock_on();
void set_scroll_lock(bool on);
void update_clock();
// Forgets the time shown so the next update_clock draws it (after a screen redraw).
void reset_clock();
void beep();
// Called on every round of a wait that finds nothing to read (after the clock), for
// screens that show a state of their own while waiting; null for none.
void set_idle_hook(void (*hook)());
// The same for a screen with a state of its own: the hook gets `context` back (one such
// hook at a time, beside the plain one). Null hook for none.
void set_idle_hook(void (*hook)(void *context), void *context);

// The program-wide toggles this folder reads.
void set_quiet(bool quiet); // on by default: no beeps
[[nodiscard]] bool quiet();
void set_mouse_present(bool present);
[[nodiscard]] bool mouse_present();

// Ctrl-Break (Ctrl-C, SIGINT): by default clears the screen, restores the terminal and
// ends the program with exit code 0.
void set_break_handler(void (*handler)());

// Pointer operations; all do nothing without a mouse.
void show_pointer();
void hide_pointer();
void confine_pointer(const PopupWindow *w);
void restore_pointer_range();
// Limits the pointer to the whole screen and remembers that (the viewer's range).
void confine_pointer_to_screen();
void track_pointer(int column, int row);
// The pointer position (0-based cells, held to the confinement); false until the
// terminal has reported the pointer.
[[nodiscard]] bool pointer_position(int &column, int &row);
struct MousePress {
    int button = 0; // 0 left, 1 right, 2 middle
    int column = 0;
    int row = 0;
};
// The next press of this button, if it is the next input waiting.
[[nodiscard]] std::optional<MousePress> read_press(int button);
// The next input: a key (press empty) or, with a mouse, a press; the clock runs meanwhile.
struct KeyOrPress {
    int key = 0;
    std::optional<MousePress> press;
};
[[nodiscard]] KeyOrPress wait_key_or_press();

// Waits for a key or press (the key is read and dropped), then close_pending_popup.
void wait_key_and_dismiss();
// The same, leaving the key waiting for the caller.
void wait_input_and_dismiss();
// The answer to a prompt shown in w: a key, or what a click on w means.
[[nodiscard]] int wait_prompt_key(PopupWindow *w);
// Shows `question` and waits for Y (true) or N, Enter or Escape (false), beeping at any other
// key; the note is closed either way.
[[nodiscard]] bool ask_yes_no(std::string_view question);

} // namespace ui
