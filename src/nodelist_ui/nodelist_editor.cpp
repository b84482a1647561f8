// The nodelist editor: an address form that finds the node through the index, then a
// form over its record, written back over the same 125 bytes.
#include "nodelist_ui/nodelist_editor.h"

#include "msgbase/charset.h"

#include "nodelist/node_record.h"
#include "nodelist_ui/lookup.h"
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>

namespace nodelist {
namespace {

// Lets the user change one compiled nodelist record at a time. An address typed in a first form is
// looked up in the in-memory index, the raw record at that position is read, and its values are
// copied into text buffers that a second form edits directly. F10 there lays the texts over a copy
// of the raw bytes and writes it back to the same position. The position and bytes travel together
// because a compiler may replace the files meanwhile: the bytes still tell which node was opened,
// so it can be found again.
struct FoundNode {
    std::uint32_t index = 0;
    NodeBytes bytes{};
};

// The form's copies of one record's values, each with room for its field and a terminator.
struct RecordTexts {
    // Each size is the width of the field's mask in open_record_form plus one: three characters of
    // type and a terminator make 4. Change the two together, since the form types straight into
    // these arrays.
    char type[4];
    char name[21];
    char place[41];
    char phone[41];
    char password[9];
    char flags[6];
    char baud[6];
    char cost[6];
};

// The largest 16-bit value, 65535, fills the five characters and leaves the sixth for the
// terminator.
void put_number(std::array<char, 6> &text, unsigned value) {
    std::snprintf(text.data(), text.size(), "%u", value);
}

// N is deduced from the array, so a text too long for its field is cut to N - 1 characters and
// still terminated.
template <std::size_t N> void put_text(char (&buffer)[N], const std::string &text) {
    std::snprintf(buffer, N, "%s", text.c_str());
}

// Drops the blanks at the end, so that "Ann   " is stored as "Ann" and a field of blanks as an
// empty text. Leading blanks stay. strnlen keeps the scan inside the buffer.
template <std::size_t N> std::string trimmed_text(const char (&buffer)[N]) {
    std::string s(buffer, strnlen(buffer, N));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The fields type into the session's own arrays, so the session must outlive the window, and the
// last address is still there when the form opens again. An empty window means it could not be
// opened.
ui::OwnedWindow open_address_form(NodelistSession &s) {
    // The current address is offered only while the zone reads as 0; an address typed earlier is
    // kept.
    if (ui::leading_number(s.edit_zone.data()) == 0 && s.current_address) {
        put_number(s.edit_zone, s.current_address->zone);
        put_number(s.edit_net, s.current_address->net);
        put_number(s.edit_node, s.current_address->node);
    }
    ui::OwnedWindow owned = ui::open_window(4, ui::screen().height - 8, 6, 32);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return owned;
    ui::set_window_title(w, " Nodelist Editor ");
    ui::show_window(w);
    ui::put_label(w, 0, 0, " F10=edit F9=list ESC=abort");
    ui::put_label(w, 1, 1, "Zone:");
    ui::put_label(w, 1, 2, "Net:");
    ui::put_label(w, 1, 3, "Node:");
    ui::set_field_help(ui::add_field(w, 7, 1, "_____", s.edit_zone.data(), 'N'), "zoneedit  ", 0,
                       0);
    ui::set_field_help(ui::add_field(w, 7, 2, "_____", s.edit_net.data(), 'N'), "netedit   ", 0, 0);
    ui::set_field_help(ui::add_field(w, 7, 3, "_____", s.edit_node.data(), 'N'), "nodeedit  ", 0,
                       0);
    ui::pad_fields(w);
    return owned;
}

// The node's record through a fresh index, or nothing (after its message).
std::optional<FoundNode> find_node_record(NodelistSession &s, const NodeQuery &q) {
    refresh_nodelist(s);
    // A local stop position, so that this search does not move the session's walk_position.
    std::uint32_t stopped = 0;
    // lookup_show asks for an exact match of zone, net and node, searched from the first record;
    // the 0 passed as walk position is not used in this mode.
    auto i = s.index ? find_node(*s.index, q, lookup_show, 0, stopped) : std::nullopt;
    if (!i) {
        ui::show_note(" Can't find requested node. ");
        ui::wait_key_and_dismiss();
        return std::nullopt;
    }
    FoundNode found;
    found.index = *i;
    switch (read_indexed_node(s.dir, *s.index, *i, found.bytes)) {
    case NodeIo::ok:
        return found;
    case NodeIo::cannot_open:
        ui::show_error(" Can't open QNL_DAT.BBS ");
        ui::wait_key_and_dismiss();
        break;
    case NodeIo::failed:
        ui::show_error(" Read Error ");
        break;
    // The index is not read again here; the refresh at the top of the next search does that.
    case NodeIo::other_node:
        ui::show_error(node_mismatch_text);
        ui::wait_key_and_dismiss();
        break;
    }
    return std::nullopt;
}

std::optional<FoundNode> find_typed_node(NodelistSession &s) {
    return find_node_record(
        s, NodeQuery{static_cast<std::uint16_t>(ui::leading_number(s.edit_zone.data())),
                     static_cast<std::uint16_t>(ui::leading_number(s.edit_net.data())),
                     static_cast<std::uint16_t>(ui::leading_number(s.edit_node.data()))});
}

// A number cut to its field's width, as the form would cut it.
template <std::size_t N> void put_number_text(char (&buffer)[N], const char *format, long v) {
    // Room for any 64-bit long: 19 digits, a sign and the terminator take 21. Cutting happens in
    // the second step, where 12345 for a char[4] becomes "123".
    char text[24];
    std::snprintf(text, sizeof text, format, v);
    std::snprintf(buffer, N, "%.*s", static_cast<int>(N - 1), text);
}

void texts_from_record(RecordTexts &t, const NodeRecord &r) {
    put_number_text(t.type, "%-ld", r.type);
    put_text(t.name, r.name);
    put_text(t.place, r.place);
    put_text(t.phone, r.phone);
    put_text(t.password, r.password); // drawn masked
    put_number_text(t.flags, "%-ld", r.flags);
    put_number_text(t.baud, "%-ld", r.baud);
    put_number_text(t.cost, "%-ld", r.cost);
}

// Only the fields the form shows change; every other byte of the record stays as read.
void record_from_texts(NodeBytes &bytes, const RecordTexts &t) {
    bytes[0] = static_cast<unsigned char>(ui::leading_number(t.type));
    put_counted_text(bytes, name_field, trimmed_text(t.name));
    put_counted_text(bytes, place_field, trimmed_text(t.place));
    put_counted_text(bytes, phone_field, trimmed_text(t.phone));
    put_counted_text(bytes, password_field, trimmed_text(t.password));
    // Low byte first: a cost of 300 (0x012C) puts 0x2C at 123 and 0x01 at 124, the last byte of
    // the record.
    auto put16 = [&bytes](std::size_t at, long v) {
        bytes[at] = static_cast<unsigned char>(v & 0xff);
        bytes[at + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
    };
    put16(119, ui::leading_number(t.flags));
    put16(121, ui::leading_number(t.baud));
    put16(123, ui::leading_number(t.cost));
}

// The fields point into t rather than copying it, so t must outlive the returned window.
ui::OwnedWindow open_record_form(RecordTexts &t, const NodeRecord &r) {
    const int height = 14;
    ui::OwnedWindow owned = ui::open_window(4, ui::screen().height - height, height, 58);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return owned;
    ui::set_window_title(w, " Nodelist Editor ");
    ui::show_window(w);
    ui::put_label(w, 0, 0, " F10 to change or ESC to abort");
    struct Line {
        const char *label;
        const char *mask;
        char *buffer;
        char type;
        const char *help;
        bool masked = false;
        bool in_charset = false; // names and places are in the sysop's set, CHARSET
    };
    const Line lines[] = {
        {"Type:", "___", t.type, 'N', "typeedit  "},
        {"Name:", "____________________", t.name, 'a', "nameedit  ", false, true},
        {"City:", "________________________________________", t.place, 'a', "cityedit  ", false,
         true},
        {"Phone:", "________________________________________", t.phone, 'N', "phoneedit "},
        {"Pwd:", "________", t.password, 'a', "passedit  ", true},
        {"Flags:", "_____", t.flags, 'N', "flagedit  "},
        {"Baud:", "_____", t.baud, 'N', "baudedit  "},
        {"Cost:", "_____", t.cost, 'N', "costedit  "},
    };
    int row = 1;
    for (const Line &l : lines) {
        ui::put_label(w, 1, row, l.label);
        ui::FormField *f = ui::add_field(w, 9, row, l.mask, l.buffer, l.type);
        ui::set_field_help(f, l.help, 0, 0);
        if (f)
            f->masked = l.masked;
        // A record holds one byte a letter: only a single-byte set can be typed into it.
        if (f && l.in_charset &&
            msgbase::default_charset().kind == platform::CharsetKind::single_byte)
            f->charset = &msgbase::default_charset();
        ++row;
    }
    ui::window_gotoxy(w, 2, 10);
    ui::window_printf(w, "Editting %u:%u/%01u\n", r.zone, r.net, r.node);
    ui::pad_fields(w);
    return owned;
}

// False while the record form must go on (after its message).
bool write_record(NodelistSession &s, FoundNode &found, const RecordTexts &t) {
    // Works on a copy, so found keeps the bytes as read and a failed write can be tried again from
    // them.
    FoundNode changed = found;
    record_from_texts(changed.bytes, t);
    NodeIo io = write_node_bytes(s.dir, changed.index, changed.bytes);
    if (io == NodeIo::other_node) {
        // Recompiled while the form was open: the node's fields go to where it is now,
        // over its new record.
        IndexRecord at = node_address(found.bytes);
        // Searches by the address in the bytes first read, not by the old position, which may now
        // belong to another node. If the node is gone, its message has been shown and found stays
        // as it was.
        auto moved = find_node_record(s, NodeQuery{at.zone, at.net, at.node});
        if (!moved)
            return false;
        // Handed back to the caller too, so a further F10 starts from the new position and bytes.
        found = *moved;
        changed = found;
        record_from_texts(changed.bytes, t);
        io = write_node_bytes(s.dir, changed.index, changed.bytes);
    }
    switch (io) {
    case NodeIo::ok:
        return true;
    case NodeIo::cannot_open:
        ui::show_error(" Can't open QNL_DAT.BBS ");
        break;
    case NodeIo::failed:
        ui::show_error(" Write Error ");
        break;
    // Replaced once more since the second read. There is no third attempt here; the form stays
    // open and F10 tries again.
    case NodeIo::other_node:
        ui::show_error(node_mismatch_text);
        break;
    }
    ui::wait_key_and_dismiss();
    return false;
}

// t is declared before the window, so it is destroyed after it and the fields never point at dead
// buffers. Escape leaves without writing; a failed write returns to the form with the typed texts
// intact.
void edit_record(NodelistSession &s, FoundNode &found) {
    NodeRecord r = node_decode(found.bytes);
    RecordTexts t{};
    texts_from_record(t, r);
    ui::OwnedWindow owned = open_record_form(t, r);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return;
    for (;;) {
        int key = ui::run_form(w);
        if (key == ui::key_escape)
            break;
        if (key != ui::key_f10)
            continue;
        if (write_record(s, found, t))
            break;
    }
}

} // namespace

void edit_nodelist(NodelistSession &s) {
    if (!nodelist_ready_or_say(s))
        return;
    // Each round is one address form and, once a node is found, one record form; leaving the
    // record form by either key brings the address form back.
    for (;;) {
        ui::OwnedWindow owned = open_address_form(s);
        ui::PopupWindow *w = owned.get();
        if (!w)
            return;
        std::optional<FoundNode> found;
        for (;;) {
            int key = ui::run_form(w);
            if (key == ui::key_escape)
                break;
            if (key == ui::key_f9) {
                // The scanner keeps its own zone and net texts, so listing nodes leaves the
                // address typed here unchanged.
                scan_nodelist(s);
                continue;
            }
            if (key != ui::key_f10)
                continue;
            found = find_typed_node(s);
            // A failed search has shown its message, and the address form goes on for another try.
            if (found)
                break;
        }
        owned.reset(); // before the record form opens
        // Still empty only when Escape ended the address form.
        if (!found)
            return;
        edit_record(s, *found);
    }
}

} // namespace nodelist
