// Each command shows its note and leaves the key that removes it waiting, so that key is
// the viewer's next command.
#include "reader/viewer_commands.h"

#include "layout/text_prepare.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tools/file_area.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <algorithm>
#include <cstdio>

namespace reader {

namespace {

// Commands act on the session's current message, show the outcome in a pop-up and mostly end by
// waiting for input that dismisses it. Deleting a message leads on to the question about its
// associated file; that question and the file view both find the file through locate_assoc_file,
// which puts up its own note when it fails. Printing is handed out as a record of two functions
// that run lp.
std::string format(const char *fmt, const char *a, unsigned long size = 0) {
    char buf[400];
    std::snprintf(buf, sizeof buf, fmt, a, size);
    return buf;
}

bool printer_ready_by_lp(void *) {
    return platform::find_on_path("lp").has_value();
}

// The key_waiting test comes first so that get_key has a key to take and the poll does not hold up
// the running print. A key other than ESC is consumed here as well.
bool escape_pressed() {
    return ui::key_waiting() && ui::get_key() == ui::key_escape;
}

// The spooler's own words go into a pop-up, never over the screen; ESC leaves one that
// hangs.
int print_by_lp(void *, std::string_view text) {
    const platform::CapturedRun r =
        platform::run_program_captured("lp", {"-s"}, text, escape_pressed);
    if (r.given_up) {
        ui::show_error(" Printing stopped ");
        ui::wait_key_and_dismiss();
        return -1;
    }
    if (r.code == 0)
        return 0;
    // Only the first line of the output is kept, at most 70 characters. Without a newline, find
    // gives npos and min picks 70; with one at position 12, 12 characters remain.
    std::string said = r.output.substr(0, std::min<std::size_t>(r.output.find('\n'), 70));
    // Control characters such as tabs would disturb the one-line pop-up, so each becomes a blank.
    for (char &c : said)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    if (!said.empty()) {
        ui::show_error(" " + said + " ");
        ui::wait_key_and_dismiss();
    }
    return -1;
}

// Asks whether to delete the associated file of a message just deleted.
void offer_assoc_delete(const Session &s) {
    // The pointer may be null and the name empty; leaving here also keeps locate_assoc_file from
    // putting its "No Associated File" note over the deletion note.
    if (!s.pending_assoc_name || s.pending_assoc_name->empty())
        return;
    const auto file = locate_assoc_file(s);
    // Only files found in the file area are offered: a path in a message must never
    // point the question at a file elsewhere.
    if (!file || file->directory.empty() || !platform::file_exists(file->full_name))
        return;
    // Enter counts as yes, ESC as no; any other key beeps and the question is shown again. The
    // closing note is left standing for the caller's wait.
    for (;;) {
        ui::show_note(format(" Delete %s? (Y-n) ", file->name.c_str()));
        const int key = ui::wait_prompt_key(ui::pending_popup());
        if (key == 'y' || key == 'Y' || key == ui::key_enter) {
            if (platform::file_delete(file->full_name))
                ui::show_note(format(" %s is dead. ", file->name.c_str()));
            else
                ui::show_error(format(" Can't delete %s ", file->name.c_str()));
            return;
        }
        if (key == 'n' || key == 'N' || key == ui::key_escape) {
            ui::show_note(" File remains ");
            return;
        }
        ui::beep();
    }
}

} // namespace

Printer system_printer() {
    return {nullptr, printer_ready_by_lp, print_by_lp};
}

void toggle_deleted_view(Session &s) {
    // The flag says skip while the title speaks of the view, so the words are reversed: skipping
    // on means the view is OFF.
    s.toggles->skip_deleted = !s.toggles->skip_deleted;
    ui::show_titled(" Toggled Deleted View ", s.toggles->skip_deleted ? " OFF " : " ON ");
    ui::wait_key_and_dismiss();
}

void toggle_default_origin(Session &s) {
    s.toggles->always_default_origin = !s.toggles->always_default_origin;
    ui::show_note(s.toggles->always_default_origin ? " Always using default origin line"
                                                   : " Looking up origin lines in ORIGINS.BBS ");
    ui::wait_input_and_dismiss();
}

void toggle_wrapping(Session &s) {
    s.toggles->wrap_on = !s.toggles->wrap_on;
    // Wrapping counts as ON only with a wrap command configured; the flag itself flips either way.
    ui::show_titled(" Toggled Wrapping ",
                    s.toggles->wrap_on && !s.wrap_command.empty() ? " ON " : " OFF ");
    ui::wait_input_and_dismiss();
}

void delete_or_undelete(Session &s) {
    msgbase::MessageHeader &h = s.base->current_header;
    // A kept message is refused before anything is written, in both directions.
    if (h.attr2 & msgbase::attr2_keep) {
        ui::beep();
        return;
    }
    const bool deleting = !(h.attr2 & msgbase::attr2_deleted);
    // The third argument carries the attr2 bits to set, the fourth those to clear.
    auto change = deleting ? msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0)
                           : msgbase::header_bits_change(0, 0, 0, msgbase::attr2_deleted);
    // The test above saw only the header in memory; this condition goes along with the write, for
    // a keep bit set in the meantime.
    change.unless_attr2 = msgbase::attr2_keep;
    if (!msgbase::change_current_header(*s.base, change)) {
        ui::wait_input_and_dismiss(); // the write's own error stays until a key
        return;
    }
    if (h.attr2 & msgbase::attr2_keep) { // another program kept it meanwhile
        ui::beep();
        return;
    }
    // h refers to the current header itself, so the note follows the state after the change, not
    // the earlier intention.
    if (h.attr2 & msgbase::attr2_deleted) {
        ui::show_note(" Deleted. ");
        offer_assoc_delete(s);
    } else {
        ui::show_note(" UnDeleted. ");
    }
    ui::wait_input_and_dismiss();
}

std::optional<AssocFile> locate_assoc_file(const Session &s) {
    const std::string name = s.pending_assoc_name ? *s.pending_assoc_name : std::string();
    if (name.empty()) {
        ui::show_note(" No Associated File ");
        return std::nullopt;
    }
    // The empty directory marks a name used as it is; offer_assoc_delete relies on it to leave
    // such files alone.
    if (platform::name_has_path(name))
        return AssocFile{name, {}, name};
    const auto dir = tools::find_file_area(s.flsearch, s.base->current_area_entry.name);
    if (!dir) {
        ui::show_note(" Associated File Area not found ");
        return std::nullopt;
    }
    // Directory and name are joined without a separator, so the directory has to end in one.
    return AssocFile{*dir + name, *dir, name};
}

void view_assoc_file(Session &s) {
    const auto file = locate_assoc_file(s);
    if (!file) {
        ui::wait_input_and_dismiss();
        return;
    }
    const auto size = platform::file_size(platform::resolve_name(file->full_name));
    if (!size) {
        ui::show_note(" Associated file not found ");
        ui::wait_input_and_dismiss();
        return;
    }
    char buf[400];
    // An area file shows directory and name, the name padded to 13 columns: README.TXT gets three
    // blanks before the size's own gap.
    if (file->directory.empty())
        std::snprintf(buf, sizeof buf, " %s  %lu bytes ", file->full_name.c_str(),
                      static_cast<unsigned long>(*size));
    else
        std::snprintf(buf, sizeof buf, " %s%-13s  %lu bytes ", file->directory.c_str(),
                      file->name.c_str(), static_cast<unsigned long>(*size));
    ui::show_note(buf);
    // With a view command and a shell hook, the viewer starts at once and no key is awaited here;
    // otherwise the size note stays until input.
    if (!s.spawn_view.empty() && s.hooks.shell_out) {
        // The name comes from the message: it reaches the viewer as a value, never as code.
        platform::ShellCommand view(s.spawn_view + " ");
        platform::shell_command_add_file_name(view, platform::resolve_name(file->full_name));
        s.hooks.shell_out(s.hooks.context, view);
        return;
    }
    ui::wait_input_and_dismiss();
}

} // namespace reader
