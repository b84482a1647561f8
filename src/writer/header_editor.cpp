// The header editor's window, form and main loop. The form edits text copies of the
// header's fields; nothing reaches the header until F10, so Escape and moving to another
// message drop what was typed.
#include "writer/header_editor.h"

#include "msgbase/charset.h"
#include "nodelist_ui/lookup.h"
#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "tools/address_book_ui.h"
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "writer/macro.h"
#include "writer/writer_context.h"

#include <cstdio>
#include <cstring>

namespace writer {
namespace {

using msgbase::MessageHeader;

// One text copy per field, each with room for its field and a terminator; the names and
// subject have room for their record's bytes of UTF-8 and a blank per position besides.
struct HeaderTexts {
    // The sizes follow the form: 35 positions take 2 * 35 + 1 = 71 bytes, 63 take 2 * 63 + 1 =
    // 127, and the date has 19 characters and a terminator.
    char from[71], to[71], subj[127], date[20], timesread[11];
    // Five digits and a terminator, enough for 65,535, the largest value a 16-bit address part can
    // have.
    char dest_zone[6], dest_net[6], dest_node[6], dest_point[6];
    char orig_zone[6], orig_net[6], orig_node[6], orig_point[6];
    char cost[6], domain[37];
};

// What one run of the dialog works on. The form fields carry a pointer to this object as their
// context, and destination and origin point into t, so it must stay where it is for as long as the
// window lives; a copy would still point at the first object's buffers.
struct Editor {
    HeaderEditorContext &c;
    HeaderEditMode mode;
    MessageHeader work;   // the header as shown; the texts are copied into it on F10
    MessageHeader loaded; // the stored header as read, so F10 writes only what was edited
    HeaderTexts t{};
    // Stored mode: the set the shown message's names are in, as its text names it.
    platform::Charset stored_set;
    nodelist::AddressFields destination;
    nodelist::AddressFields origin;
    bool stored() const {
        return mode == HeaderEditMode::stored;
    }
};

// Cuts the text to N - 1 bytes and always terminates it. The cut counts bytes, not characters.
template <std::size_t N> void put_text(char (&buffer)[N], const std::string &text) {
    std::snprintf(buffer, N, "%s", text.c_str());
}

// Formats into a roomy buffer first, then cuts to the field, so a long value cannot run past N.
// With "%-5ld" the value 12 becomes "12" and three blanks, which fills a five-digit field and
// covers older digits.
template <std::size_t N> void put_number(char (&buffer)[N], const char *format, long value) {
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    std::snprintf(buffer, N, "%.*s", static_cast<int>(N - 1), text);
}

// The form pads its fields with blanks, which must not reach the header. Only blanks at the end
// go, those inside stay, and a field of nothing but blanks gives an empty string. strnlen keeps
// the read inside the buffer even without a terminator.
template <std::size_t N> std::string without_trailing_blanks(const char (&buffer)[N]) {
    std::string s(buffer, strnlen(buffer, N));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Keeps the low 16 bits: a typed 70000 becomes 70000 - 65536 = 4464.
std::uint16_t number_of(const char *text) {
    return static_cast<std::uint16_t>(ui::leading_number(text));
}

// Fills every buffer from work and so replaces whatever was typed. It runs once after each load,
// not on a redraw, which is why typed text survives the attribute window.
void texts_from_header(Editor &e) {
    const MessageHeader &h = e.work;
    HeaderTexts &t = e.t;
    put_text(t.from, h.from);
    put_text(t.to, h.to);
    put_text(t.subj, h.subj);
    put_text(t.date, h.date);
    put_number(t.timesread, "%ld", h.timesread);
    put_number(t.dest_zone, "%ld", h.dest_zone);
    put_number(t.dest_net, "%ld", h.dest_net);
    put_number(t.dest_node, "%ld", h.dest_node);
    put_number(t.dest_point, "%ld", h.dest_point);
    put_number(t.orig_zone, "%ld", h.orig_zone);
    put_number(t.orig_net, "%ld", h.orig_net);
    put_number(t.orig_node, "%ld", h.orig_node);
    put_number(t.orig_point, "%ld", h.orig_point);
    put_number(t.cost, "%ld", h.cost);
    // The domain is no part of MessageHeader; it lives in a string of the context, which may be
    // absent.
    put_text(t.domain, e.c.destination_domain ? *e.c.destination_domain : std::string());
}

// Numbers are taken as typed, without range checks: above 65,535 they wrap.
void header_from_texts(Editor &e) {
    // Only fields with a place in the form are overwritten. The attribute words and the text
    // length in work stay as they are, so changes made with F7 are kept.
    MessageHeader &h = e.work;
    const HeaderTexts &t = e.t;
    h.from = without_trailing_blanks(t.from);
    h.to = without_trailing_blanks(t.to);
    h.subj = without_trailing_blanks(t.subj);
    // Unlike the names and the subject, the date keeps its trailing blanks.
    h.date = std::string(t.date, strnlen(t.date, sizeof t.date));
    h.timesread = number_of(t.timesread);
    h.dest_zone = number_of(t.dest_zone);
    h.dest_net = number_of(t.dest_net);
    h.dest_node = number_of(t.dest_node);
    h.dest_point = number_of(t.dest_point);
    h.orig_zone = number_of(t.orig_zone);
    h.orig_net = number_of(t.orig_net);
    h.orig_node = number_of(t.orig_node);
    h.orig_point = number_of(t.orig_point);
    h.cost = number_of(t.cost);
    // Stored mode has no domain field on the form, so there is nothing to take over.
    if (e.stored() || !e.c.destination_domain)
        return;
    // A domain left blank is replaced by that of the user's own current address; without an
    // identity it stays empty.
    std::string domain(
        platform::trim_blanks(std::string_view(t.domain, strnlen(t.domain, sizeof t.domain))));
    *e.c.destination_domain =
        domain.empty() && e.c.identity ? e.c.identity->current_address.domain : domain;
}

// Valid only for fields whose context add_fields has set. Every field given a help, key or check
// function from this file needs that pointer.
Editor &editor_of(ui::FormField &f) {
    return *static_cast<Editor *>(f.context);
}

// Writes 6 bytes, so it may serve only the five-digit fields. Zone 2 is stored as "2" and four
// blanks.
void own_number(ui::FormField &f, std::uint16_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%-5u", v);
    std::snprintf(f.buffer, 6, "%.5s", text);
}

// Returns a reference, so the empty address used when there is no identity is static and outlives
// the call.
const msgbase::NetAddress &own_address(ui::FormField &f) {
    static const msgbase::NetAddress none;
    const msgbase::Identity *id = editor_of(f).c.identity;
    return id ? id->current_address : none;
}

// The F1 functions of the fields that have one instead of help.
void put_user_name(ui::FormField &f) {
    const msgbase::Identity *id = editor_of(f).c.identity;
    std::snprintf(f.buffer, 36, "%-35.35s", id ? id->current_user_name.c_str() : "");
}
// Given to the To field only in a net area; elsewhere that field has a help text. The lookup gets
// what is typed so far and the destination's buffers.
void find_user(ui::FormField &f) {
    Editor &e = editor_of(f);
    if (e.c.nodelist)
        nodelist::find_fido_user(*e.c.nodelist, std::string_view(f.buffer), e.destination);
}
// At most n bytes, in UTF-8 never ending inside a sequence.
std::string whole_characters(std::string s, std::size_t n, const platform::Charset &set) {
    // From here on s is longer than n, so s[n] below is a real byte.
    if (s.size() <= n)
        return s;
    if (set.kind != platform::CharsetKind::utf8) {
        s.resize(n);
        return s;
    }
    // s[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back to the lead byte, which is dropped too. With n =
    // 35 and a two-byte letter at offsets 34 and 35, end goes from 35 to 34 and 34 bytes remain.
    std::size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xc0) == 0x80)
        --end;
    s.resize(end);
    return s;
}

// F5 in the To field: an entry of the address book fills the addressee, the destination
// and, where the entry has them, the subject, the domain and the set the message is written
// in. Its name is turned into that set, the one the header is stored in.
// The message being written goes over into an addressee's own set with the sender's name
// and the subject typed so far; into UTF-8 when that set lacks some of their letters.
void take_message_set(Editor &e, const platform::Charset &wanted) {
    // A reference to the context's set, which must not be null here; fill_from_book checks it
    // before the call.
    platform::Charset &set = *e.c.text_set;
    if (platform::charset_same(set, wanted))
        return;
    // Both texts must be decoded while set still names the encoding their bytes are in; it is
    // replaced only in the last step.
    const std::u32string from = platform::charset_decode(set, without_trailing_blanks(e.t.from));
    const std::u32string subj = platform::charset_decode(set, without_trailing_blanks(e.t.subj));
    const platform::Charset own =
        platform::charset_holds_all(wanted, from) && platform::charset_holds_all(wanted, subj)
            ? wanted
            : *platform::charset_named("UTF-8");
    // The width pads to 35 bytes and the text was cut to at most 35 before, so the buffer always
    // has room.
    std::snprintf(e.t.from, sizeof e.t.from, "%-35s",
                  whole_characters(platform::charset_encode(own, from), 35, own).c_str());
    std::snprintf(e.t.subj, sizeof e.t.subj, "%-63s",
                  whole_characters(platform::charset_encode(own, subj), 63, own).c_str());
    // The name and subject fields hold a pointer to this same object as their charset, so the
    // assignment changes the set they work in without rebuilding the form.
    set = own;
}

// Works on the form's buffers only: the header sees the entry on F10, as if it had been typed. The
// sets in the context, however, change at once.
void fill_from_book(ui::FormField &f) {
    Editor &e = editor_of(f);
    if (e.c.address_book.empty()) {
        ui::beep();
        return;
    }
    const std::optional<msgbase::AddressEntry> entry = tools::pick_address_entry(e.c.address_book);
    if (!entry)
        return;
    static const platform::Charset utf8 = *platform::charset_named("UTF-8");
    const bool writing = e.mode == HeaderEditMode::new_message;
    // The set this entry asks for. It stays empty outside new_message mode, when the entry names
    // no set or an unknown one, and when the message's present set holds its letters.
    std::optional<platform::Charset> own;
    if (writing && !entry->charset.empty())
        own = platform::charset_named(entry->charset);
    // A name or subject in letters the message's set lacks would be stored as '?'.
    if (writing && !own && e.c.text_set &&
        !(platform::charset_holds_all(*e.c.text_set, platform::charset_decode(utf8, entry->name)) &&
          platform::charset_holds_all(*e.c.text_set,
                                      platform::charset_decode(utf8, entry->subject))))
        own = utf8;
    if (own && e.c.text_set)
        take_message_set(e, *own);
    // Read after take_message_set, which may have settled on UTF-8 instead of the entry's set.
    // With no set in the context the order is the entry's own set, then the area's.
    const platform::Charset &set = e.c.text_set ? *e.c.text_set
                                   : own        ? *own
                                                : msgbase::area_charset(e.c.base->current_area);
    // Converted first and cut afterwards, since the limit of 35 counts bytes in the target set: a
    // letter may take one byte in one set and two in another.
    const std::string name =
        whole_characters(platform::charset_convert(utf8, set, entry->name), 35, set);
    std::snprintf(e.t.to, sizeof e.t.to, "%-35.35s", name.c_str());
    const msgbase::NetAddress &a = entry->address;
    put_number(e.t.dest_zone, "%-5ld", a.zone);
    put_number(e.t.dest_net, "%-5ld", a.net);
    put_number(e.t.dest_node, "%-5ld", a.node);
    put_number(e.t.dest_point, "%-5ld", a.point);
    // An entry without a subject leaves the typed one alone; the domain below is treated the same
    // way.
    if (!entry->subject.empty()) {
        const std::string subj =
            whole_characters(platform::charset_convert(utf8, set, entry->subject), 63, set);
        std::snprintf(e.t.subj, sizeof e.t.subj, "%-63.63s", subj.c_str());
    }
    if (!e.stored() && !a.domain.empty())
        std::snprintf(e.t.domain, sizeof e.t.domain, "%-36.36s", a.domain.c_str());
    if (writing && e.c.message_charset)
        *e.c.message_charset = own ? own->name : "";
    // The buffers were changed behind the form's back, so the fields have to be drawn again.
    if (e.destination.form)
        ui::draw_fields(e.destination.form);
    if (e.c.nodelist)
        nodelist::check_destination(*e.c.nodelist, "", e.destination);
}

// 19 characters and a terminator, exactly the size of the date buffer. The time is that of the key
// press.
void put_date(ui::FormField &f) {
    std::snprintf(f.buffer, 20, "%-19.19s",
                  msgbase::header_date_text(platform::clock().local_time()).c_str());
}
void put_own_zone(ui::FormField &f) {
    own_number(f, own_address(f).zone);
}
void put_own_net(ui::FormField &f) {
    own_number(f, own_address(f).net);
}
void put_own_node(ui::FormField &f) {
    own_number(f, own_address(f).node);
}
void put_own_point(ui::FormField &f) {
    own_number(f, own_address(f).point);
}
void put_own_domain(ui::FormField &f) {
    std::snprintf(f.buffer, 37, "%-36.36s", own_address(f).domain.c_str());
}

// The result is 0 whatever the lookup finds, and also when there is no nodelist. The same holds
// for check_origin_node.
int check_destination_node(ui::FormField &f) {
    Editor &e = editor_of(f);
    if (e.c.nodelist)
        nodelist::check_destination(*e.c.nodelist, std::string_view(f.buffer), e.destination);
    return 0;
}
int check_origin_node(ui::FormField &f) {
    Editor &e = editor_of(f);
    if (e.c.nodelist)
        nodelist::show_origin_node(*e.c.nodelist, e.origin);
    return 0;
}

constexpr const char mask5[] = "_____";

// One row of the table in add_fields. Each row sets exactly one of help and help_function and
// leaves the other null.
struct FieldSpec {
    int row, column;
    const char *mask;
    char *buffer;
    char type;
    const char *help;
    void (*help_function)(ui::FormField &);
    int (*validate)(ui::FormField &);
};

std::string input_mask(std::size_t n) {
    return std::string(n, '_');
}

void add_fields(ui::PopupWindow *w, Editor &e, bool net_area) {
    // Static because the pointers from c_str() go into the fields, and the form runs after this
    // function has returned.
    static const std::string mask35 = input_mask(35), mask63 = input_mask(63),
                             mask19 = input_mask(19), mask10 = input_mask(10),
                             mask36 = input_mask(36);
    HeaderTexts &t = e.t;
    const FieldSpec fields[] = {
        {2, 26, mask35.c_str(), t.from, 'a', nullptr, put_user_name, ui::check_not_blank},
        {3, 26, mask35.c_str(), t.to, 'a', net_area ? nullptr : "to        ",
         net_area ? find_user : nullptr, ui::check_not_blank},
        {5, 3, mask63.c_str(), t.subj, 'a', "subj      ", nullptr, ui::check_not_blank},
        {6, 26, mask19.c_str(), t.date, 'a', nullptr, put_date, ui::check_not_blank},
        {7, 26, mask10.c_str(), t.timesread, 'N', "timesread ", nullptr, nullptr},
        {8, 26, mask5, t.dest_zone, 'N', "d_zone    ", nullptr, nullptr},
        {9, 26, mask5, t.dest_net, 'N', "dest_net  ", nullptr, nullptr},
        {10, 26, mask5, t.dest_node, 'N', "dest_node ", nullptr, check_destination_node},
        {11, 26, mask5, t.dest_point, 'N', "d_point   ", nullptr, nullptr},
        {12, 26, mask5, t.orig_zone, 'N', nullptr, put_own_zone, nullptr},
        {13, 26, mask5, t.orig_net, 'N', nullptr, put_own_net, nullptr},
        {14, 26, mask5, t.orig_node, 'N', nullptr, put_own_node, check_origin_node},
        {15, 26, mask5, t.orig_point, 'N', nullptr, put_own_point, nullptr},
        {16, 18, mask5, t.cost, 'N', "cost      ", nullptr, nullptr},
    };
    for (const FieldSpec &s : fields) {
        // add_field takes the column before the row, the reverse of the table's order. A field
        // that could not be made is skipped; its buffer keeps the loaded value, so F10 writes that
        // value back unchanged.
        ui::FormField *f = ui::add_field(w, s.column, s.row, s.mask, s.buffer, s.type);
        if (!f)
            continue;
        if (s.help)
            ui::set_field_help(f, s.help, 0, 0);
        f->help_function = s.help_function;
        f->validate = s.validate;
        f->context = &e;
        // The rows are told apart by buffer address, so the table may be reordered freely.
        if (s.buffer == t.from || s.buffer == t.to || s.buffer == t.subj) {
            // The message's own set comes first, then in stored mode the set found for the shown
            // message. stored_set belongs to the Editor, so the pointer stays good while load
            // replaces its value.
            f->charset = e.c.text_set ? e.c.text_set : e.stored() ? &e.stored_set : nullptr;
            // A UTF-8 field takes letters while their bytes fit the record's field.
            f->capacity =
                (s.buffer == t.subj ? msgbase::subj_field_size : msgbase::from_field_size) - 1;
        }
        if (s.buffer == t.to) {
            f->field_key = ui::key_f5;
            f->key_function = fill_from_book;
        }
    }
    if (!e.stored()) {
        ui::FormField *f = ui::add_field(w, 40, 16, mask36.c_str(), t.domain, 'a');
        if (f) {
            ui::set_field_help(f, "destdomain", 0, 0);
            f->help_function = put_own_domain;
            f->context = &e;
        }
    }
}

// The rows must match those in add_fields. The subject is the exception: its label is on row 4 and
// its field on row 5, to leave room for 63 characters.
void put_labels(ui::PopupWindow *w, bool stored) {
    struct Label {
        int row;
        const char *text;
    };
    static const Label labels[] = {
        {2, "From:"},
        {3, "To:"},
        {4, "Subj:"},
        {6, "Date:"},
        {7, "Times Read:"},
        {8, "Destination zone #:"},
        {9, "Destination net #:"},
        {10, "Destination node #:"},
        {11, "Destination point #:"},
        {12, "Origin zone #:"},
        {13, "Origin net #:"},
        {14, "Origin node #:"},
        {15, "Origin point #:"},
        {16, "Message cost:"},
    };
    for (const Label &l : labels)
        ui::put_label(w, 2, l.row, l.text);
    if (!stored)
        ui::put_label(w, 26, 16, "Dest. domain:");
}

// The words of the set bits a reader cares about most.
std::string flag_words(const MessageHeader &h) {
    // `extra` selects attr2 instead of attr as the word the bit is tested in. The table's order is
    // the order on screen: a private echo message gives "Private. Echomail. ".
    struct Word {
        bool extra;
        std::uint16_t bit;
        const char *word;
    };
    static const Word words[] = {
        {false, msgbase::attr_private, "Private."}, {true, msgbase::attr2_anonymous, "Anon."},
        {true, msgbase::attr2_net, "Netmail."},     {false, msgbase::attr_freq, "FReq."},
        {false, msgbase::attr_file, "Attach."},     {false, msgbase::attr_update_rq, "UReq."},
        {true, msgbase::attr2_echo, "Echomail."},   {true, msgbase::attr2_deleted, "Del."},
        {false, msgbase::attr_local, "Local."},     {true, msgbase::attr2_keep, "Keep."},
    };
    std::string s;
    for (const Word &w : words)
        if (((w.extra ? h.attr2 : h.attr) & w.bit) != 0)
            s += std::string(w.word) + " ";
    return s;
}

// Draws everything inside the frame, so it is used both for a new message and after another window
// covered this one. It changes no header field.
void draw_contents(ui::PopupWindow *w, Editor &e) {
    ui::clear_window(w);
    ui::window_gotoxy(w, 0, 0);
    const msgbase::MessageBaseState &base = *e.c.base;
    std::string picture = area_picture(base.current_area_entry.attr);
    if (e.stored()) {
        ui::window_printf(w, " Message #%u of %u--PageUp/Dn to move  %s\n", base.current_message,
                          base.message_count, picture.c_str());
        ui::window_puts(w, " F1=help, F2=DOS, F6=nodes, F7=attrs, F8=areas, F9=msgs, F10=save, "
                           "ESC=exit");
        ui::put_label(w, 2, 17, "");
        // The stored length counts one byte more than is shown. Zero is tested first because
        // subtracting 1u from it would wrap to a huge number.
        ui::window_printf(w, "Message text: %u bytes",
                          e.work.text_length > 0 ? e.work.text_length - 1u : 0u);
    } else {
        ui::window_printf(w, " Prepare new message header  %s\n", picture.c_str());
        ui::window_puts(w, " F1=help, F2=DOS, F5=book, F6=nodes, F7=attrs, F10=save, ESC=exit");
    }
    put_labels(w, e.stored());
    // Taken from work, so attribute changes made with F7 show here before they are saved.
    ui::put_label(w, 2, 18, flag_words(e.work).c_str());
    ui::put_label(w, 2, 19, msgbase::header_attribute_picture(e.work).c_str());
    ui::pad_fields(w);
}

// F6: the destination's or the origin's nodelist entry, as the form holds them.
void node_information(Editor &e) {
    if (!e.c.nodelist || !nodelist::nodelist_available(*e.c.nodelist)) {
        ui::show_note(" No nodelist available. ");
        ui::wait_key_and_dismiss();
        return;
    }
    ui::show_note(" [D]estination or [O]rigin node? [D] ");
    int key = ui::wait_prompt_key(ui::pending_popup());
    ui::close_pending_popup();
    // Any key other than O, Escape included, means the destination.
    bool origin = key == 'o' || key == 'O';
    // The query is built from the form's buffers, so it follows numbers typed but not yet saved.
    int cost = nodelist::show_node_info(*e.c.nodelist,
                                        nodelist::address_query(origin ? e.origin : e.destination));
    // The cost field is overwritten for an origin node too; a negative result is entered as 0.
    put_number(e.t.cost, "%-5ld", cost < 0 ? 0 : cost);
}

// `slot` is 0 for Alt-F1 up to 9 for Alt-F10. A missing table, an empty command or a missing hook
// gives the bell.
void run_function_key(Editor &e, int slot) {
    const auto *commands = e.c.function_key_commands;
    if (!commands || (*commands)[static_cast<std::size_t>(slot)].empty() || !e.c.hooks.shell_out) {
        ui::beep();
        return;
    }
    e.c.hooks.shell_out(
        e.c.hooks.context,
        expand_shell_command((*commands)[static_cast<std::size_t>(slot)], *e.c.base));
}

// A missing hook sounds the bell and counts as false, so the caller treats it like a selection
// that was given up. The hook's return type picks between this overload and the next.
bool call(const Editor &e, bool (*hook)(void *context)) {
    if (!hook) {
        ui::beep();
        return false;
    }
    return hook(e.c.hooks.context);
}

void call(const Editor &e, void (*hook)(void *context)) {
    if (hook)
        hook(e.c.hooks.context);
    else
        ui::beep();
}

// stay keeps the form and its texts, reload reads the current message and builds the form anew,
// leave ends the dialog.
enum class Next { stay, reload, leave };

// The keys that move through the stored messages; the bell in the other modes.
Next move_key(Editor &e, int key) {
    msgbase::MessageBaseState &b = *e.c.base;
    if (!e.stored()) {
        ui::beep();
        return Next::stay;
    }
    const std::uint16_t n = b.message_count;
    switch (key) {
    case ui::key_page_down:
    case ui::key_ctrl_page_down:
        // Both directions wrap around: with 5 messages, down from 5 goes to 1 and up from 1 goes
        // to 5.
        b.current_message =
            b.current_message >= n ? 1 : static_cast<std::uint16_t>(b.current_message + 1);
        break;
    case ui::key_page_up:
    case ui::key_ctrl_page_up:
        b.current_message =
            b.current_message <= 1 ? n : static_cast<std::uint16_t>(b.current_message - 1);
        break;
    case ui::key_home:
    case ui::key_ctrl_home:
        b.current_message = 1;
        break;
    case ui::key_end:
    case ui::key_ctrl_end:
        b.current_message = n;
        break;
    case ui::key_f8:
        if (!call(e, e.c.hooks.select_area))
            return Next::stay;
        // Another area starts at its first message; 0 stands for no message when it is empty.
        b.current_message = b.message_count > 0 ? 1 : 0;
        break;
    case ui::key_f9:
        if (!call(e, e.c.hooks.select_message))
            return Next::stay;
        break;
    default:
        break;
    }
    // Tests the count in the base and not n, which was read before F8 could change the area.
    return b.message_count == 0 ? Next::leave : Next::reload;
}

// False when the header could not be stored: the form stays with what was typed.
bool save(Editor &e, MessageHeader &header) {
    header_from_texts(e);
    // The caller gets the edited copy in every mode. For a new or re-edited message nothing is
    // written to the base here, so this copy is how the edit gets out.
    header = e.work;
    if (!e.stored())
        return true;
    // A failure leaves the reader showing what is stored, and the form what was typed.
    if (msgbase::change_current_header(*e.c.base, msgbase::header_change_between(e.loaded, e.work)))
        return true;
    if (ui::pending_popup()) // the failure's message stays until a key
        ui::wait_key_and_dismiss();
    return false;
}

// What one key that ended the form does; `redraw` when the window must be drawn again.
Next act(Editor &e, MessageHeader &header, int key, bool &redraw) {
    switch (key) {
    case ui::key_f10:
        if (!save(e, header))
            return Next::stay;
        // After a save the stored message is read again, so the form then shows the record as it
        // now stands.
        return e.stored() ? Next::reload : Next::leave;
    case ui::key_escape:
        return Next::leave;
    case ui::key_f7: {
        // Edits the attributes directly in work. A nonzero result is a key still to be handled,
        // and it runs through act as if pressed in the form, so F10 there saves the typed texts as
        // well.
        int next = header_editor_detail::edit_attributes(e.c, e.work, e.mode);
        redraw = true;
        return next ? act(e, header, next, redraw) : Next::stay;
    }
    case ui::key_f6:
        node_information(e);
        return Next::stay;
    case ui::key_f3:
        call(e, e.c.hooks.choose_user_name);
        return Next::stay;
    case ui::key_f4:
        call(e, e.c.hooks.choose_address);
        return Next::stay;
    case ui::key_f2:
        if (e.c.hooks.shell_out)
            e.c.hooks.shell_out(e.c.hooks.context, "");
        else
            ui::beep();
        redraw = true;
        return Next::stay;
    default:
        break;
    }
    // Relies on the codes of Alt-F1 to Alt-F10 being consecutive, since the slot is their
    // difference.
    if (key >= ui::key_alt_f1 && key <= ui::key_alt_f10) {
        run_function_key(e, key - ui::key_alt_f1);
        redraw = true;
        return Next::stay;
    }
    switch (key) {
    case ui::key_page_down:
    case ui::key_ctrl_page_down:
    case ui::key_page_up:
    case ui::key_ctrl_page_up:
    case ui::key_home:
    case ui::key_ctrl_home:
    case ui::key_end:
    case ui::key_ctrl_end:
    case ui::key_f8:
    case ui::key_f9:
        return move_key(e, key);
    default:
        ui::beep();
        return Next::stay;
    }
}

// The set a stored message's names are in: the one its text names, else the area's. The
// text is read without the cleaning's rewrite: paging through headers changes no text.
platform::Charset stored_message_set(const msgbase::MessageBaseState &b) {
    // Uses the base's current header, so it must run after read_header has fetched the message.
    auto scan = msgbase::text_scan_open(b.current_path, b.current_area);
    std::optional<std::string> text;
    if (scan)
        text = msgbase::text_scan_read(*scan, b.current_header, b.current_area_entry);
    return msgbase::text_charset(text ? *text : std::string(), b.current_area);
}

// Reads the current message for stored and re-edit mode; false for an empty area.
bool load(Editor &e, MessageHeader &header) {
    // Reload comes only from stored mode, so for the other modes load runs once and cannot undo
    // typed changes.
    if (e.mode == HeaderEditMode::new_message) {
        e.work = header;
        return true;
    }
    msgbase::MessageBaseState &b = *e.c.base;
    if (e.stored() && b.message_count == 0)
        return false;
    // read_header reports its own failure; the form shows what memory holds.
    static_cast<void>(msgbase::read_header(b, false));
    // Two copies of the same record: work takes the edits, loaded stays as read, and save compares
    // them.
    e.work = b.current_header;
    e.loaded = b.current_header;
    if (e.stored())
        e.stored_set = stored_message_set(b);
    // In re-edit mode the caller's header is replaced as soon as the message is read, so it holds
    // the stored header even when the user leaves with Escape.
    if (!e.stored())
        header = e.work;
    return true;
}

} // namespace

// Bit 0 stands at the left: for 5, bits 0 and 2, the first three places read "X-X" and the other
// 13 are dashes.
std::string area_picture(std::uint16_t attr) {
    std::string s = "[";
    for (int i = 0; i < 16; ++i)
        s += (attr & (1u << i)) ? 'X' : '-';
    return s + "]";
}

// In stored mode the result is key_escape on every path, even after a save, so a caller cannot
// learn from it whether something was stored.
int edit_header(HeaderEditorContext &c, MessageHeader &header, HeaderEditMode mode) {
    msgbase::MessageBaseState &b = *c.base;
    if (mode == HeaderEditMode::stored) {
        b.message_count = msgbase::count_messages_quietly(b.current_path, b.current_area);
        if (b.message_count == 0)
            return ui::key_escape;
        // A number of 0 or past the recounted end falls back to the first message.
        if (b.current_message == 0 || b.current_message > b.message_count)
            b.current_message = 1;
    }
    Editor e{c, mode, header, {}, {}, {}, {}, {}};
    // Set after e exists because they hold the addresses of its own buffers. The form pointer
    // stays null until the window is open, and the origin has no cost buffer.
    e.destination = {e.t.dest_zone, e.t.dest_net, e.t.dest_node, e.t.dest_point, e.t.cost, nullptr};
    e.origin = {e.t.orig_zone, e.t.orig_net, e.t.orig_node, e.t.orig_point, nullptr, nullptr};
    const ui::Screen &s = ui::screen();
    // 24 rows by 79 columns, placed against the far edges: on an 80 by 25 screen both offsets are
    // 1.
    ui::OwnedWindow w = ui::open_window(s.width - 79, s.height - 24, 24, 79);
    if (!w)
        return ui::key_escape;
    ui::set_window_title(w.get(), " Message Header Editor ");
    ui::show_window(w.get());
    e.destination.form = w.get();
    e.origin.form = w.get();
    const bool net_area = is_net_area(b.current_area_entry);
    for (;;) {
        if (!load(e, header))
            return ui::key_escape;
        texts_from_header(e);
        // The fields of the message shown before must go first, otherwise add_fields would add a
        // second set on top of them. The texts are already filled at this point, as the fields use
        // those buffers.
        ui::free_fields(w.get());
        add_fields(w.get(), e, net_area);
        draw_contents(w.get(), e);
        Next next = Next::stay;
        while (next == Next::stay) {
            int key = ui::run_form(w.get());
            bool redraw = false;
            next = act(e, header, key, redraw);
            if (next == Next::leave)
                return mode == HeaderEditMode::stored || key == ui::key_escape ? ui::key_escape
                                                                               : ui::key_f10;
            // Only the picture is drawn again; the buffers are not refilled, so what was typed
            // stays. On reload the outer loop draws the contents itself.
            if (redraw && next == Next::stay) {
                ui::draw_window_frame(w.get());
                draw_contents(w.get(), e);
            }
        }
    }
}

} // namespace writer
