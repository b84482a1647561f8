// What each key does inside a field. The screen side (form.cpp) draws what these
// steps report; keeping them apart lets every rule be checked on plain buffers.
#include "ui/form_edit.h"

#include "platform/cp437.h"
#include "ui/form.h"
#include "ui/key_codes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>

namespace ui {

// Applies one key to a field's buffer and position, and tells the caller through an EditStep what
// to draw or which key ended the field. field_edit_key is the way in. It runs edit_key directly on
// a byte buffer, while a UTF-8 field is first decoded to one code point per position, edited by
// the same templates as a WideEdit, and encoded back if it changed. The position stays below the
// length, except after a character typed in the last position, which ends the field.
bool is_on_off_type(char type) {
    return type == 'O' || type == 'o';
}

namespace {

// A UTF-8 field is edited as code points, one per input position, and written back.
struct WideEdit {
    // Points into the string that utf8_edit_key holds for one key, so it must not outlive that
    // call.
    char32_t *buffer = nullptr;
    std::size_t length = 0;
    char type = 'a';
    std::size_t pos = 0;
    const platform::Charset *charset = nullptr;
};

template <typename Edit> bool is_blank(const Edit &e, std::size_t i) {
    return e.buffer[i] == ' ';
}

EditStep done(int key) {
    return EditStep{EditAction::done, key, 0};
}

EditStep redraw(std::size_t from) {
    return EditStep{EditAction::redraw, 0, from};
}

template <typename Edit> EditStep delete_at_pos(Edit &e) {
    // A mark field keeps its mark: delete changes nothing, and backspace only moves left.
    if (is_on_off_type(e.type))
        return EditStep{};
    // Closes the gap and blanks the last position: "abcd" at position 1 becomes "acd ".
    std::copy(e.buffer + e.pos + 1, e.buffer + e.length, e.buffer + e.pos);
    e.buffer[e.length - 1] = ' ';
    return redraw(e.pos);
}

// Passes blanks first, then the word, so it stops just after a word: in "ab cd   " position 0 goes
// to 2, then to 5. It never goes beyond the last position.
template <typename Edit> EditStep word_right(Edit &e) {
    while (e.pos + 1 < e.length && is_blank(e, e.pos))
        ++e.pos;
    while (e.pos + 1 < e.length && !is_blank(e, e.pos))
        ++e.pos;
    return EditStep{};
}

template <typename Edit> EditStep word_left(Edit &e) {
    while (e.pos > 0 && is_blank(e, e.pos - 1))
        --e.pos;
    while (e.pos > 0 && !is_blank(e, e.pos - 1))
        --e.pos;
    return EditStep{};
}

// The position after the last non-blank; a full field has none and is left.
template <typename Edit> EditStep end_of_text(Edit &e) {
    if (!is_blank(e, e.length - 1))
        return done(key_end);
    std::size_t end = e.length - 1;
    while (end > 0 && is_blank(e, end - 1))
        --end;
    e.pos = end;
    return EditStep{};
}

template <typename Edit> EditStep type_key(Edit &e, int key, bool insert) {
    bool digit = key >= '0' && key <= '9';
    if (e.type == 'N' && !digit)
        return EditStep{EditAction::numbers_only, 0, 0};
    // The buffer holds bytes of its set (code points for UTF-8): a letter is stored as
    // its byte there.
    const char32_t c = key_code_point(key);
    std::optional<char32_t> stored;
    // A WideEdit stores the code point itself; its charset is never null, as is_utf8_field has
    // tested it.
    if constexpr (std::is_same_v<Edit, WideEdit>) {
        if (c >= 0x20 && platform::charset_holds(*e.charset, c))
            stored = c;
    } else {
        const auto byte =
            e.charset ? platform::charset_byte_of(*e.charset, c) : platform::unicode_to_cp437(c);
        if (byte && *byte >= 0x20)
            stored = *byte;
    }
    if (!stored)
        return EditStep{EditAction::not_in_set, 0, 0};
    auto ch = static_cast<std::remove_reference_t<decltype(e.buffer[0])>>(*stored);
    if (is_on_off_type(e.type)) {
        // Anything but a capital X turns into the dash.
        if (ch != 'X')
            ch = '-';
    } else if (insert) {
        // Shifts the rest right and drops the last character: x typed at position 1 of "abcd"
        // gives "axbc".
        std::copy_backward(e.buffer + e.pos, e.buffer + e.length - 1, e.buffer + e.length);
    }
    std::size_t at = e.pos;
    e.buffer[at] = ch;
    ++e.pos;
    // The position is now one past the end, so the field must end here; redraw_from still names
    // the stored character.
    if (e.pos == e.length)
        return EditStep{EditAction::done, key_right, at};
    return EditStep{EditAction::stored, 0, at};
}

template <typename Edit> EditStep edit_key(Edit &e, int key, bool insert) {
    // Without this, length - 1 would wrap round in the steps below.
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
    // Tested after the switch, so a key with an editing use above keeps that use.
    if (is_exit_key(key))
        return done(key);
    // Named keys without a use here (Ctrl-F7, Alt-letters) are never text.
    if (!is_character_key(key))
        return EditStep{};
    return type_key(e, key, insert);
}

EditStep utf8_edit_key(FieldEdit &e, int key, bool insert) {
    std::u32string cells = field_cells(e.buffer, e.length);
    const std::u32string before = cells;
    WideEdit w{cells.data(), e.length, e.type, e.pos, e.charset};
    const EditStep step = edit_key(w, key, insert);
    // Pure cursor moves skip the rewrite. On refusal the position stays too, since e.pos is set
    // only afterwards.
    if (cells != before && !field_store_cells(e.buffer, e.capacity, cells))
        return EditStep{EditAction::no_room, 0, 0}; // the buffer is as it was
    e.pos = w.pos;
    return step;
}

} // namespace

bool is_utf8_field(const platform::Charset *charset) {
    return charset && charset->kind == platform::CharsetKind::utf8;
}

std::u32string field_cells(const char *buffer, std::size_t length) {
    std::u32string cells =
        platform::charset_decode(*platform::charset_named("UTF-8"), std::string_view(buffer));
    // Also cuts text that has more code points than positions.
    cells.resize(length, U' ');
    return cells;
}

bool field_store_cells(char *buffer, std::size_t capacity, std::u32string_view cells) {
    std::size_t text = cells.size();
    while (text > 0 && cells[text - 1] == U' ')
        --text;
    const platform::Charset utf8 = *platform::charset_named("UTF-8");
    const std::string bytes = platform::charset_encode(utf8, cells.substr(0, text));
    // Only the text counts against capacity, not its trailing blanks. With three cells, a two-byte
    // letter and two blanks, the buffer gets 2 + 2 bytes and the terminator.
    if (bytes.size() > capacity)
        return false;
    std::copy(bytes.begin(), bytes.end(), buffer);
    std::fill_n(buffer + bytes.size(), cells.size() - text, ' ');
    buffer[bytes.size() + cells.size() - text] = '\0';
    return true;
}

EditStep field_edit_key(FieldEdit &e, int key, bool insert) {
    if (is_utf8_field(e.charset))
        return utf8_edit_key(e, key, insert);
    return edit_key(e, key, insert);
}

} // namespace ui
