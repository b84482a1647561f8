// What each key does inside a field. The screen side (form.cpp) draws what these
// steps report; keeping them apart lets every rule be checked on plain buffers.
#include "ui/form_edit.h"

#include "platform/cp437.h"
#include "ui/form.h"
#include "ui/key_codes.h"

#include <algorithm>

namespace ui {

bool is_on_off_type(char type) {
    return type == 'O' || type == 'o';
}

namespace {

bool is_blank(const FieldEdit &e, std::size_t i) {
    return e.buffer[i] == ' ';
}

EditStep done(int key) {
    return EditStep{EditAction::done, key, 0};
}

EditStep redraw(std::size_t from) {
    return EditStep{EditAction::redraw, 0, from};
}

EditStep delete_at_pos(FieldEdit &e) {
    if (is_on_off_type(e.type))
        return EditStep{};
    std::copy(e.buffer + e.pos + 1, e.buffer + e.length, e.buffer + e.pos);
    e.buffer[e.length - 1] = ' ';
    return redraw(e.pos);
}

EditStep word_right(FieldEdit &e) {
    while (e.pos + 1 < e.length && is_blank(e, e.pos))
        ++e.pos;
    while (e.pos + 1 < e.length && !is_blank(e, e.pos))
        ++e.pos;
    return EditStep{};
}

EditStep word_left(FieldEdit &e) {
    while (e.pos > 0 && is_blank(e, e.pos - 1))
        --e.pos;
    while (e.pos > 0 && !is_blank(e, e.pos - 1))
        --e.pos;
    return EditStep{};
}

// The position after the last non-blank; a full field has none and is left.
EditStep end_of_text(FieldEdit &e) {
    if (!is_blank(e, e.length - 1))
        return done(key_end);
    std::size_t end = e.length - 1;
    while (end > 0 && is_blank(e, end - 1))
        --end;
    e.pos = end;
    return EditStep{};
}

EditStep type_key(FieldEdit &e, int key, bool insert) {
    bool digit = key >= '0' && key <= '9';
    if (e.type == 'N' && !digit)
        return EditStep{EditAction::numbers_only, 0, 0};
    // The buffer holds bytes of its set: a letter is stored as its byte there.
    const char32_t c = key_code_point(key);
    const auto byte =
        e.charset ? platform::charset_byte_of(*e.charset, c) : platform::unicode_to_cp437(c);
    if (!byte || *byte < 0x20)
        return EditStep{EditAction::not_in_set, 0, 0};
    char ch = static_cast<char>(*byte);
    if (is_on_off_type(e.type)) {
        if (ch != 'X')
            ch = '-';
    } else if (insert) {
        std::copy_backward(e.buffer + e.pos, e.buffer + e.length - 1, e.buffer + e.length);
    }
    std::size_t at = e.pos;
    e.buffer[at] = ch;
    ++e.pos;
    if (e.pos == e.length)
        return EditStep{EditAction::done, key_right, at};
    return EditStep{EditAction::stored, 0, at};
}

} // namespace

EditStep field_edit_key(FieldEdit &e, int key, bool insert) {
    if (e.length == 0)
        return done(key_right);
    switch (key) {
    case key_right:
        if (e.pos + 1 >= e.length)
            return done(key_right);
        ++e.pos;
        return EditStep{};
    case key_left:
        if (e.pos == 0)
            return done(key_left);
        --e.pos;
        return EditStep{};
    case key_backspace:
        if (e.pos == 0)
            return EditStep{};
        --e.pos;
        return delete_at_pos(e);
    case key_delete:
        return delete_at_pos(e);
    case key_ctrl_y:
        std::fill(e.buffer + e.pos, e.buffer + e.length, ' ');
        return redraw(e.pos);
    case key_ctrl_right:
        return word_right(e);
    case key_ctrl_left:
        return word_left(e);
    case key_home:
        e.pos = 0;
        return EditStep{};
    case key_end:
        return end_of_text(e);
    case key_insert:
        return EditStep{EditAction::toggle_insert, 0, 0};
    default:
        break;
    }
    if (is_exit_key(key))
        return done(key);
    // Named keys without a use here (Ctrl-F7, Alt-letters) are never text.
    if (!is_character_key(key))
        return EditStep{};
    return type_key(e, key, insert);
}

} // namespace ui
