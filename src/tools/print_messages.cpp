// The range print. Each message (or header) is appended to the target on its own, so a
// file can be picked up while the print runs; the printer gets one job at the end.
#include "tools/print_messages.h"

#include "msgbase/message_header.h"
#include "platform/ascii.h"
#include "platform/text_format.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <cstdio>
#include <cstring>

namespace tools {
namespace {

using platform::format;

// Limit and error text for check_range; the text may contain one %u, which is filled with the
// limit.
struct Range {
    unsigned highest;
    const char *message;
};

// Reads the digits and ignores other characters: a padded "70" gives 70, a blank field 0. Digits
// are dropped once the value reaches 100000, which keeps it from overflowing.
unsigned number_in(const char *buffer) {
    unsigned v = 0;
    for (char c : platform::trim_blanks(buffer))
        if (c >= '0' && c <= '9' && v < 100000)
            v = v * 10 + static_cast<unsigned>(c - '0');
    return v;
}

// Field validator: 0 accepts the value, 1 refuses it after the error was shown. It reads its
// limits through the field's context, so it may only be set on fields whose context points to a
// Range.
int check_range(ui::FormField &f) {
    const Range &r = *static_cast<const Range *>(f.context);
    unsigned v = number_in(f.buffer);
    if (v >= 1 && v <= r.highest)
        return 0;
    ui::show_error(format(r.message, r.highest));
    ui::wait_key_and_dismiss();
    return 1;
}

// Used for the print target, since a name of blanks alone would leave nothing to open.
int check_not_blank(ui::FormField &f) {
    if (!platform::trim_blanks(f.buffer).empty())
        return 0;
    ui::show_error("Don't blank this field.");
    ui::wait_key_and_dismiss();
    return 1;
}

// Buffers of the form, one character per "_" and the terminator.
struct PrintForm {
    char from[6] = {}, to[6] = {}, reset[2] = " ";
    char numbers[5][4] = {};
    char strings[4][48] = {};
    char target[79] = {};
    char search[2] = " ", headers_only[2] = " ";
};

// Cuts the value to the buffer and still terminates it, so an overlong setting can't run past its
// field.
void put(char *buffer, std::size_t size, const std::string &value) {
    std::snprintf(buffer, size, "%s", value.c_str());
}

struct FieldLine {
    int row;
    const char *label;
    int column;
    std::size_t width;
    char type;
    const char *topic;
};

// The form; false on Escape. The settings take what was typed.
bool ask(PrintForm &form, std::uint16_t count) {
    // Without a window the result is the same as for Escape: nothing is printed and no setting
    // changes.
    ui::OwnedWindow owned = ui::open_window(1, ui::screen().height - 7, 20, 80);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return false;
    ui::set_window_title(w, " Print Messages ");
    ui::show_window(w);
    ui::put_label(w, 1, 0, " F10 to print or ESC to abort");
    static const std::string masks[] = {
        std::string(5, '_'),  std::string(3, '_'),  "_",
        std::string(11, '_'), std::string(47, '_'), std::string(78, '_')};
    // Fields keep pointers to these two ranges, so they have to live until run_form returns; being
    // locals of this function, they do.
    const Range messages{count, " Try keeping it between 1 and %u "};
    const Range byte{255, " 1-255! "};
    auto field = [&](int column, int row, const std::string &mask, char *buffer, char type,
                     const char *topic, const Range *range = nullptr) {
        ui::FormField *f = ui::add_field(w, column, row, mask.c_str(), buffer, type);
        ui::set_field_help(f, topic, 10, 2);
        // The range is optional; without one, the field gets no validator here. The cast drops
        // const only to fit the context's type, and check_range reads it back as const.
        if (f && range) {
            f->validate = check_range;
            f->context = const_cast<Range *>(range);
        }
        return f;
    };
    const char *number_labels[] = {
        "Page Length:", "Top Margin:", "Bottom Margin:", "Left Margin:", "Text Width:"};
    const char *number_topics[] = {"pagelength", "topmargin ", "bottommarg", "leftmargin",
                                   "textwidth "};
    const char *string_labels[] = {
        "Before Header:", "After Header:", "After Text:", "After Printing:"};
    const char *string_topics[] = {"beforehead", "afterheade", "aftertext ", "afterprint"};
    ui::put_label(w, 1, 2, "From msg #:");
    ui::put_label(w, 1, 3, "To msg #:");
    ui::put_label(w, 1, 4, "Reset:         [ ]");
    field(17, 2, masks[0], form.from, 'N', "fromprint ", &messages);
    field(17, 3, masks[0], form.to, 'N', "toprint   ", &messages);
    field(17, 4, masks[2], form.reset, 'O', "reset     ");
    // The order of these five fields must match the number lists in take_settings and fill, which
    // pair them by index alone.
    for (int i = 0; i < 5; ++i) {
        ui::put_label(w, 1, 5 + i, number_labels[i]);
        field(17, 5 + i, masks[1], form.numbers[i], 'N', number_topics[i], &byte);
    }
    for (int i = 0; i < 4; ++i) {
        ui::put_label(w, 1, 10 + i, string_labels[i]);
        // The third string, the one after the text, gets the 47-character mask and the other three
        // get 11. The widths in fill follow the same pattern.
        field(17, 10 + i, masks[i == 2 ? 4 : 3], form.strings[i], 'a', string_topics[i]);
    }
    ui::put_label(w, 1, 14, "Print to:");
    if (ui::FormField *f = field(0, 15, masks[5], form.target, 'a', "divert    "))
        f->validate = check_not_blank;
    ui::put_label(w, 1, 16, "Search? [ ]");
    ui::put_label(w, 17, 16, "Headers Only? [ ]");
    field(10, 16, masks[2], form.search, 'O', "searchprnt");
    field(32, 16, masks[2], form.headers_only, 'O', "headonly  ");
    ui::pad_fields(w);
    // Any way out other than F10 counts as abort.
    return ui::run_form(w) == ui::key_f10;
}

void take_settings(const PrintForm &form, PrintSettings &p) {
    std::uint8_t *numbers[] = {&p.page_length, &p.top_margin, &p.bottom_margin, &p.left_margin,
                               &p.text_width};
    // Three typed digits can reach 999, so the value is capped at 255 before it is narrowed to a
    // byte.
    for (int i = 0; i < 5; ++i)
        *numbers[i] = static_cast<std::uint8_t>(std::min(number_in(form.numbers[i]), 255u));
    std::string *strings[] = {&p.before_header, &p.after_header, &p.after_text, &p.after_printing};
    for (int i = 0; i < 4; ++i) {
        // Only trailing blanks, the form's padding, come off; leading blanks stay, as they may be
        // part of what the printer is to receive.
        std::string_view typed = form.strings[i];
        while (!typed.empty() && typed.back() == ' ')
            typed.remove_suffix(1);
        *strings[i] = printer_string_typed(typed);
    }
    p.target = std::string(platform::trim_blanks(form.target));
}

// Offers the span from the current message to the last. The reset, search and headers-only boxes
// aren't filled, so they start out blank, meaning off.
void fill(PrintForm &form, const PrintSettings &p, std::uint16_t current, std::uint16_t count) {
    put(form.from, sizeof form.from, std::to_string(current));
    put(form.to, sizeof form.to, std::to_string(count));
    const std::uint8_t numbers[] = {p.page_length, p.top_margin, p.bottom_margin, p.left_margin,
                                    p.text_width};
    for (int i = 0; i < 5; ++i)
        put(form.numbers[i], sizeof form.numbers[i], std::to_string(numbers[i]));
    const std::string *strings[] = {&p.before_header, &p.after_header, &p.after_text,
                                    &p.after_printing};
    const std::size_t widths[] = {11, 11, 47, 11};
    // The size passed is the field width plus one for the terminator, not the size of the buffer,
    // which is 48 for each string.
    for (int i = 0; i < 4; ++i)
        put(form.strings[i], widths[i] + 1, printer_string_shown(*strings[i]).substr(0, widths[i]));
    put(form.target, sizeof form.target, p.target);
}

// Polls without waiting. Space or Escape stops the run; another key is consumed and ignored.
bool stop_wanted() {
    if (!ui::key_waiting())
        return false;
    int key = ui::get_key();
    return key == ' ' || key == ui::key_escape;
}

} // namespace

// Makes control characters visible for the form: escape followed by "[J" appears as "~[J". One
// character replaces one, so the length stays the same and the field widths hold;
// printer_string_typed turns the marks back.
std::string printer_string_shown(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = c == '\x1b' ? '~' : c == '\n' ? '`' : c;
    return out;
}

std::string printer_string_typed(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = c == '~' ? '\x1b' : c == '`' ? '\n' : c;
    return out;
}

// Builds one entry and moves the caller's line count along with it. At the default settings an
// entry takes the count from 6 to 10, and 13 entries fill a page: the last ends at 58, and 58 + 4
// exceeds 60.
std::string header_listing(const PrintSettings &p, const msgbase::MessageHeader &h,
                           std::uint8_t &lines) {
    std::string out;
    // Tests for the whole four-line entry, so an entry is never split across pages.
    if (int{p.page_length} - int{p.bottom_margin} < lines + 4) {
        out += "\f\r\n";
        lines = 1;
    }
    // Does nothing in the middle of a page; it pads only when the count is below the top margin,
    // as on the first call or after a break.
    for (; lines < p.top_margin; ++lines)
        out += "\r\n";
    out += format("\r\nFm: %-32.32s  To: %-32.32s\r\n", h.from.c_str(), h.to.c_str());
    out += format("Date: %-20.20s   Length: %5u   Addr: %u:%u/%u.%u\r\n", h.date.c_str(),
                  unsigned{h.text_length}, unsigned{h.orig_zone}, unsigned{h.orig_net},
                  unsigned{h.orig_node}, unsigned{h.orig_point});
    out += "Subj: " + h.subj + "\r\n";
    // Four line ends were added: the blank line, then the names, date and subject lines.
    lines = static_cast<std::uint8_t>(lines + 4);
    return out;
}

void print_messages_dialog(MessageOut &m, msgbase::LastReadTable &lastread,
                           const PrintServices &services) {
    msgbase::MessageBaseState &base = m.base;
    const std::uint16_t count = base.message_count;
    if (count == 0)
        return;
    if (base.current_message == 0)
        base.current_message = 1;
    PrintSettings &p = m.print;
    PrintForm form;
    fill(form, p, base.current_message, count);
    // The topic covers only the time the form is open and is cleared before the result is looked
    // at, so an abort clears it too.
    ui::set_help_topic("printmsgs ", 10, 2);
    bool go = ask(form, count);
    ui::set_help_topic("", 0, 0);
    if (!go)
        return;
    take_settings(form, p);
    unsigned from = number_in(form.from), to = number_in(form.to);
    // Ends typed in reverse are accepted: 20 to 5 prints 5 to 20.
    if (from > to)
        std::swap(from, to);
    const bool reset = form.reset[0] == 'X', headers_only = form.headers_only[0] == 'X';
    std::string job;
    const bool printer = is_printer_name(p.target);
    // Checked before anything is laid out. A caller that supplies no readiness check is treated as
    // having no printer ready.
    if (printer && !(services.printer_ready && services.printer_ready(services.context))) {
        ui::show_error(" Printer not ready ");
        ui::wait_key_and_dismiss();
        return;
    }
    // For the printer, the output functions append to `job` through this pointer, so `job` has to
    // stay alive until the spooler has been called.
    const OutTarget target{p.target, printer ? &job : nullptr};
    const bool addresses =
        base.current_area_entry.attr & (msgbase::area_net | msgbase::area_alternate);
    ui::OwnedWindow w = ui::open_window(1, ui::screen().height - 7, 19, ui::screen().width);
    ui::set_window_title(w.get(), " Printing -- ESCape to abort ");
    ui::show_window(w.get());
    // Printed messages are read on a cursor of their own; the current one stays.
    msgbase::MessageBaseState at = base;
    // Refers to `at`, so moving that cursor in the loop changes which message write_message_out
    // sees.
    MessageOut out{at, m.show_control_lines, m.print};
    // If a search is asked for but the caller offers none, a note is shown and the full range is
    // printed.
    const bool search = form.search[0] == 'X' && services.search;
    if (form.search[0] == 'X' && !services.search) {
        ui::show_note(" Not available yet ");
        ui::wait_key_and_dismiss();
    }
    if (search) {
        // The search starts one before the range so that the first message can match too. A result
        // outside the range sets `to` to 0, and as `from` is at least 1, the loop never runs.
        unsigned match =
            services.search(services.context, static_cast<std::uint16_t>(from - 1), false);
        if (match == from - 1u || match < from || match > to || match > count)
            to = 0; // nothing to print
        else
            from = match;
    }
    // Header listings count lines on their own; the page count carried in the settings is left
    // alone.
    std::uint8_t listing_lines = 0;
    if (headers_only) {
        std::string before;
        // Sent once ahead of the whole listing, whereas a full print sends it with each message
        // from start_header_page.
        send_printer_string(before, p.before_header, nullptr);
        static_cast<void>(append_to_target(target, before));
    }
    unsigned last_printed = 0;
    for (unsigned n = from; n <= to && n <= count; ++n) {
        at.current_message = static_cast<std::uint16_t>(n);
        // Unreadable messages and those with the packed bit are passed over without ending the
        // run.
        if (!msgbase::read_header(at, false) || (at.current_header.attr2 & msgbase::attr2_packed))
            continue;
        bool done =
            headers_only
                ? append_to_target(target, header_listing(p, at.current_header, listing_lines))
                : write_message_out(out, target, OutMode::print, addresses, reset, w.get());
        // Only output that succeeded counts, so a failed message at the end doesn't move the
        // last-read mark.
        if (done)
            last_printed = n;
        if (stop_wanted())
            break;
        if (search) {
            unsigned match = services.search(services.context, static_cast<std::uint16_t>(n), true);
            if (match <= n) // none after this one (the search starts again at 1)
                break;
            // One less, because the loop adds one: a match at 12 sets n to 11 and the next round
            // handles 12.
            n = match - 1;
        }
    }
    // The mark only moves forward; printing older messages leaves it as it was.
    if (last_printed > msgbase::lastread_get(lastread, base.current_area))
        msgbase::lastread_set(lastread, base.current_area,
                              static_cast<std::uint16_t>(last_printed));
    std::string after;
    // Sent after an early stop as well, so the printer still gets its closing codes.
    send_printer_string(after, p.after_printing, nullptr);
    static_cast<void>(append_to_target(target, after)); // a failure has said so
    // The job is handed over once, with the closing string included; a nonzero result means it was
    // refused.
    if (printer && services.print && services.print(services.context, job) != 0) {
        ui::show_error(" Print spooler refused the job ");
        ui::wait_key_and_dismiss();
    }
    ui::show_note(" Complete ");
    ui::wait_key_and_dismiss();
}

} // namespace tools
