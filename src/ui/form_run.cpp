// The form driver: walks the fields, edits each highlighted, runs its check, and
// moves by the key that ended the field until a key ends the form.
#include "ui/form.h"

#include "ui/help.h"
#include "ui/keys.h"

namespace ui {

namespace {

// The topic the form's caller made current: fields without their own help show it.
struct HelpPlace {
    int topic;
    int left;
    int top;
};

HelpPlace current_help_place() {
    const HelpState &h = help_state();
    return {h.current, h.left, h.top};
}

void set_help_place(const HelpPlace &p) {
    HelpState &h = help_state();
    h.current = p.topic;
    h.left = p.left;
    h.top = p.top;
}

// Edits the field until its check accepts; the key that left it.
int edit_checked(PopupWindow *w, FormField &f, int help_key, const HelpPlace &window_help) {
    for (;;) {
        if (f.help_topic)
            set_help_topic(f.help_topic, f.help_left, f.help_top);
        else
            set_help_place(window_help);
        help_hook().hot_key = f.help_function ? 0 : help_key;
        window_gotoxy(w, f.column, f.row);
        if (f.skip)
            return key_right;
        w->text_attr = w->highlight_attr;
        draw_field(w, f);
        int key = edit_field(w, &f);
        // The field's own key fills it: the check waits until the field is left.
        const bool own_key = f.key_function && key == f.field_key;
        if (key == key_escape || own_key || !f.validate || f.validate(f) == 0)
            return key;
    }
}

struct Move {
    FormField *field; // where to go on; null: the form ends
    int result;
};

Move move_by_key(PopupWindow *w, FormField &f, int key) {
    if (f.key_function && key == f.field_key) {
        f.key_function(f);
        draw_field(w, f);
        return {&f, 0};
    }
    switch (key) {
    case key_left:
    case key_up:
        return {f.previous ? f.previous : w->last_field, 0};
    case key_enter:
        if (!f.next)
            return {nullptr, key_f10};
        return {f.next, 0};
    case key_right:
    case key_down:
        return {f.next ? f.next : w->first_field, 0};
    case key_f1:
        if (f.help_function) {
            f.help_function(f);
            draw_field(w, f);
        }
        return {&f, 0};
    default:
        break;
    }
    if (is_exit_key(key))
        return {nullptr, key};
    return {&f, 0};
}

bool has_editable_field(const PopupWindow &w) {
    for (const FormField *f = w.first_field; f; f = f->next) {
        if (!f->skip)
            return true;
    }
    return false;
}

} // namespace

// A form whose every field is skipped would pass them round for ever: it ends
// at once, as if abandoned.
int run_form(PopupWindow *w) {
    if (!w || !has_editable_field(*w))
        return key_escape;
    int help_key = help_hook().hot_key;
    const HelpPlace window_help = current_help_place();
    draw_fields(w);
    FormField *f = w->first_field;
    int result = 0;
    while (f) {
        int key = edit_checked(w, *f, help_key, window_help);
        w->text_attr = w->current_attr;
        draw_field(w, *f);
        Move m = move_by_key(w, *f, key);
        f = m.field;
        result = m.result;
    }
    help_hook().hot_key = help_key;
    set_help_place(window_help);
    return result;
}

} // namespace ui
