// The kill-junk form and pass. Messages are only marked deleted, never removed, so a
// wrong list costs an undelete, not a message. Headers are read with a scan that reads
// ahead, since a pass over all areas reads every header of the base.
#include "tools/kill_junk.h"

#include "layout/message_header_view.h"

#include "platform/files.h"
#include "platform/text_format.h"
#include "tools/subject.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tools {
namespace {

// Marks as deleted the messages whose header texts equal the given ones. The form, or each line of
// a list laid over the form's values, gives a JunkCriteria; run_set normalizes it and picks one
// area or the whole table, enter_area makes an area current, and scan_area tests its stored
// records and hands matches to kill_message. A Pass carries the status window, the tally and the
// abort flag through these steps. They move the shared message base state, so kill_junk_pass notes
// the position first and restores it last.
bool fields_are_junk(std::string_view from_field, std::string_view to_field,
                     std::string_view subj_field, const JunkCriteria &c) {
    auto equal = [&](const std::string &criterion, std::string_view value) {
        // An empty criterion is neutral. With only a sender given, the other two answer true when
        // all must match and false when any may, so the sender alone decides in both modes.
        if (criterion.empty())
            return !c.match_any;
        return platform::equal_nocase(criterion, value);
    };
    bool from = equal(c.sender, from_field);
    bool to = equal(c.addressee, to_field);
    std::string_view subj = without_re(subj_field);
    // A subject of nothing but "RE:" counts as equal to any subject asked for.
    bool subject = (starts_with_re(subj_field) && without_trailing_blanks(subj).empty() &&
                    !c.subject.empty()) ||
                   equal(c.subject, subj);
    return c.match_any ? (from || to || subject) : (from && to && subject);
}

constexpr std::size_t name_width = 35;
constexpr std::size_t subject_width = 63;
constexpr std::size_t area_width = 4;
constexpr std::size_t list_name_width = 78;
constexpr std::size_t max_list_line = 132;
constexpr unsigned highest_area = 4095;
constexpr char field_separator = '\x01';
// A waiting key is looked for this often: a poll per header would cost more than the read.
constexpr unsigned key_check_interval = 32;

using platform::format;

// The form's buffers (one character per "_" and the terminator) and the masks the fields
// refer to.
struct JunkForm {
    std::string name_mask = std::string(name_width, '_');
    std::string subject_mask = std::string(subject_width, '_');
    std::string area_mask = std::string(area_width, '_');
    std::string list_mask = std::string(list_name_width, '_');
    char sender[name_width + 1] = {};
    char addressee[name_width + 1] = {};
    char subject[subject_width + 1] = {};
    char area[area_width + 1] = {};
    char match_any[2] = {};
    char list[list_name_width + 1] = {};
};

void copy_into(char *buffer, std::size_t width, const std::string &value) {
    std::size_t n = std::min(width, value.size());
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
}

std::string trimmed(const char *buffer) {
    return std::string(platform::trim_blanks(buffer));
}

void field(ui::PopupWindow *w, int column, int row, const char *mask, char *buffer, char type,
           const char *topic) {
    ui::set_field_help(ui::add_field(w, column, row, mask, buffer, type), topic, 10, 2);
}

// The form; false on Escape or when memory is short. The kept criteria are edited in place.
bool ask_criteria(JunkCriteria &kept, std::string &list_name) {
    // Declared ahead of the window and so destroyed after it: the fields are given pointers into
    // these masks and buffers.
    JunkForm form;
    copy_into(form.sender, name_width, kept.sender);
    copy_into(form.addressee, name_width, kept.addressee);
    copy_into(form.subject, subject_width, kept.subject);
    // The area starts at 0 on each call, while the other values come back as they were last left.
    copy_into(form.area, area_width, "0");
    copy_into(form.match_any, 1, kept.match_any ? "X" : " ");
    ui::OwnedWindow owned = ui::open_window(1, 8, 12, 79);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return false;
    ui::set_window_title(w, " Kill Junk Msgs ");
    ui::show_window(w);
    ui::put_label(w, 1, 0, " F10 to kill or ESC to abort");
    ui::put_label(w, 3, 2, "From:");
    ui::put_label(w, 3, 3, "To:");
    ui::put_label(w, 3, 4, "Subj:");
    ui::put_label(w, 3, 5, "Area #(0=all):");
    ui::put_label(w, 3, 6, "Match any: [ ]");
    ui::put_label(w, 3, 7, "List to use instead:");
    field(w, 9, 2, form.name_mask.c_str(), form.sender, 'a', "killfrom  ");
    field(w, 9, 3, form.name_mask.c_str(), form.addressee, 'a', "killto    ");
    field(w, 9, 4, form.subject_mask.c_str(), form.subject, 'a', "killsubj  ");
    field(w, 18, 5, form.area_mask.c_str(), form.area, 'N', "killarea  ");
    field(w, 15, 6, "_", form.match_any, 'O', "matchany  ");
    field(w, 1, 8, form.list_mask.c_str(), form.list, 'a', "listtouse ");
    ui::pad_fields(w);
    int key = ui::run_form(w);
    // Copied back before the key is looked at, so what was typed is kept for the next call even
    // when the form is left with Escape.
    kept.sender = trimmed(form.sender);
    kept.addressee = trimmed(form.addressee);
    kept.subject = trimmed(form.subject);
    kept.match_any = form.match_any[0] == 'X';
    kept.area = trimmed(form.area);
    list_name = trimmed(form.list);
    return key == ui::key_f10;
}

// The area number as the C library's atoi reads it, or none above the highest area.
std::optional<std::uint16_t> area_number(std::string_view text) {
    // Reading stops at the first character that is no digit: "12a" gives 12, and an empty text
    // gives 0, which run_set takes as all areas.
    text = platform::trim_blanks(text);
    unsigned v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit: "4096" fails when 409 becomes 4096. As v is at most 4095 before
        // the next digit, it can't overflow and the result fits 16 bits.
        if (v > highest_area)
            return std::nullopt;
    }
    return static_cast<std::uint16_t>(v);
}

// The areas are visited through a handle of the pass's own, so the caller's area and
// message stay as they were without being saved and put back.
struct Pass {
    JunkBase &b;
    msgbase::MessageBaseState visit;
    msgbase::Identity identity; // an area's alias must not become the caller's
    ui::OwnedWindow status;
    unsigned killed = 0;
    bool aborted = false;
};

struct ScanOwner {
    msgbase::HeaderScan scan;
    ~ScanOwner() {
        msgbase::header_scan_close(scan);
    }
};

// get_key is called only when a key is waiting, so the scan doesn't stop for input. A key other
// than Escape is taken and dropped.
bool escape_waiting() {
    return ui::key_waiting() && ui::get_key() == ui::key_escape;
}

void kill_message(Pass &p, std::uint16_t number, const msgbase::MessageHeader &h) {
    ui::PopupWindow *w = p.status.get();
    const std::uint16_t area = p.b.base.current_area;
    ui::window_puts(w, format("\n%05u Subj: ", unsigned{number}));
    layout::window_put_header_field(w, h.subj, area, 64);
    ui::window_puts(w, "\nFm: ");
    layout::window_put_header_field(w, h.from, area, 32);
    ui::window_puts(w, " To: ");
    layout::window_put_header_field(w, h.to, area, -1, false);
    ui::window_puts(w, "\n" + h.date + " " + msgbase::header_attribute_picture(h));
    const msgbase::MessageBaseState &base = p.visit;
    // Else its pop-ups said why; the pass goes on.
    if (msgbase::change_header(base.current_path, base.current_area, number,
                               msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0)))
        ++p.killed;
}

void scan_area(Pass &p, const JunkCriteria &c, std::uint16_t count) {
    const msgbase::MessageBaseState &base = p.visit;
    ui::window_puts(p.status.get(),
                    format("\n\n Scanning area #%u (%1.24s) 1-%u", unsigned{base.current_area},
                           base.current_area_entry.name.c_str(), unsigned{count}));
    auto opened = msgbase::header_scan_open(base.current_path, base.current_area);
    if (!opened)
        return;
    ScanOwner owner{std::move(*opened)};
    msgbase::MessageHeader h;
    for (std::uint16_t n = 1; n <= count && n != 0; ++n) {
        if ((n - 1u) % key_check_interval == 0 && escape_waiting()) {
            p.aborted = true;
            return;
        }
        // Tested on the stored record; only a message to kill is decoded.
        const unsigned char *record = msgbase::header_scan_record(owner.scan, n);
        if (!record)
            continue;
        msgbase::HeaderView v{record};
        if (!fields_are_junk(v.from(), v.to(), v.subj(), c))
            continue;
        msgbase::header_decode_into(record, h);
        kill_message(p, n, h);
    }
}

// Makes the area the one visited; its message count, 0 when it has none or is not listed.
std::uint16_t enter_area(Pass &p, std::uint16_t area) {
    msgbase::MessageBaseState &base = p.visit;
    if (!msgbase::select_area(p.b.areas, p.b.settings, area, base.current_area_entry, p.identity))
        return 0;
    base.current_area = area;
    base.message_count = msgbase::count_messages_quietly(base.current_path, area);
    return base.message_count;
}

void run_set(Pass &p, const JunkCriteria &given) {
    JunkCriteria c = normalized(given);
    // With no text at all the three tests would be neutral, and with match_any off each message
    // scanned would be marked.
    if (c.sender.empty() && c.addressee.empty() && c.subject.empty())
        return;
    auto area = area_number(c.area);
    if (!area) {
        ui::show_error(" Invalid area ");
        ui::wait_key_and_dismiss();
        return;
    }
    if (!p.status) {
        p.status = ui::open_window(1, 4, 18, 79);
        ui::set_window_title(p.status.get(), " Junk Killing Status (ESC Aborts) ");
        ui::show_window(p.status.get());
    }
    if (*area != 0) {
        if (std::uint16_t count = enter_area(p, *area))
            scan_area(p, c, count);
        return;
    }
    for (const auto &entry : p.b.areas.entries) {
        if (p.aborted)
            return;
        if (std::uint16_t count = enter_area(p, entry.number))
            scan_area(p, c, count);
    }
}

} // namespace

JunkCriteria junk_example() {
    return {"DEXTER ROOK", "", "POLITICS AND RELIGION", "0", false};
}

// The fields come in the order sender, addressee, subject, area, match_any. kill_junk_pass hands
// in the same c for successive lines, so a short line inherits the rest from those before it.
bool apply_junk_line(std::string_view line, JunkCriteria &c) {
    std::string *texts[] = {&c.sender, &c.addressee, &c.subject, &c.area};
    const std::size_t widths[] = {name_width, name_width, subject_width, area_width};
    std::size_t field_index = 0;
    std::size_t at = 0;
    while (at < line.size() && field_index < 5) {
        // A run of separators counts as one, so two of them between A and B still make B the
        // addressee. To empty a text a line gives a blank, which normalized strips.
        while (at < line.size() && line[at] == field_separator)
            ++at;
        if (at == line.size())
            break;
        std::size_t end = line.find(field_separator, at);
        std::string_view f = line.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? line.size() : end;
        // f starts on a character that is no separator, so it isn't empty and f[0] can be read for
        // the fifth field. The texts are cut to the form's widths.
        if (field_index < 4)
            texts[field_index]->assign(f.substr(0, widths[field_index]));
        else
            c.match_any = f[0] == 'X' || f[0] == 'x';
        ++field_index;
    }
    return field_index > 0;
}

JunkCriteria normalized(JunkCriteria c) {
    c.sender = std::string(without_trailing_blanks(c.sender));
    c.addressee = std::string(without_trailing_blanks(c.addressee));
    // Blanks go first, so "RE: " shrinks to "RE:" and then to nothing, which makes the subject
    // neutral.
    c.subject = std::string(without_re(without_trailing_blanks(c.subject)));
    return c;
}

bool is_junk(const msgbase::MessageHeader &h, const JunkCriteria &c) {
    return fields_are_junk(h.from, h.to, h.subj, c);
}

unsigned kill_junk_pass(JunkBase &b, JunkCriteria criteria, const std::string *list_text) {
    Pass p{b, {}, b.identity, {}, 0, false};
    p.visit.current_path = b.base.current_path;
    if (!list_text) {
        run_set(p, criteria);
    } else {
        std::string_view rest = *list_text;
        while (!rest.empty() && !p.aborted) {
            // Read as the list's writer meant it: at most 132 characters a line.
            std::size_t end = std::min(std::min(rest.find('\n'), rest.size()), max_list_line);
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(
                std::min(rest.size(), end + (end < rest.size() && rest[end] == '\n')));
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.remove_suffix(1);
            if (apply_junk_line(line, criteria))
                run_set(p, criteria);
        }
    }
    p.status.reset();
    // The message shown may have been marked.
    static_cast<void>(msgbase::read_header(b.base, false)); // a failed read has said so
    return p.killed;
}

void kill_junk(JunkBase &b, JunkCriteria &kept) {
    std::string list_name;
    ui::set_help_topic("killjunk  ", 10, 2);
    bool go = ask_criteria(kept, list_name);
    ui::set_help_topic("", 0, 0);
    if (!go)
        return;
    if (list_name.empty()) {
        static_cast<void>(kill_junk_pass(b, kept, nullptr));
        return;
    }
    auto list = platform::read_whole_file(list_name);
    if (!list || list->empty()) {
        ui::show_error(" Can't open Junk list file ");
        ui::wait_key_and_dismiss();
        return;
    }
    static_cast<void>(kill_junk_pass(b, kept, &*list));
}

} // namespace tools
