// The editing rules of one field, apart from the screen: what a key does to the
// buffer and the position, and when the field is done.
#pragma once

#include "platform/charset.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

struct FieldEdit {
    char *buffer = nullptr;
    std::size_t length = 0; // input positions
    char type = 'a';
    std::size_t pos = 0;
    const platform::Charset *charset = nullptr; // the buffer's set; none: code page 437
    // A UTF-8 field: the bytes its text may take, trailing blanks aside; the buffer holds
    // that and a blank per position, and the NUL.
    std::size_t capacity = 0;
};

enum class EditAction {
    moved,        // only the position changed
    redraw,       // buffer changed from redraw_from on
    stored,       // the key was stored at the old position
    numbers_only, // refused on a digits-only field
    not_in_set,   // a character the field's set lacks: refused, nothing stored
    no_room,      // a UTF-8 field whose bytes are all taken: refused, nothing stored
    toggle_insert,
    done, // the field is finished with result
};

struct EditStep {
    EditAction action = EditAction::moved;
    int result = 0;              // with done: the key to return
    std::size_t redraw_from = 0; // with redraw and stored: first changed position
};

[[nodiscard]] bool is_on_off_type(char type);
[[nodiscard]] EditStep field_edit_key(FieldEdit &e, int key, bool insert);

[[nodiscard]] bool is_utf8_field(const platform::Charset *charset);
// A UTF-8 field's text as one code point per position, blank-padded to length.
[[nodiscard]] std::u32string field_cells(const char *buffer, std::size_t length);
// The cells written back as UTF-8 with their blanks; false (nothing written) when the text
// takes more than capacity bytes.
[[nodiscard]] bool field_store_cells(char *buffer, std::size_t capacity, std::u32string_view cells);

} // namespace ui
