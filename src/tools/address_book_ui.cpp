// Forms hold code page 437 bytes, the book UTF-8: a field shows what code page 437 can of a
// text, and a field left as shown keeps the text it came from, so opening an entry named
// in other letters and saving it loses none of them.
#include "tools/address_book_ui.h"

#include "platform/ascii.h"
#include "platform/charset.h"
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/select_line.h"
#include "ui/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tools {
namespace {

using msgbase::AddressEntry;

// Looked up once, at the first call; the reference stays good for the rest of the run.
const platform::Charset &utf8() {
    static const platform::Charset set = *platform::charset_named("UTF-8");
    return set;
}

// Cells of a UTF-8 text cut or blank-padded to width.
void append_field(std::vector<ui::Cell> &line, std::string_view text, std::size_t width) {
    std::vector<ui::Cell> cells;
    platform::charset_decode_cells(utf8(), text, 0x07, cells);
    // The width counts cells, not bytes, so names with multi-byte letters keep the columns
    // aligned. The one resize both cuts a longer text and pads a shorter one.
    cells.resize(width, ui::Cell{});
    line.insert(line.end(), cells.begin(), cells.end());
}

// The columns add up to 30 + 2 + 22 + 2 + 20 = 76 cells, the width of the " New entry" line too,
// which fits the 78-column list window inside its frame.
std::vector<ui::Cell> entry_line(const AddressEntry &e) {
    std::vector<ui::Cell> line;
    append_field(line, e.name, 30);
    append_field(line, "  ", 2);
    append_field(line, msgbase::net_address_text(e.address), 22);
    append_field(line, "  ", 2);
    append_field(line, e.subject, 20);
    return line;
}

// The list window over the lines: the line number chosen (from 1), 0 for Escape.
int choose_line(const std::vector<std::vector<ui::Cell>> &lines, const char *title,
                const char *help_topic, int start) {
    const ui::Screen &s = ui::screen();
    // One row for each line, but no more than the screen height less 6 and at least one: on 25
    // rows, 3 lines give 3 rows and 40 lines give 19.
    const int rows = std::min(static_cast<int>(lines.size()), std::max(1, s.height - 6));
    ui::OwnedWindow owned = ui::open_window(1, 2, rows + 2, 78);
    ui::PopupWindow *w = owned.get();
    // Without a window the caller gets the same answer as for Escape.
    if (!w)
        return 0;
    ui::set_frame_style(w, 1);
    ui::set_window_attr(w, 0, 0x70);
    ui::set_window_title(w, title);
    ui::close_pending_popup();
    ui::set_help_topic(help_topic, 0, 0);
    // A form field whose F1 has a function of its own (To in net areas) turned the help key
    // off; the list has help of its own.
    ui::HelpHook &help = ui::help_hook();
    // Kept so that the key can be put back on the way out; the key is turned on only when there is
    // a help function to call.
    const int help_key = help.hot_key;
    if (help_key == 0 && help.function)
        help.hot_key = ui::key_f1;
    ui::show_window(w);
    ui::clear_window(w);
    const int count = static_cast<int>(lines.size());
    int line = 0;
    for (;;) {
        line = ui::select_cells_of(w, lines, start, nullptr);
        if (line >= 0 && line <= count)
            break;
        ui::beep(); // a key that ends other lists
    }
    // The form under the list gets its help key back as it was, off if it was off.
    help.hot_key = help_key;
    return line;
}

void say(std::string_view text, bool error) {
    if (error)
        ui::show_error(text);
    else
        ui::show_note(text);
    ui::wait_key_and_dismiss();
}

bool load_or_say(const std::string &path, msgbase::AddressBook &book) {
    auto loaded = msgbase::load_address_book(path);
    if (!loaded) {
        say(" Can't read the address book ", true);
        return false;
    }
    // The caller's book is replaced only after a successful load.
    book = std::move(*loaded);
    return true;
}

std::string_view trimmed(const char *buffer) {
    return platform::trim_blanks(std::string_view(buffer));
}

// What a form field shows of a UTF-8 text, and the text it stands for while unchanged.
struct FieldText {
    std::string original;
    // The widest field is 60 columns, so 64 bytes hold it and its closing NUL.
    char shown[64] = "";
    char buffer[64] = "";
};

void show_text(FieldText &f, const std::string &utf8_text, std::size_t width) {
    f.original = utf8_text;
    std::string bytes = platform::charset_convert(utf8(), platform::cp437_charset(), utf8_text);
    // The width is both minimum and maximum: at width 35 "Bob" gets 32 blanks after it, and a text
    // of 50 bytes loses its last 15. The form edits buffer, while shown stays as the copy to
    // compare with.
    std::snprintf(f.shown, sizeof f.shown, "%-*.*s", static_cast<int>(width),
                  static_cast<int>(width), bytes.c_str());
    std::memcpy(f.buffer, f.shown, sizeof f.buffer);
}

std::string text_of(const FieldText &f) {
    // The comparison includes the padding, so only an untouched field matches. A subject of 70
    // letters shows 60 of them, yet comes back whole if nobody typed in it. After any change the
    // text is what the field holds, and the part that wasn't shown is gone.
    if (std::strcmp(f.buffer, f.shown) == 0)
        return f.original;
    std::string_view typed = trimmed(f.buffer);
    return platform::charset_convert(platform::cp437_charset(), utf8(), typed);
}

// Returns 0 to accept and 1 to refuse, after showing the error. It serves both as a field's
// validate function and as a direct call when F10 is pressed.
int check_address(ui::FormField &f) {
    if (msgbase::parse_net_address(trimmed(f.buffer)))
        return 0;
    ui::show_error(" Address as zone:net/node.point@domain ");
    ui::wait_key_and_dismiss();
    return 1;
}

int check_charset(ui::FormField &f) {
    const std::string_view text = trimmed(f.buffer);
    // A blank field is accepted, so an entry may have no character set of its own.
    if (text.empty() || platform::charset_named(text))
        return 0;
    ui::show_error(" Unknown character set ");
    ui::wait_key_and_dismiss();
    return 1;
}

// Only Y says yes; N, Enter and Escape all say no, and other keys beep and leave the question
// standing. The note is closed on both ways out.
bool confirmed(std::string_view question) {
    ui::show_note(question);
    for (;;) {
        const int key = ui::get_key();
        if (key == 'y' || key == 'Y') {
            ui::close_pending_popup();
            return true;
        }
        if (key == 'n' || key == 'N' || key == ui::key_enter || key == ui::key_escape) {
            ui::close_pending_popup();
            return false;
        }
        ui::beep();
    }
}

// The value left also stands for a form whose window or fields couldn't be made; in either case
// the entry is unchanged.
enum class FormEnd { saved, deleted, left };

// The entry's form: F10 puts the fields into `e`; F9 (for an entry already stored) asks to
// delete it.
FormEnd entry_form(AddressEntry &e, bool stored) {
    // Each mask is as long as the width given to show_text for its field, so the padded text fills
    // the field exactly. Change the two together.
    static const std::string mask35(35, '_'), mask30(30, '_'), mask60(60, '_'), mask20(20, '_');
    FieldText name, address, subject, charset;
    show_text(name, e.name, 35);
    // A new entry starts with a blank address field instead of the text of a default address.
    show_text(address, stored ? msgbase::net_address_text(e.address) : "", 30);
    show_text(subject, e.subject, 60);
    show_text(charset, e.charset, 20);
    const ui::Screen &s = ui::screen();
    // Roughly centred: 25 rows give 25 / 2 - 5 = 7, and a very low screen gives 0 instead of a
    // negative row.
    ui::OwnedWindow owned = ui::open_window(1, std::max(0, s.height / 2 - 5), 9, 78);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return FormEnd::left;
    ui::set_window_title(w, stored ? " Address Book Entry " : " New Address Book Entry ");
    ui::show_window(w);
    ui::window_gotoxy(w, 0, 0);
    ui::window_puts(w, stored ? " F1=help, F9=delete, F10=save, ESC=exit"
                              : " F1=help, F10=save, ESC=exit");
    // The text is held by reference, so the form edits the buffers of the FieldText locals above
    // and the values can be read from them after run_form returns.
    struct Row {
        int row;
        const char *label;
        const std::string &mask;
        FieldText &text;
        const char *help;
        int (*check)(ui::FormField &);
    };
    // The order of the rows matters: the F10 checks below find the fields by their place in the
    // chain, the address second and the character set fourth.
    const Row rows[] = {
        {2, "Name:", mask35, name, "bookname  ", ui::check_not_blank},
        {3, "Address:", mask30, address, "bookaddr  ", check_address},
        {4, "Subject:", mask60, subject, "booksubj  ", nullptr},
        {5, "Charset:", mask20, charset, "bookchrs  ", check_charset},
    };
    for (const Row &sp : rows) {
        ui::put_label(w, 2, sp.row, sp.label);
        ui::FormField *f = ui::add_field(w, 12, sp.row, sp.mask.c_str(), sp.text.buffer, 'a');
        if (!f)
            return FormEnd::left;
        ui::set_field_help(f, sp.help, 0, 0);
        f->validate = sp.check;
    }
    for (;;) {
        const int key = ui::run_form(w);
        if (key == ui::key_escape)
            return FormEnd::left;
        // For a new entry F9 is not taken here and ends in the beep below. A "no" to the question
        // returns to the form with the typed text still in it.
        if (key == ui::key_f9 && stored) {
            if (confirmed(" Delete this entry? (y/N) "))
                return FormEnd::deleted;
            continue;
        }
        if (key != ui::key_f10) {
            ui::beep();
            continue;
        }
        // The checks ran on leaving each field; F10 from the first one may skip the others.
        ui::FormField *f = w->first_field;
        // The first check that fails stops the others, so one error is shown at a time. The form
        // then runs on, and the entry hasn't been touched yet.
        if (ui::check_not_blank(*f) != 0 || check_address(*f->next) != 0 ||
            check_charset(*f->next->next->next) != 0)
            continue;
        e.name = text_of(name);
        // The result can be used without a test because check_address has just parsed the same
        // buffer.
        e.address = *msgbase::parse_net_address(trimmed(address.buffer));
        e.subject = text_of(subject);
        e.charset = std::string(trimmed(charset.buffer));
        return FormEnd::saved;
    }
}

// A change that was done gets no message: the editor's list comes up again, read anew from the
// file.
void say_change(msgbase::BookChange c) {
    switch (c) {
    case msgbase::BookChange::unreadable:
        say(" Can't read the address book ", true);
        break;
    case msgbase::BookChange::not_written:
        say(" Can't write the address book ", true);
        break;
    case msgbase::BookChange::unchanged:
        say(" Entry changed by another program: nothing done ", false);
        break;
    case msgbase::BookChange::done:
        break;
    }
}

} // namespace

std::string address_book_path(const std::string &base_path) {
    return base_path + msgbase::address_book_file;
}

std::optional<AddressEntry> pick_address_entry(const std::string &path) {
    msgbase::AddressBook book;
    if (!load_or_say(path, book))
        return std::nullopt;
    if (book.entries.empty()) {
        say(" The address book is empty ", false);
        return std::nullopt;
    }
    std::vector<std::vector<ui::Cell>> lines;
    for (const AddressEntry &e : book.entries)
        lines.push_back(entry_line(e));
    const int line = choose_line(lines, " Address Book ", "booklist  ", 1);
    if (line <= 0)
        return std::nullopt;
    return book.entries[static_cast<std::size_t>(line - 1)];
}

void edit_address_book(const std::string &path) {
    // Kept across the rounds, so the list opens again on the line last chosen.
    int lit = 1;
    for (;;) {
        // Read anew in each round, so the list shows the change just made as well as those of
        // other programs.
        msgbase::AddressBook book;
        if (!load_or_say(path, book))
            return;
        std::vector<std::vector<ui::Cell>> lines;
        lines.emplace_back();
        append_field(lines.back(), " New entry", 76);
        for (const AddressEntry &e : book.entries)
            lines.push_back(entry_line(e));
        lit = choose_line(lines, " Edit Address Book ", "bookedit  ", lit);
        if (lit <= 0)
            return;
        if (lit == 1) {
            AddressEntry e;
            if (entry_form(e, false) == FormEnd::saved) {
                const msgbase::BookChange c = msgbase::add_address_entry(path, e);
                // Here unchanged means that the book has the entry already, so it needs other
                // words than those of say_change.
                if (c == msgbase::BookChange::unchanged)
                    say(" Already in the address book ", false);
                else
                    say_change(c);
            }
            continue;
        }
        // The entry as it was read goes along with the change, to show which one is meant; if
        // another program has changed it meanwhile, nothing is done.
        const AddressEntry old = book.entries[static_cast<std::size_t>(lit - 2)];
        AddressEntry e = old;
        const FormEnd end = entry_form(e, true);
        // F10 on a form that changed nothing writes nothing.
        if (end == FormEnd::saved && !(e == old))
            say_change(msgbase::change_address_entry(path, old, e));
        else if (end == FormEnd::deleted)
            say_change(msgbase::change_address_entry(path, old, std::nullopt));
        if (end == FormEnd::deleted)
            lit = std::max(1, lit - 1);
    }
}

void add_to_address_book(const std::string &path, const AddressEntry &e) {
    // Each outcome is reported, success too, because no list comes up afterwards to show the new
    // entry.
    switch (msgbase::add_address_entry(path, e)) {
    case msgbase::BookChange::done:
        say(" Sender added to the address book ", false);
        break;
    case msgbase::BookChange::unchanged:
        say(" Already in the address book ", false);
        break;
    case msgbase::BookChange::unreadable:
        say(" Can't read the address book ", true);
        break;
    case msgbase::BookChange::not_written:
        say(" Can't write the address book ", true);
        break;
    }
}

} // namespace tools
