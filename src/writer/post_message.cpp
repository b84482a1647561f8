// The save prompt is a loop over one key at a time; carbons, the bomb target and the
// toggles change between keys and everything ends in a save, an abort or a new edit.
#include "writer/post_message.h"

#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "writer/message_set.h"
#include "writer/origins.h"
#include "writer/store_message.h"

#include <cstdio>

namespace writer {

namespace {

// Takes a message from the editor to the store: post_message runs the editor, checks that the work
// file holds something, lets save_prompt act on keys until one decides, and then hands the file,
// the carbons and the bomb target to store_message. One Posting carries these between the steps,
// so carbons picked before a return to the editor are still there afterwards. Key handlers change
// that state or the settings behind the WriterContext, and the next turn of the prompt reads them
// again. Leaving without a save deletes the work files first.
constexpr int ctrl_o = 15;
constexpr int ctrl_r = 18;

enum class PromptEnd { save, abort, edit_again };

struct Posting {
    WriterContext &c;
    std::string work;
    CarbonList carbons;
    std::optional<BombTarget> bomb;
    ui::OwnedWindow carbon_window{};
    // Set whenever the list changes or the window has been closed; save_prompt redraws only then,
    // and show_carbon_window clears it.
    bool carbons_changed = true;
};

void show_carbon_window(Posting &p) {
    p.carbon_window.reset(); // before the new one opens: windows close last-opened first
    // Cleared before the early returns, so an empty list or a window that fails to open is not
    // tried again on each key.
    p.carbons_changed = false;
    if (p.carbons.empty())
        return;
    const bool net = is_net_area(p.c.base->current_area_entry);
    p.carbon_window = ui::open_window(1, ui::screen().height - 24, 21, net ? 70 : 40);
    ui::PopupWindow *w = p.carbon_window.get();
    if (!w)
        return;
    ui::set_window_title(w, " Carbons ");
    ui::show_window(w);
    for (std::size_t i = 0; i < p.carbons.size(); ++i) {
        // The newline goes in front of every line but the first, so row n shows carbon n - 1,
        // which delete_carbon counts on.
        if (i > 0)
            ui::window_putc(w, '\n');
        ui::window_puts(w, carbon_window_line(p.carbons[i], net));
    }
}

void wait_note(std::string_view text) {
    ui::show_note(text);
    ui::wait_key_and_dismiss();
}

void add_carbon(Posting &p) {
    if (p.carbons.size() >= max_carbons) {
        ui::show_error(" Max # of carbons in use--Delete one ");
        ui::wait_key_and_dismiss();
        return;
    }
    if (p.c.hooks.carbon_dialog == nullptr) {
        not_available_yet();
        ui::wait_key_and_dismiss();
        return;
    }
    CarbonEntry entry;
    if (p.c.hooks.carbon_dialog(p.c.hooks.context, entry)) {
        p.carbons.push_back(entry);
        p.carbons_changed = true;
    }
}

void delete_carbon(Posting &p) {
    ui::show_note(" Select carbon.  [Enter] deletes, ESC aborts ");
    platform::clock().sleep_one_second();
    ui::set_help_topic("delcarbon ", 0, 0);
    // Without a window there is nothing to pick from, and 0 falls outside the range tested below.
    const int line = p.carbon_window ? ui::select_line(p.carbon_window.get(), 1, nullptr) : 0;
    ui::close_pending_popup();
    // Rows count from 1: row 2 of 3 erases index 1. Anything outside the list deletes nothing.
    if (line >= 1 && static_cast<std::size_t>(line) <= p.carbons.size()) {
        p.carbons.erase(p.carbons.begin() + (line - 1));
        p.carbons_changed = true;
    }
    ui::set_help_topic("atpost    ", 0, 0);
}

// True when the bomb target was accepted, which saves at once.
bool choose_bomb(Posting &p) {
    if (p.c.hooks.bomb_dialog == nullptr) {
        not_available_yet();
        ui::wait_key_and_dismiss();
        return false;
    }
    BombTarget target;
    if (!p.c.hooks.bomb_dialog(p.c.hooks.context, p.c.bomb_fields, target))
        return false;
    p.bomb = target;
    return true;
}

void toggle_default_origin(WriterContext &c) {
    c.toggles->always_default_origin = !c.toggles->always_default_origin;
    wait_note(c.toggles->always_default_origin ? " Always using default origin line"
                                               : " Looking up origin lines in ORIGINS.BBS ");
}

void toggle_wrapping(WriterContext &c) {
    c.toggles->wrap_on = !c.toggles->wrap_on;
    ui::show_titled(" Toggled Wrapping ",
                    c.toggles->wrap_on && !c.settings.wrap.empty() ? " ON " : " OFF ");
    ui::wait_key_and_dismiss();
}

PromptEnd save_prompt(Posting &p) {
    WriterContext &c = p.c;
    const msgbase::AreaEntry &area = c.base->current_area_entry;
    const bool net = is_net_area(area);
    const bool echo = !net && is_echo_area(area);
    for (;;) {
        ui::set_help_topic("atpost    ", 0, 0);
        show_current_header(c);
        if (p.carbons_changed)
            show_carbon_window(p);
        ui::show_note(save_prompt_text(c));
        int key = ui::wait_prompt_key(ui::pending_popup());
        ui::close_pending_popup();
        if (key >= 'a' && key <= 'z')
            key = platform::ascii_upper(static_cast<char>(key));
        if (key == 'S' || key == ui::key_enter)
            return PromptEnd::save;
        if (key == 'A')
            return PromptEnd::abort;
        if (key == ctrl_r)
            return PromptEnd::edit_again;
        if (key == 'C' && !echo) {
            add_carbon(p);
        } else if (key == 'D' && !echo && !p.carbons.empty()) {
            delete_carbon(p);
        } else if (key == 'B' && net && p.carbons.empty() && c.nodelist != nullptr &&
                   c.nodelist->count > 0) {
            if (choose_bomb(p))
                return PromptEnd::save;
        } else if (key == 'E') {
            if (c.hooks.edit_header)
                (void)c.hooks.edit_header(c.hooks.context, HeaderFormMode::new_message);
            else
                wait_note(" Not available yet ");
        } else if (key == ctrl_o) {
            toggle_default_origin(c);
        } else if (key == ui::key_ctrl_w) {
            toggle_wrapping(c);
        } else if (key == ui::alt_letter_key('o')) {
            edit_default_origin(*c.default_origin);
        }
    }
}

// A missing file counts as size 0. Two bytes, such as a lone CR LF, are still no message; three
// are.
bool work_file_usable(const std::string &work) {
    return platform::file_size(work).value_or(0) >= 3;
}

} // namespace

// The name is padded to 36 columns but not cut there; snprintf limits the whole line to 159
// characters.
std::string carbon_window_line(const CarbonEntry &cc, bool net_area) {
    char buf[160];
    if (net_area)
        std::snprintf(buf, sizeof buf, " %-36s (%u:%u/%u.%u) %d\x9b", cc.name.c_str(), cc.zone,
                      cc.net, cc.node, cc.point, cc.cost);
    else
        std::snprintf(buf, sizeof buf, " %s", cc.name.c_str());
    return buf;
}

void show_current_header(const WriterContext &c) {
    layout::HeaderView v;
    v.base = c.base;
    // In an area with no message (a net reply's netmail area, say) "#1 of 0" would show:
    // the message being written is shown where it will be stored.
    msgbase::MessageBaseState placed;
    if (c.base->current_message == 0 || c.base->current_message > c.base->message_count) {
        placed = *c.base;
        placed.message_count = static_cast<std::uint16_t>(c.base->message_count + 1);
        placed.current_message = placed.message_count;
        v.base = &placed;
    }
    v.lastread = c.lastread;
    v.colours = c.settings.header_colours;
    layout::show_header(v, true);
}

std::string save_prompt_text(const WriterContext &c) {
    const msgbase::AreaEntry &area = c.base->current_area_entry;
    const msgbase::MessageHeader &h = c.base->current_header;
    const char *all = "[S]ave, [A]bort, [C]arbons, [B]omb or [E]dit Header? [S] ";
    if (is_net_area(area)) {
        // Mail leaving the zone shows where it goes: from zone 2 to 1:280/464 the prompt begins "
        // (1:280/464): ".
        if (h.dest_zone != h.orig_zone) {
            char buf[128];
            std::snprintf(buf, sizeof buf, " (%u:%u/%u): %s", h.dest_zone, h.dest_net, h.dest_node,
                          all);
            return buf;
        }
        // The zones are equal here, so matching net, node and point mean the message is addressed
        // to its own sender.
        if (h.dest_net == h.orig_net && h.dest_node == h.orig_node && h.dest_point == h.orig_point)
            return std::string(" (Misaddressed?) ") + all;
        return all;
    }
    if (is_echo_area(area))
        return " [S]ave, [A]bort, or [E]dit Header? [S] ";
    return " [S]ave, [A]bort, [C]arbons or [E]dit Header? [S] ";
}

// A command that works on MSGTMP "here": it runs where the work files are.
platform::ShellCommand in_work_dir(const WriterContext &c, const std::string &text) {
    platform::ShellCommand command(text);
    command.directory = c.work_dir;
    return command;
}

namespace {

bool run_external(WriterContext &c, const platform::ShellCommand &command) {
    if (c.hooks.run_external_editor)
        return c.hooks.run_external_editor(c.hooks.context, command);
    if (c.hooks.shell_out)
        c.hooks.shell_out(c.hooks.context, command);
    return true;
}

// The editor wrote in the terminal's set; its text goes back into the message's set, or,
// with letters that set lacks, the message becomes UTF-8: nothing typed is lost.
void take_back_edited(WriterContext &c, const std::string &work, const platform::Charset &shown) {
    const auto bytes = platform::read_whole_file(work);
    if (!bytes)
        return; // no text came back: nothing to convert
    const std::u32string text = platform::charset_decode(shown, *bytes);
    message_set_make_room(c, text);
    // Else the file still holds the editor's bytes whole, in the terminal's set.
    c.work_set = platform::write_whole_file(work, platform::charset_encode(c.text_set, text))
                     ? c.text_set
                     : shown;
}

// The mini editor types and saves in the message's set: a work file written before the
// set changed goes over into it first.
void work_file_into_message_set(WriterContext &c, const std::string &work) {
    if (platform::charset_same(c.work_set, c.text_set))
        return;
    const auto bytes = platform::read_whole_file(work);
    if (!bytes) {
        c.work_set = c.text_set; // nothing written yet
        return;
    }
    const std::u32string text = platform::charset_decode(c.work_set, *bytes);
    message_set_make_room(c, text);
    if (platform::write_whole_file(work, platform::charset_encode(c.text_set, text)))
        c.work_set = c.text_set;
}

// External editors read and write the work file in the terminal's encoding.
bool run_external_editor(WriterContext &c, const platform::ShellCommand &command,
                         const std::string &work) {
    const std::optional<platform::Charset> shown = platform::locale_charset();
    if (!shown || platform::charset_same(*shown, c.work_set))
        return run_external(c, command);
    if (const auto bytes = platform::read_whole_file(work))
        if (!platform::write_whole_file(work,
                                        platform::charset_convert(c.work_set, *shown, *bytes)))
            return run_external(c, command); // left as it was: the editor sees those bytes
    const bool ran = run_external(c, command);
    take_back_edited(c, work, *shown);
    return ran;
}

} // namespace

bool run_message_editor(WriterContext &c, const std::string &work) {
    const bool ansi = c.base->current_area_entry.attr & msgbase::area_ansi;
    const platform::ShellCommand command = in_work_dir(
        c, ansi && !c.settings.ansi_editor.empty() ? c.settings.ansi_editor : c.settings.editor);
    if (!command.line.empty())
        return run_external_editor(c, command, work);
    if (!c.settings.template_command.empty() && c.hooks.shell_out)
        c.hooks.shell_out(c.hooks.context, in_work_dir(c, c.settings.template_command));
    work_file_into_message_set(c, work);
    if (c.hooks.run_editor)
        c.hooks.run_editor(c.hooks.context, work);
    else
        wait_note(" Not available yet ");
    return true;
}

bool post_message(WriterContext &c, const std::string &work_file) {
    Posting p{c, work_file.empty() ? work_file_name(c) : work_file, {}, std::nullopt};
    const bool ansi = c.base->current_area_entry.attr & msgbase::area_ansi;
    for (;;) {
        // An editor that never ran leaves the quote alone in the work file: nothing to save.
        if (!run_message_editor(c, p.work)) {
            delete_work_files(c);
            return false;
        }
        if (!work_file_usable(p.work)) {
            if (!c.settings.editor.empty())
                wait_note(" Aborted--Any Key ");
            else if (platform::file_exists(p.work)) // the mini editor saved an empty text
                wait_note(" Empty message not stored--Any Key ");
            delete_work_files(c);
            return false;
        }
        p.carbons_changed = true;
        const PromptEnd end = save_prompt(p);
        p.carbon_window.reset();
        if (end == PromptEnd::edit_again)
            continue;
        if (end == PromptEnd::abort) {
            delete_work_files(c);
            return false;
        }
        break;
    }
    if (!c.settings.wrap.empty() && c.toggles->wrap_on && !c.settings.editor.empty() && !ansi &&
        c.hooks.shell_out)
        c.hooks.shell_out(c.hooks.context, in_work_dir(c, c.settings.wrap));
    return store_message(c, p.work, p.carbons, p.bomb) == 0;
}

} // namespace writer
