// Data-entry forms: fixed-width fields drawn from picture masks inside a window,
// edited in place and left with keys that move between fields or end the form.
// The caller owns the buffers and reads them after run_form returns its key.
#pragma once

#include "platform/charset.h"
#include "ui/window.h"

#include <cstddef>

namespace ui {

struct FormField {
    const char *mask = "";  // each "_" is one input position; referenced, not copied
    bool skip = false;      // drawn, never edited
    char *buffer = nullptr; // one character per "_" plus a terminator; the caller's
    char type = 'a';        // 'A' capitals, 'a' as typed, 'N' digits, 'O' an X/- mark
    bool masked = false;    // a password: one "*" per character up to the last non-blank
    int row = 0;            // where the mask starts inside the window
    int column = 0;
    // F1 in this field calls it instead of opening the help file.
    void (*help_function)(FormField &field) = nullptr;
    const char *help_topic = nullptr; // a 10-character key, or none
    int help_left = 0;
    int help_top = 0;
    // Called on leaving the field with any key but Escape: 0 accepts, anything else
    // keeps the cursor in the field (the function shows why).
    int (*validate)(FormField &field) = nullptr;
    void *context = nullptr; // what help_function and validate need besides the buffer
    // The set of the buffer's bytes (a message's own set for its names and subject): shown
    // and typed in it; none: code page 437.
    const platform::Charset *charset = nullptr;
    // A UTF-8 field: the bytes its text may take, trailing blanks aside. Its buffer holds
    // that many and one per "_" and the terminator.
    std::size_t capacity = 0;
    // A key of this field alone (an F-key, say), which calls key_function and stays in it.
    int field_key = 0;
    void (*key_function)(FormField &field) = nullptr;
    FormField *next = nullptr;
    FormField *previous = nullptr;
};

// Appended to the window's field list, which the window owns; null when memory is short.
[[nodiscard]] FormField *add_field(PopupWindow *w, int column, int row, const char *mask,
                                   char *buffer, char type);
void set_field_help(FormField *field, const char *topic, int left, int top);
void put_label(PopupWindow *w, int column, int row, const char *text);
void draw_field(PopupWindow *w, const FormField &field);
void draw_fields(PopupWindow *w);
// Blanks every buffer (its terminator must already be in place), then draws.
void blank_fields(PopupWindow *w);
// Cuts or blank-pads every buffer to its field's length, then draws.
void pad_fields(PopupWindow *w);
// The key that ended the form: an exit key, or F10 for Enter on the last field.
[[nodiscard]] int run_form(PopupWindow *w);
// The key that ended the editing of one field.
[[nodiscard]] int edit_field(PopupWindow *w, FormField *field);
// Drops the fields, for a window that gets new ones; closing the window drops them too.
void free_fields(PopupWindow *w);

[[nodiscard]] std::size_t field_length(const FormField &field);
[[nodiscard]] bool is_exit_key(int key);
[[nodiscard]] bool form_insert_mode();
// Sets the mode and the cursor shape that shows it.
void set_form_insert_mode(bool on);

} // namespace ui
