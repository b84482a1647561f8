// The editor's file functions: Save, Load, Change Name, Read Block and Write Block, from
// the " File Funcs " menu or their own keys, with their notes and questions.
#include "writer/editor_screen.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "writer/macro_prompts.h"

namespace writer {
namespace {

bool joins_at_save(const Editor &e, bool block) {
    const bool ansi = e.s.base && (e.s.base->current_area_entry.attr & msgbase::area_ansi);
    return !block && is_message_work_file(e.s.file_name) && e.s.toggles && e.s.toggles->wrap_on &&
           !ansi && !editor_block_marked(e.t);
}

bool write_file(const std::string &typed_name, const std::string &bytes, bool append) {
    // An existing file keeps its name in whatever letter case it has.
    const std::string name = platform::resolve_name(typed_name);
    const std::size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    if (!append && platform::dir_is_writable(folder)) {
        // Written beside it and renamed over it: a disk that fills up meanwhile leaves the
        // old file whole instead of a cut one.
        const std::string fresh = name + ".$$$";
        if (platform::write_whole_file(fresh, bytes) && platform::file_rename(fresh, name))
            return true;
        (void)platform::file_delete(fresh);
        return false;
    }
    // A writable file in a folder that takes no new files is written in place.
    platform::OwnedOpen o = platform::file_open_owned(
        name, platform::Access::write, platform::Share::deny_write,
        append ? platform::open_append : platform::open_create | platform::open_truncate);
    if (!o.ok())
        return false;
    const long n = platform::file_write(o.file.get(), bytes.data(), bytes.size());
    const bool closed = o.file.close();
    return n == static_cast<long>(bytes.size()) && closed;
}

// Inserts `name` before the cursor line, or loads it from `at` replacing what follows.
void load_into(Editor &e, const std::string &name, int at, bool inserting) {
    const LoadResult r = editor_load(e.t, name, at, inserting, e.s.text_set);
    if (!r.opened) {
        if (!is_message_work_file(name)) { // a new message has no work file yet
            ui::show_error(" Couldn't open file. ");
            ui::wait_key_and_dismiss();
        }
        return;
    }
    if (!r.fitted) {
        e.read_only = true;
        ui::show_note(" Not enough room for whole file... read-only ");
        ui::wait_key_and_dismiss();
    }
}

} // namespace

void editor_load_file(Editor &e, int at) {
    // No note for a work file that does not exist yet, since there is nothing to read.
    if (platform::file_exists(e.s.file_name) || !is_message_work_file(e.s.file_name))
        ui::show_note(" Loading ");
    load_into(e, e.s.file_name, at, false);
    ui::close_pending_popup();
    editor_draw(e, true);
}

bool editor_save(Editor &e, const std::string &name, bool block, bool append) {
    if (e.read_only && !block) {
        ui::show_error(" Only part of the file is here: not saved ");
        ui::wait_key_and_dismiss();
        return false;
    }
    ui::show_note(" Saving ");
    int first = 0;
    int last = editor_last_text_line(e.t);
    if (block) {
        first = e.t.block_begin - 1;
        last = e.t.block_end - 1;
    }
    const std::string bytes =
        editor_save_text(e.t, first, last, joins_at_save(e, block), e.s.text_set);
    if (!write_file(name, bytes, append)) {
        ui::show_error(" Couldn't create/open file ");
        ui::wait_key_and_dismiss();
        return false;
    }
    ui::close_pending_popup();
    return true;
}

void editor_load_function(Editor &e) {
    ui::show_note(" WARNING: Any changes will be lost! ");
    platform::clock().sleep_one_second();
    const std::string name = answer_or_die("File to load:", 78, e.s.file_name, 'a');
    ui::close_pending_popup();
    if (name.empty())
        return;
    e.s.file_name = name;
    e.t.block_begin = 0;
    e.t.block_end = 0;
    e.read_only = false;
    editor_load_file(e, e.top);
}

// Only the name changes: the next Save from the menu writes the text there. An empty answer keeps
// the old one.
void editor_change_name(Editor &e) {
    const std::string name = answer_or_die("New Filename:", 78);
    if (!name.empty())
        e.s.file_name = name;
}

void editor_read_block(Editor &e) {
    const std::string name = answer_or_die("File to insert:", 78);
    if (name.empty())
        return;
    load_into(e, name, e.t.line, true);
}

void editor_write_block(Editor &e) {
    if (!editor_block_marked(e.t)) {
        ui::beep();
        ui::show_error(" No block marked ");
        ui::wait_key_and_dismiss();
        return;
    }
    const std::string name = answer_or_die("File to write:", 78);
    if (name.empty())
        return;
    bool append = false;
    if (platform::file_exists(name)) {
        const int over = yes_no(" File exists.\n Overwrite? (Y/n) ");
        // Enter counts as yes. N and then Enter appends, and only an answer other than yes to both
        // questions leaves without writing.
        if (over != 'Y' && over != ui::key_enter) {
            const int add = yes_no(" Append to existing\n File? (Y/n) ");
            if (add != 'Y' && add != ui::key_enter)
                return;
            append = true;
        }
    }
    (void)editor_save(e, name, true, append);
}

void editor_file_menu(Editor &e) {
    ui::set_help_topic("filehelp  ", 30, 3);
    ui::OwnedWindow owned = ui::open_window(9, 3, 7, 21);
    ui::PopupWindow *w = owned.get();
    // Stays 0 when the window can't be opened, so the switch runs nothing.
    int choice = 0;
    if (w) {
        ui::set_window_title(w, " File Funcs ");
        ui::show_window(w);
        ui::window_gotoxy(w, 0, 0);
        ui::window_puts(w, " Save         (aS)\n Load         (aL)\n Change Name  (aC)\n"
                           " Read Block   (aR)\n Write Block  (aW)");
        // The letters stand for choices by position, so S gives 1 and W gives 5, matching the
        // cases below; a new order here means renumbering them.
        choice = ui::select_line(w, 1, "SLCRWM");
        owned.reset(); // the chosen function runs without it
    }
    ui::set_help_topic("edithelp  ", 2, 2);
    switch (choice) {
    case 1:
        (void)editor_save(e, e.s.file_name, false, false);
        break;
    case 2:
        editor_load_function(e);
        break;
    case 3:
        editor_change_name(e);
        break;
    case 4:
        editor_read_block(e);
        break;
    case 5:
        editor_write_block(e);
        break;
    default: // the sixth letter, Escape or a key that ends the choice
        break;
    }
}

} // namespace writer
