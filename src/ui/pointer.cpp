// The mouse pointer: confinement, the tracking mark and presses. A terminal cannot hold
// the pointer inside a rectangle, so presses outside it count at its nearest cell.
#include "ui/input_queue.h"
#include "ui/keys.h"
#include "ui/pointer_state.h"
#include "ui/screen.h"

#include <algorithm>

namespace ui {
namespace {

// Keeps one shared PointerState, from which presses and positions are read back clamped to the
// active rectangle. Confining changes no more than that rectangle, while tracking recolours the
// cell under the pointer and must undo this before moving on. Without a mouse, the confining and
// marking calls leave the state alone. Rectangle edges are inclusive, hence the - 1.
PointerRect rect_of(const PopupWindow &w) {
    return PointerRect{w.left, w.top, w.left + w.width - 1, w.top + w.height - 1};
}

void remove_mark(PointerState &p) {
    if (!p.marked)
        return;
    // Put the cell back only if nothing drew over it since it was marked.
    Cell now = screen_cell(p.mark_column, p.mark_row);
    Cell marked = p.mark_saved;
    // XOR with 0x77 swaps the colour bits and undoes itself when repeated: 0x07 becomes 0x70 and
    // back. The same mask must be used in track_pointer, or the comparison fails and the mark
    // stays.
    marked.attr ^= 0x77;
    if (now == marked)
        screen_set_cell(p.mark_column, p.mark_row, p.mark_saved);
    // Forgotten even when the cell was left alone, since its saved content is then out of date.
    p.marked = false;
}

} // namespace

PointerState &pointer_state() {
    static PointerState p;
    return p;
}

void set_mouse_present(bool present) {
    pointer_state().present = present;
    terminal().enable_mouse(present);
}

bool mouse_present() {
    return pointer_state().present;
}

void show_pointer() {}

void hide_pointer() {
    if (mouse_present())
        remove_mark(pointer_state());
}

void confine_pointer(const PopupWindow *w) {
    if (!mouse_present() || !w)
        return;
    pointer_state().remembered = rect_of(*w);
    pointer_state().active = rect_of(*w);
}

// As remembered is not touched, restore_pointer_range can later bring back the earlier rectangle.
void confine_pointer_once(const PopupWindow *w) {
    if (mouse_present() && w)
        pointer_state().active = rect_of(*w);
}

void confine_pointer_to_screen() {
    if (!mouse_present())
        return;
    PointerRect whole{0, 0, screen().width - 1, screen().height - 1};
    pointer_state().remembered = whole;
    pointer_state().active = whole;
}

void restore_pointer_range() {
    if (mouse_present() && pointer_state().remembered)
        pointer_state().active = pointer_state().remembered;
}

void track_pointer(int column, int row) {
    PointerState &p = pointer_state();
    if (!mouse_present() || (p.marked && p.mark_column == column && p.mark_row == row))
        return;
    // The old mark must go first, because the lines below overwrite its position and saved cell.
    remove_mark(p);
    p.mark_saved = screen_cell(column, row);
    p.mark_column = column;
    p.mark_row = row;
    p.marked = true;
    Cell c = p.mark_saved;
    c.attr ^= 0x77;
    screen_set_cell(column, row, c);
}

bool pointer_position(int &column, int &row) {
    const PointerState &p = pointer_state();
    // Both outputs are written even when the result is false.
    column = p.column;
    row = p.row;
    if (p.active) {
        column = std::clamp(column, p.active->left, p.active->right);
        row = std::clamp(row, p.active->top, p.active->bottom);
    }
    return p.known;
}

std::optional<MousePress> read_press(int button) {
    const platform::InputEvent *e = input::head();
    if (!mouse_present() || !e || e->kind != platform::InputKind::mouse_press ||
        e->button != button)
        return std::nullopt;
    // The event is copied before pop takes it off the queue. Any other input stays queued for its
    // own reader.
    MousePress press{e->button, e->column, e->row};
    input::pop();
    if (const auto &r = pointer_state().active) {
        // With rows 0 to 2 active, a press on row 10 counts as row 2.
        press.column = std::clamp(press.column, r->left, r->right);
        press.row = std::clamp(press.row, r->top, r->bottom);
    }
    return press;
}

} // namespace ui
