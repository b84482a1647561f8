// Form fields and their drawing, and the field editor that puts the editing rules
// of form_edit.cpp on the screen.
#include "ui/form.h"

#include "platform/memory.h"
#include "ui/form_edit.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace ui {

namespace {

// Keeps a window's input fields, draws them through their masks and runs the editor for one field
// at a time. In a mask each '_' is an input position and other characters are drawn as they stand,
// while the buffer holds the input positions only. The editor takes a key or mouse press from
// next_field_key, lets field_edit_key change the buffer, and redraws what the returned step names
// until a step ends the edit. The insert mode is shared, so it carries over from one field and
// window to the next.
bool insert_mode = false;

const int exit_keys[] = {
    key_tab,       key_ctrl_j,   key_enter,          key_escape,    key_ctrl_page_up,
    key_home,      key_up,       key_page_up,        key_end,       key_down,
    key_page_down, key_ctrl_end, key_ctrl_page_down, key_ctrl_home,
};

// The mask column of input position pos.
int mask_offset(const char *mask, std::size_t pos) {
    // Counts down pos at each '_': in "__/__", position 2 is column 3. A position past the last
    // '_' gives the column after the mask, where the cursor stands when the field is full.
    for (int i = 0; mask[i] != '\0'; ++i) {
        if (mask[i] == '_' && pos-- == 0)
            return i;
    }
    return static_cast<int>(std::strlen(mask));
}

// Where a masked field's text ends: its trailing blanks are the field's padding.
std::size_t masked_length(const FormField &f) {
    // The scan is bounded by the field length, so a buffer with no terminator within it is not
    // read further.
    std::size_t n = strnlen(f.buffer, field_length(f));
    while (n > 0 && f.buffer[n - 1] == ' ')
        --n;
    return n;
}

// A byte of the buffer as its set shows it.
void put_field_char(PopupWindow *w, const FormField &f, char ch) {
    const auto byte = static_cast<std::uint8_t>(ch);
    // Bytes below 0x80, and fields without a set or with code page 437, need no conversion.
    if (!f.charset || byte < 0x80 || platform::charset_is_cp437(*f.charset)) {
        window_put_raw(w, byte);
        return;
    }
    std::vector<Cell> cells;
    platform::charset_decode_cells(*f.charset, std::string_view(&ch, 1), 0, cells);
    window_put_cell(w, cells.empty() ? Cell{byte, 0} : cells[0]);
}

// A UTF-8 field's positions hold code points, its buffer their bytes.
void draw_utf8_field_from(PopupWindow *w, const FormField &f, std::size_t from) {
    // The loop indexes this with each input position, so it relies on getting at least one cell
    // for every '_' in the mask.
    const std::u32string cells = field_cells(f.buffer, field_length(f));
    std::size_t pos = 0;
    for (int i = 0; f.mask[i] != '\0'; ++i) {
        const bool input = f.mask[i] == '_';
        // A fixed character is skipped only if it comes before position from: with "__/__" and
        // from 2, drawing starts at the '/'.
        if ((input ? pos++ : pos) < from)
            continue;
        window_gotoxy(w, f.column + i, f.row);
        // pos has already moved past this input position, hence the - 1.
        const char32_t c = input ? cells[pos - 1] : static_cast<unsigned char>(f.mask[i]);
        window_put_cell(w, platform::charset_cell(c, 0));
    }
}

void draw_field_from(PopupWindow *w, const FormField &f, std::size_t from) {
    // A masked UTF-8 field stays on the byte path below, since it shows only stars and blanks.
    if (is_utf8_field(f.charset) && !f.masked)
        return draw_utf8_field_from(w, f, from);
    std::size_t pos = 0;
    bool ended = false; // a short buffer shows blanks rather than what lies beyond it
    const std::size_t stars = f.masked ? masked_length(f) : 0;
    if (f.masked) // a blank typed inside shows as a star only once a character follows it
        from = 0;
    // The walk begins at the first position even when from is later, because a terminator among
    // the skipped positions must still set ended.
    for (int i = 0; f.mask[i] != '\0'; ++i) {
        char ch = f.mask[i];
        if (ch == '_') {
            if (!ended && f.buffer[pos] == '\0')
                ended = true;
            ch = ended ? ' ' : f.masked ? (pos < stars ? '*' : ' ') : f.buffer[pos];
            if (pos++ < from)
                continue;
        } else if (pos < from) {
            continue;
        }
        window_gotoxy(w, f.column + i, f.row);
        put_field_char(w, f, ch);
    }
}

} // namespace

bool is_exit_key(int key) {
    if ((key >= key_f1 && key <= key_f10) || (key >= key_alt_f1 && key <= key_alt_f10))
        return true;
    return std::find(std::begin(exit_keys), std::end(exit_keys), key) != std::end(exit_keys);
}

bool form_insert_mode() {
    return insert_mode;
}

void set_form_insert_mode(bool on) {
    // Changing the mode here keeps the cursor shape in step with it: tall for insert, low for
    // overwrite.
    insert_mode = on;
    if (on)
        set_cursor_shape(1, 6);
    else
        set_cursor_shape(6, 7);
}

std::size_t field_length(const FormField &field) {
    // Fixed mask characters take no room in the buffer: "__/__" has length 4.
    return static_cast<std::size_t>(
        std::count(field.mask, field.mask + std::strlen(field.mask), '_'));
}

FormField *add_field(PopupWindow *w, int column, int row, const char *mask, char *buffer,
                     char type) {
    // Callers must be ready for a null result, which means no window or no memory.
    if (!w || !platform::allocation_fits(sizeof(FormField)))
        return nullptr;
    std::unique_ptr<FormField> owned(new (std::nothrow) FormField);
    if (!owned)
        return nullptr;
    // The window owns the field; the pointer returned is borrowed and lasts until free_fields or
    // the end of the window's list.
    FormField *f = owned.get();
    w->fields.reserve(w->fields.size() + 1);
    w->fields.push_back(std::move(owned));
    // Mask and buffer are kept as pointers, so both must outlive the field. pad_fields needs room
    // in the buffer for the field length plus a terminator.
    f->mask = mask ? mask : "";
    f->buffer = buffer;
    f->type = type;
    f->row = row;
    f->column = column;
    // The links follow the order of the add_field calls, which is also the order draw_fields uses.
    f->previous = w->last_field;
    if (w->last_field)
        w->last_field->next = f;
    else
        w->first_field = f;
    w->last_field = f;
    return f;
}

void set_field_help(FormField *field, const char *topic, int left, int top) {
    // Accepts null, so the result of add_field can be passed on unchecked.
    if (!field)
        return;
    field->help_topic = topic;
    field->help_left = left;
    field->help_top = top;
}

// Written literally: a label is never a format.
void put_label(PopupWindow *w, int column, int row, const char *text) {
    if (!w || !text)
        return;
    window_gotoxy(w, column, row);
    window_puts(w, text);
}

void draw_field(PopupWindow *w, const FormField &field) {
    if (w && field.buffer)
        draw_field_from(w, field, 0);
}

void draw_fields(PopupWindow *w) {
    if (!w)
        return;
    for (FormField *f = w->first_field; f; f = f->next)
        draw_field(w, *f);
}

void blank_fields(PopupWindow *w) {
    if (!w)
        return;
    for (FormField *f = w->first_field; f; f = f->next) {
        // Fills just the input positions; the byte after them is not touched.
        if (f->buffer)
            std::memset(f->buffer, ' ', field_length(*f));
    }
    draw_fields(w);
}

void pad_fields(PopupWindow *w) {
    if (!w)
        return;
    for (FormField *f = w->first_field; f; f = f->next) {
        if (!f->buffer)
            continue;
        std::size_t n = field_length(*f);
        // If the padded text cannot be stored within the field's capacity, the byte padding below
        // is used instead.
        if (is_utf8_field(f->charset) &&
            field_store_cells(f->buffer, f->capacity, field_cells(f->buffer, n)))
            continue;
        // "ab" in a field of four positions becomes "ab" and two blanks, with the terminator at
        // index 4.
        std::size_t have = strnlen(f->buffer, n);
        std::memset(f->buffer + have, ' ', n - have);
        f->buffer[n] = '\0';
    }
    draw_fields(w);
}

void free_fields(PopupWindow *w) {
    if (!w)
        return;
    w->fields.clear();
    // Clearing the list destroyed the fields, so both ends must be reset or they would point at
    // freed memory.
    w->first_field = nullptr;
    w->last_field = nullptr;
}

namespace {

// A left press on the frame corners gives the form keys; elsewhere it types the
// character shown there (an on/off mark flips). 0: the press means nothing.
int press_key(const PopupWindow &w, const FormField &f, const MousePress &p) {
    // Buttons 1 and 2 work anywhere on the screen, before the position is looked at.
    if (p.button == 1)
        return key_escape;
    if (p.button == 2)
        return key_down;
    if (int corner = corner_key(window_spot(w, p.column, p.row), key_f10))
        return corner;
    int ch = read_char_at(p.column, p.row);
    if (is_on_off_type(f.type) && (ch == '-' || ch == 'X'))
        return ch == '-' ? 'X' : '-';
    // Types other than 'A', 'a' and the on/off ones accept only a digit from the screen.
    bool typed = f.type == 'A' || f.type == 'a' || is_on_off_type(f.type);
    if (ch == 0 || (!typed && (ch < '0' || ch > '9')))
        return 0;
    return ch;
}

int next_field_key(PopupWindow *w, const FormField &f) {
    for (;;) {
        KeyOrPress in;
        {
            // The scope covers the wait alone and has ended by the time the windows are moved.
            const ResizeKeyScope follow_size(w->placed_serial);
            in = wait_key_or_press();
        }
        if (!in.press && in.key == key_resized) {
            // The form goes on where the new screen puts it, its cursor with it.
            windows_follow_screen();
            continue;
        }
        if (in.press) {
            // A press that means nothing is dropped and the wait goes on.
            if (int key = press_key(*w, f, *in.press))
                return key;
            continue;
        }
        int key = in.key;
        // Types 'A' and 'O' take typed letters in upper case: 'b' (98) becomes 'B' (66).
        if ((f.type == 'A' || f.type == 'O') && key >= 'a' && key <= 'z')
            key -= 'a' - 'A';
        return key;
    }
}

void place_cursor(PopupWindow *w, const FormField &f, std::size_t pos) {
    window_gotoxy(w, f.column + mask_offset(f.mask, pos), f.row);
}

} // namespace

int edit_field(PopupWindow *w, FormField *field) {
    if (!w || !field || !field->buffer)
        return key_escape;
    // The edit works on the field's own buffer, starting at position 0, so each accepted key
    // changes the caller's text at once.
    FieldEdit e{field->buffer,  field_length(*field), field->type, 0,
                field->charset, field->capacity};
    // Sets the mode to its present value just to give the cursor the matching shape.
    set_form_insert_mode(insert_mode);
    show_pointer();
    confine_pointer(w);
    int result = 0;
    while (result == 0) {
        place_cursor(w, *field, e.pos);
        int key = next_field_key(w, *field);
        // Done only after a key has arrived, so a message from the previous step stays readable
        // until then, and before this step draws.
        close_pending_popup();
        EditStep step = field_edit_key(e, key, insert_mode);
        switch (step.action) {
        case EditAction::redraw:
            draw_field_from(w, *field, step.redraw_from);
            break;
        case EditAction::stored:
            // Overwriting changes one byte, and drawing that one is enough. Inserting shifts the
            // rest, a masked field may turn earlier blanks into stars, and UTF-8 positions are not
            // single bytes, so these redraw onwards.
            if ((insert_mode && !is_on_off_type(field->type)) || field->masked ||
                is_utf8_field(field->charset)) {
                draw_field_from(w, *field, step.redraw_from);
            } else {
                place_cursor(w, *field, step.redraw_from);
                put_field_char(w, *field, field->buffer[step.redraw_from]);
            }
            break;
        case EditAction::numbers_only:
            show_error("Numbers only");
            break;
        case EditAction::no_room:
            beep();
            show_error("No room in this field for more letters");
            break;
        case EditAction::not_in_set:
            beep();
            show_error(field->charset && !platform::charset_is_cp437(*field->charset)
                           ? "That letter has no " + field->charset->name + " character"
                           : std::string("That letter has no code page 437 character"));
            break;
        case EditAction::toggle_insert:
            set_form_insert_mode(!insert_mode);
            break;
        case EditAction::done:
            // Zero is the loop's mark for still editing, so a finished step must carry a nonzero
            // key.
            result = step.result;
            break;
        case EditAction::moved:
            break;
        }
    }
    hide_pointer();
    // On any exit but Escape the whole field is drawn once more from the buffer.
    if (result != key_escape)
        draw_field(w, *field);
    return result;
}

} // namespace ui
