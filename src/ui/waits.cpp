// The waits that end pop-ups: acknowledge with any key or press, or answer a prompt by
// key or by clicking its frame or one of its letters.
#include "ui/input_queue.h"
#include "ui/keys.h"
#include "ui/pointer_state.h"
#include "ui/popup.h"

namespace ui {
namespace {

// Waits until a key or a press is next; a press is taken, a key left waiting. True
// for a key.
bool wait_key_or_any_press() {
    for (;;) {
        const platform::InputEvent *e = input::head();
        if (e && e->kind == platform::InputKind::key)
            return true;
        if (e && e->kind == platform::InputKind::mouse_press) {
            input::pop();
            return false;
        }
        input::idle();
    }
}

// The answer a left press at a cell gives for a prompt window; 0 for none.
int prompt_click(const PopupWindow &w, const MousePress &p) {
    if (int corner = corner_key(window_spot(w, p.column, p.row), key_enter))
        return corner;
    std::uint8_t ch = read_char_at(p.column, p.row);
    return ch == ' ' || ch == 0 ? 0 : ch;
}

// A key is next: presses before it are the prompt's to answer first.
bool key_next() {
    const platform::InputEvent *e = input::head();
    return e && e->kind == platform::InputKind::key;
}

// One round of the mouse half of wait_prompt_key; the answer or 0.
int prompt_mouse_round(const PopupWindow *w) {
    int column = 0, row = 0;
    if (pointer_position(column, row))
        track_pointer(column, row);
    if (auto left = read_press(0)) {
        if (int answer = w ? prompt_click(*w, *left) : 0)
            return answer;
    }
    if (pointer_position(column, row))
        track_pointer(column, row);
    if (read_press(1))
        return key_escape;
    if (read_press(2))
        return key_enter;
    return 0;
}

} // namespace

void wait_key_and_dismiss() {
    // Keys typed after the press are the caller's.
    if (screen_interactive() && wait_key_or_any_press())
        static_cast<void>(get_key());
    close_pending_popup();
}

void wait_input_and_dismiss() {
    if (screen_interactive())
        static_cast<void>(wait_key_or_any_press());
    close_pending_popup();
}

int wait_prompt_key(PopupWindow *w) {
    if (!screen_interactive())
        return key_escape;
    show_pointer();
    if (mouse_present() && w) {
        confine_pointer_once(w);
        screen_set_cell(w->left, w->top, Cell{0xFE, w->frame_attr});
    }
    int answer = 0;
    while (!key_next() && !resize_key_pending()) {
        if (mouse_present()) {
            answer = prompt_mouse_round(w);
            if (answer)
                break;
            // A press of a button the prompt has no use for must not stall the wait.
            const platform::InputEvent *e = input::head();
            if (e && e->kind == platform::InputKind::mouse_press &&
                (e->button < 0 || e->button > 2))
                input::pop();
        }
        if (!key_next())
            input::idle();
    }
    hide_pointer();
    restore_pointer_range();
    return answer ? answer : get_key();
}

bool ask_yes_no(std::string_view question) {
    show_note(question);
    for (;;) {
        const int key = get_key();
        if (key == 'y' || key == 'Y') {
            close_pending_popup();
            return true;
        }
        if (key == 'n' || key == 'N' || key == key_enter || key == key_escape) {
            close_pending_popup();
            return false;
        }
        beep();
    }
}

} // namespace ui
