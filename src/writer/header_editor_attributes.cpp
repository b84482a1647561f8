// The header editor's attribute window: one X/- box per standard bit and per extra bit
// of this program. Only the named users may change Packed, since a wrong Packed bit makes
// a text unreadable.
#include "writer/header_editor.h"

#include "platform/ascii.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>

namespace writer::header_editor_detail {
namespace {

// Shows the 16 bits of attr and the low 10 bits of attr2 as one-character boxes in a form, and
// turns the boxes back into bits. edit_attributes fills the boxes from the header, lets the form
// edit them in place, and copies them back only on a key that keeps the changes, so Escape leaves
// the header as it was. choose_attribute_change runs the same window over a copy and reduces the
// outcome to the bits that differ.
constexpr int packed_bit = 9;
constexpr std::uint16_t own_extra_bits = 0x03ff; // bits 10-15 belong to other programs

// Each box is a C string of one character, because the form fields edit this storage directly; it
// has to stay in place while the form runs.
struct Boxes {
    char standard[16][2];
    char extra[10][2];
};

void fill_boxes(Boxes &b, const msgbase::MessageHeader &h) {
    for (int i = 0; i < 16; ++i) {
        b.standard[i][0] = (h.attr & (1u << i)) ? 'X' : '-';
        b.standard[i][1] = '\0';
    }
    for (int i = 0; i < 10; ++i) {
        b.extra[i][0] = (h.attr2 & (1u << i)) ? 'X' : '-';
        b.extra[i][1] = '\0';
    }
}

// Rebuilds both words from zero, so any box that does not hold X clears its bit.
void apply_boxes(const Boxes &b, msgbase::MessageHeader &h) {
    std::uint16_t attr = 0;
    std::uint16_t attr2 = 0;
    for (int i = 0; i < 16; ++i)
        if (b.standard[i][0] == 'X')
            attr = static_cast<std::uint16_t>(attr | (1u << i));
    for (int i = 0; i < 10; ++i)
        if (b.extra[i][0] == 'X')
            attr2 = static_cast<std::uint16_t>(attr2 | (1u << i));
    h.attr = attr;
    // Bits without a box are carried over: attr2 0xC003 with only box 0 set becomes 0xC000 |
    // 0x0001 = 0xC001.
    h.attr2 = static_cast<std::uint16_t>((h.attr2 & ~own_extra_bits) | attr2);
}

void build_window(ui::PopupWindow *w, Boxes &boxes, const HeaderEditorContext &c, bool stored) {
    const msgbase::MessageBaseState &base = *c.base;
    if (stored)
        ui::window_printf(w, " Msg#%u/%u %s\n", base.current_message, base.message_count,
                          area_picture(base.current_area_entry.attr).c_str());
    ui::put_label(w, 0, 1, stored ? " [X][-] ESC F7=keep F5=qsv F10=save" : " [X][-] ESC F7=keep ");
    ui::put_label(w, 1, 2, " Standard ");
    ui::put_label(w, 22, 2, " Extra ");
    for (int i = 0; i < 16; ++i) {
        ui::put_label(w, 2, 3 + i, msgbase::attr_labels[static_cast<std::size_t>(i)]);
        ui::FormField *f = ui::add_field(w, 13, 3 + i, "_", boxes.standard[i], 'O');
        ui::set_field_help(f, "fidoattr  ", 0, 0);
    }
    const bool packed_ok = may_change_packed(c);
    for (int i = 0; i < 10; ++i) {
        ui::put_label(w, 23, 3 + i, msgbase::attr2_labels[static_cast<std::size_t>(i)]);
        ui::FormField *f = ui::add_field(w, 34, 3 + i, "_", boxes.extra[i], 'O');
        ui::set_field_help(f, "morbattr  ", 0, 0);
        // The field is added all the same and only flagged, so the window still shows the bit and
        // apply_boxes finds its box filled.
        if (f && i == packed_bit && !packed_ok)
            f->skip = true;
    }
    ui::draw_fields(w);
}

} // namespace

bool may_change_packed(const HeaderEditorContext &c) {
    // Without a list or an identity nobody qualifies, and the box stays locked.
    if (!c.packed_users || !c.identity)
        return false;
    for (const std::string &name : *c.packed_users)
        if (platform::equal_nocase(platform::trim_blanks(name),
                                   platform::trim_blanks(c.identity->current_user_name)))
            return true;
    return false;
}

int edit_attributes(HeaderEditorContext &c, msgbase::MessageHeader &work, HeaderEditMode mode) {
    const bool stored = mode == HeaderEditMode::stored;
    const ui::Screen &s = ui::screen();
    // Sits in the lower right corner: on an 80 by 25 screen the window starts at column 40, row 4.
    ui::OwnedWindow w = ui::open_window(s.width - 40, s.height - 21, 21, 40);
    if (!w)
        return 0;
    ui::set_window_title(w.get(), " Message Attributes ");
    ui::show_window(w.get());
    Boxes boxes{};
    fill_boxes(boxes, work);
    build_window(w.get(), boxes, c, stored);
    for (;;) {
        int key = ui::run_form(w.get());
        if (key == ui::key_escape)
            return 0;
        if (key == ui::key_f7 || (stored && (key == ui::key_f10 || key == ui::key_f5))) {
            apply_boxes(boxes, work);
            // F5 keeps the boxes and passes F10 on to the header form; F7 and F10 keep them and
            // return 0.
            return key == ui::key_f5 ? ui::key_f10 : 0;
        }
        // The boxes are not copied back on this path, so work still holds the bits it came with.
        if (stored)
            return key; // handled by the header form as if pressed there
        ui::beep();
    }
}

} // namespace writer::header_editor_detail

namespace writer {

bool choose_attribute_change(HeaderEditorContext &c, const msgbase::MessageHeader &shown,
                             msgbase::HeaderChange &change) {
    msgbase::MessageHeader work = shown;
    // In this mode F7 and Escape both give 0, so the result tells nothing; a cancel shows as a
    // work that equals shown.
    static_cast<void>(header_editor_detail::edit_attributes(c, work, HeaderEditMode::new_message));
    const msgbase::HeaderChange between = msgbase::header_change_between(shown, work);
    change = msgbase::HeaderChange{};
    change.attr_mask = between.attr_mask;
    // The Packed bit tells how a text is stored; set on many texts at once it would make
    // them unreadable, so it is never part of the change.
    change.attr2_mask = static_cast<std::uint16_t>(between.attr2_mask & ~msgbase::attr2_packed);
    // Whole words are copied, the Packed bit included; the masks above name the bits that are
    // meant.
    change.values.attr = work.attr;
    change.values.attr2 = work.attr2;
    return !msgbase::header_change_is_empty(change);
}

} // namespace writer
