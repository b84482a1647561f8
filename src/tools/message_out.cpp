// The export and print layouts. Output files are opened for each message and closed again
// so other programs can take them at once; the printer gets one job per command, gathered
// here and handed to the spooler by the caller.
#include "tools/message_out.h"

#include "layout/line_layout.h"
#include "layout/text_prepare.h"
#include "msgbase/area_table.h"
#include "msgbase/message_header.h"
#include "platform/ascii.h"
#include "platform/files.h"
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

// What is written, and what the output window shows of it.
struct Emitter {
    // Exact bytes for the target; they pile up here until the whole message is laid out and go out
    // in one piece.
    std::string out;
    // The same text for the window, where a line end is a bare line feed and a page break becomes
    // a visible marker.
    std::string shown;
    // For text without line ends; those go through line_end, since the two copies spell them
    // differently.
    void text(std::string_view s) {
        out += s;
        shown += s;
    }
    void line_end() {
        out += "\r\n";
        shown += '\n';
    }
};

// One status bit and the word printed for it; `extra` picks which of the header's two attribute
// words the bit is tested in.
struct AttributeFlag {
    bool extra; // in attr2
    std::uint16_t bit;
    const char *word;
};
// Table order is print order: a private message that is also marked deleted gets "(Priv)(Del)" on
// the header's first line.
constexpr AttributeFlag header_flags[] = {
    {false, msgbase::attr_private, "(Priv)"},     {true, msgbase::attr2_deleted, "(Del)"},
    {false, msgbase::attr_crash, "(CRASH)"},      {false, msgbase::attr_kill, "(Kill)"},
    {false, msgbase::attr_sent, "(Sent)"},        {false, msgbase::attr_forward, "(Fwd)"},
    {false, msgbase::attr_read, "(Recd)"},        {false, msgbase::attr_rreq, "(Rec.Req)"},
    {false, msgbase::attr_receipt, "(Recpt)"},    {false, msgbase::attr_audit_rq, "(Aud.Req)"},
    {false, msgbase::attr_update_rq, "(Up.Req)"},
};

// Appends six line ends, the last one a blank line before the body. It never touches the page
// count, so start_header_page has to allow for these lines before this is called.
void header_block(Emitter &e, const msgbase::MessageBaseState &base, bool addresses,
                  const std::string &margin) {
    const msgbase::MessageHeader &h = base.current_header;
    e.text(margin + format("Board #%u  *  Message #%u: ", unsigned{base.current_area},
                           unsigned{base.current_message}));
    for (const auto &f : header_flags)
        if ((f.extra ? h.attr2 : h.attr) & f.bit)
            e.text(f.word);
    e.text(format("(Read %u times)", unsigned{h.timesread}));
    e.line_end();
    e.text(margin + "To:   " + h.to);
    if (addresses)
        e.text(format(" (%u/%u)", unsigned{h.dest_net}, unsigned{h.dest_node}));
    e.line_end();
    // An anonymous message still shows the stored name, in parentheses after "*Anonymous*", but
    // its date is cut to the first nine characters.
    bool anonymous = h.attr2 & msgbase::attr2_anonymous;
    e.text(margin + "From: " + (anonymous ? "*Anonymous* (" + h.from + ")" : h.from));
    if (addresses)
        e.text(format(" (%u/%u)", unsigned{h.orig_net}, unsigned{h.orig_node}));
    e.line_end();
    e.text(margin + "On:   " + (anonymous ? h.date.substr(0, 9) : h.date));
    e.line_end();
    // The first matching bit wins, so a header with both attr_file and attr_freq set is labelled
    // "File: ". With none of the three set, the subject gets the plain label.
    const char *label = (h.attr & msgbase::attr_file)        ? "File: "
                        : (h.attr & msgbase::attr_freq)      ? "FReq: "
                        : (h.attr & msgbase::attr_update_rq) ? "UReq: "
                                                             : "Subj: ";
    e.text(margin + label + h.subj);
    e.line_end();
    e.line_end();
}

// The target receives the string whole, control codes included, while the window gets only line
// feeds and characters from 0x20 up, so escape sequences lose their control bytes there. The
// counter moves inside send_printer_string.
void printer_string(Emitter &e, std::string_view s, std::uint8_t *counter) {
    std::string sent;
    send_printer_string(sent, s, counter);
    e.out += sent;
    for (char c : s)
        if (c == '\n')
            e.shown += '\n';
        else if (static_cast<unsigned char>(c) >= 0x20)
            e.shown += c;
}

// Room left on the page: the lines up to the bottom margin, less those printed.
int room(const PrintSettings &p, int lines) {
    // Worked in int so that the result can go below zero, which is what callers test for. With
    // length 66 and bottom margin 6, 60 lines printed leave 0, which still counts as room; 61 give
    // -1.
    return int{p.page_length} - int{p.bottom_margin} - lines;
}

// Brings the page to where a header can start: sends the before-header string, breaks the page if
// the header would not fit, pads to the top margin, then charges the header's lines to the count
// in advance. The count lives in the settings, so without `reset` a message continues on the page
// the previous one ended on.
void start_header_page(Emitter &e, PrintSettings &p, bool reset) {
    std::uint8_t &counter = p.page_line;
    if (reset)
        counter = 0;
    // Sent before the room test because its own line feeds and form feeds change the count that
    // the test uses.
    printer_string(e, p.before_header, &counter);
    // With the default 66 and 6, a count of 52 still fits (52 + 8 = 60) and 53 starts a new page.
    if (room(p, counter + 8) < 0) {
        e.out += "\f\r\n";
        e.shown += "\n <=-Page Break-=>\n\n";
        // The line end sent after the form feed has already used one line, so padding to a top
        // margin of 6 adds five more.
        counter = 1;
    }
    while (counter < p.top_margin) {
        e.line_end();
        ++counter;
    }
    counter = static_cast<std::uint8_t>(counter + 7);
}

// Creates the file if needed and places writes at its end, so replacing an old file means deleting
// it beforehand, as settle_existing does. On failure the user has seen the error and pressed a key
// before false comes back.
bool open_for_append(const std::string &name, platform::OwnedFile &file) {
    auto opened =
        platform::file_open_owned(name, platform::Access::write, platform::Share::deny_write,
                                  platform::open_create | platform::open_append);
    if (!opened.ok()) {
        ui::show_error(format("Cannot open %s", name.c_str()));
        ui::wait_key_and_dismiss();
        return false;
    }
    file = std::move(opened.file);
    return true;
}

// Writes everything or tries to put the file back to its former length. The size has to be taken
// before the write, as it is the length to cut back to.
bool write_all(platform::OwnedFile &file, const std::string &name, std::string_view bytes) {
    const std::uint64_t before = platform::file_handle_size(file.get()).value_or(0);
    const bool written = platform::file_write(file.get(), bytes.data(), bytes.size()) ==
                         static_cast<long>(bytes.size());
    // A disk that fills up (or a file-size limit) would leave half a message in the file:
    // it goes back to what it held, and a file this export made goes away.
    const bool restored = written || platform::file_truncate(file.get(), before);
    // The close stands first so that it runs even after a failed write; a close that fails also
    // makes the result false.
    const bool ok = file.close() && written;
    if (!ok) {
        // Deleting comes after the close, and only for a failed write whose truncation worked on a
        // file that held nothing before.
        if (!written && restored && before == 0)
            (void)platform::file_delete(name);
        // The wording tells the user which case occurred: either the old contents stand, or the
        // file could not be cut back and ends in part of a message.
        ui::show_error(restored ? format("Cannot write %s", name.c_str())
                                : format(" %s is cut ", name.c_str()));
        ui::wait_key_and_dismiss();
    }
    return ok;
}

} // namespace

bool is_printer_name(std::string_view name) {
    return platform::equal_nocase(name, "PRN");
}

// Traced: "A\n\fB" with the counter at 5 sends A, CR LF, form feed, B; the counter goes to 6 at
// the line feed and to 0 at the form feed. A null counter sends the same bytes without any page
// accounting.
void send_printer_string(std::string &out, std::string_view s, std::uint8_t *counter) {
    for (char c : s) {
        if (c == '\n') {
            out += "\r\n";
            if (counter)
                ++*counter;
            continue;
        }
        out += c;
        if (c == '\f' && counter)
            *counter = 0;
    }
}

// A print job just grows in memory, so that branch cannot report failure. A file is opened,
// extended and closed within the call.
bool append_to_target(const OutTarget &target, std::string_view bytes) {
    if (target.printer_job) {
        target.printer_job->append(bytes);
        return true;
    }
    platform::OwnedFile file;
    return open_for_append(target.name, file) && write_all(file, target.name, bytes);
}

// Lays the whole message out in an Emitter, then shows it and sends it in one piece. An early
// return therefore leaves no part of the message in the target, though in print mode the page
// count may already have moved.
bool write_message_out(MessageOut &m, const OutTarget &target, OutMode mode, bool addresses,
                       bool reset, ui::PopupWindow *window) {
    platform::OwnedFile file;
    // Opening comes first so that a target that can't be opened fails before start_header_page
    // changes the page count.
    if (!target.printer_job && !open_for_append(target.name, file))
        return false;
    PrintSettings &p = m.print;
    const bool print = mode == OutMode::print;
    const std::string margin(print ? p.left_margin : 0, ' ');
    std::uint8_t &counter = p.page_line;
    Emitter e;
    if (print)
        start_header_page(e, p, reset);
    header_block(e, m.base, addresses, margin);
    if (print)
        printer_string(e, p.after_header, &counter);
    auto text = msgbase::read_text(m.base);
    if (!text)
        return false;
    // This can remove text too, which is one reason why emptiness is tested only further down.
    if (!m.show_control_lines)
        layout::cut_seen_by(*text);
    // Trailing carriage returns are dropped, so a body made of nothing else becomes empty and the
    // function returns false.
    while (!text->empty() && text->back() == '\r')
        text->pop_back();
    if (text->empty())
        return false;
    // Exports use a fixed width of 78 and no margin; the configured width and left margin apply to
    // printing alone.
    const int width = print ? p.text_width : 78;
    std::string line;
    for (std::size_t pos = 0; pos < text->size() && (*text)[pos] != '\0';) {
        std::size_t next = layout::next_shown_line(*text, pos, width, m.show_control_lines, line);
        // Without this check, a position that did not advance would keep the loop running forever.
        if (next == std::string::npos || next <= pos)
            break;
        pos = next;
        // A hidden control line takes no room: not even its margin is sent.
        if (!line.empty() && line[0] == '\x01' && !m.show_control_lines)
            continue;
        if (print) {
            // Tested before each line, so a break is sent only when another line really follows.
            // At the defaults it comes once the count has reached 61; the count then restarts at
            // the top margin, matching the blank lines just sent.
            if (room(p, counter) < 0) {
                e.out += "\f";
                e.shown += "\n<=-Page Break-=>\n";
                for (int i = 0; i < p.top_margin; ++i)
                    e.line_end();
                counter = p.top_margin;
            }
            e.text(margin);
        }
        e.text(line);
        e.line_end();
        if (print)
            ++counter;
    }
    if (print)
        printer_string(e, p.after_text, &counter);
    // The window gets the text before the file is written, so a message can be seen here and still
    // fail to be saved.
    if (window)
        ui::window_puts(window, e.shown);
    if (target.printer_job) {
        target.printer_job->append(e.out);
        return true;
    }
    // A single write for the whole message lets write_all take all of it back on failure.
    return write_all(file, target.name, e.out);
}

namespace {

// Each buffer is one longer than its field mask, for the terminator: 5 digits and 65 name
// characters. Change a mask and its buffer together.
struct ExportForm {
    char number[6] = {};
    char name[66] = {};
};

enum class Exists { append, overwrite, reenter };

// Asks until a known key is pressed: Enter means append and Escape means re-enter. The note stays
// open on return, and settle_existing closes it.
Exists ask_about_existing() {
    for (;;) {
        ui::show_note(" Exists...[O]verwrite [A]ppend [R]eEnter? [A] ");
        int key = ui::wait_prompt_key(ui::pending_popup());
        if (key == ui::key_enter || key == 'a' || key == 'A')
            return Exists::append;
        if (key == 'o' || key == 'O')
            return Exists::overwrite;
        if (key == 'r' || key == 'R' || key == ui::key_escape)
            return Exists::reenter;
        ui::beep();
    }
}

// Whether the export may go on to `name`: appended, or the old file removed.
bool settle_existing(const std::string &name, bool &again) {
    // Set on each call, so the caller sees this attempt's answer and not an earlier one.
    again = false;
    if (!platform::file_exists(name))
        return true;
    Exists choice = ask_about_existing();
    ui::close_pending_popup();
    if (choice == Exists::reenter) {
        again = true;
        return false;
    }
    // Overwriting is done by deletion, because the writing code only appends. If the delete fails,
    // the user is sent back to the form instead of adding to the old file.
    if (choice == Exists::overwrite && !platform::file_delete(name)) {
        ui::show_error(" Can't delete " + name + " ");
        ui::wait_key_and_dismiss();
        again = true;
        return false;
    }
    return true;
}

// The form's window, titled, with its first line; empty when it can't be opened.
ui::OwnedWindow open_export_form(const char *title) {
    ui::OwnedWindow owned = ui::open_window(1, ui::screen().height - 7, 6, 80);
    if (owned) {
        ui::set_window_title(owned.get(), title);
        ui::show_window(owned.get());
        ui::put_label(owned.get(), 1, 0, " F10 to export or ESC to abort");
    }
    return owned;
}

// The number and name as the form left them; none on Escape.
std::optional<std::uint16_t> edit_export(ExportForm &form, std::uint16_t count) {
    ui::OwnedWindow owned = open_export_form(" Export message ");
    ui::PopupWindow *w = owned.get();
    if (!w)
        return std::nullopt;
    ui::put_label(w, 1, 2, format("Export #(1-%u):", unsigned{count}).c_str());
    ui::put_label(w, 1, 3, "Filename:");
    // Static, so the mask text outlives the fields that were given pointers to it.
    static const std::string number_mask(5, '_'), name_mask(65, '_');
    ui::set_field_help(ui::add_field(w, 21, 2, number_mask.c_str(), form.number, 'N'), "export#   ",
                       10, 2);
    ui::set_field_help(ui::add_field(w, 11, 3, name_mask.c_str(), form.name, 'a'), "exportname", 10,
                       2);
    for (;;) {
        ui::pad_fields(w);
        if (ui::run_form(w) != ui::key_f10)
            return std::nullopt;
        std::string name(platform::trim_blanks(form.name));
        unsigned n = 0;
        // Non-digits are skipped and digits stop counting once the value reaches 100000, so the
        // number can't overflow. An empty field gives 0, which the range test rejects.
        for (char c : platform::trim_blanks(form.number))
            n = c >= '0' && c <= '9' && n < 100000 ? n * 10 + static_cast<unsigned>(c - '0') : n;
        // The upper bound is a 16-bit count, so the cast loses nothing. With a count of 0 no
        // number passes, and the form can only be left by aborting.
        if (!name.empty() && n >= 1 && n <= count)
            return static_cast<std::uint16_t>(n);
        ui::show_error(" Invalid parameter ");
        ui::wait_key_and_dismiss();
    }
}

} // namespace

void export_message_dialog(MessageOut &m) {
    msgbase::MessageBaseState &base = m.base;
    PrintSettings &p = m.print;
    // Declared outside the loop so that what was typed is still there when the form comes back
    // after a refusal or a failed write.
    ExportForm form;
    std::snprintf(form.number, sizeof form.number, "%u", unsigned{base.current_message});
    std::snprintf(form.name, sizeof form.name, "%s", p.export_name.c_str());
    const bool addresses =
        base.current_area_entry.attr & (msgbase::area_net | msgbase::area_alternate);
    for (;;) {
        auto number = edit_export(form, base.message_count);
        // Stored before the Escape test, so an aborted form still changes the name offered next
        // time.
        p.export_name = std::string(platform::trim_blanks(form.name));
        if (!number)
            return;
        bool again = false;
        if (!settle_existing(p.export_name, again))
            continue;
        // The message asked for is read on a cursor of its own.
        msgbase::MessageBaseState at = base;
        at.current_message = *number;
        static_cast<void>(msgbase::read_header(at, false)); // a failed read has said so
        // Holds references to the copied cursor and to the caller's settings; the copy must
        // outlive it.
        MessageOut out{at, m.show_control_lines, m.print};
        bool written = false;
        {
            // The inner block closes this window before a failed export brings the form back.
            ui::OwnedWindow w = ui::open_window(0, ui::screen().height - 7, 19, ui::screen().width);
            ui::set_window_title(w.get(), " Exporting message ");
            ui::show_window(w.get());
            written = write_message_out(out, OutTarget{p.export_name, nullptr},
                                        OutMode::export_text, addresses, false, w.get());
        }
        if (written)
            return;
    }
}

namespace {

// The file name the form left; none on Escape.
std::optional<std::string> edit_export_name(ExportForm &form, std::size_t count) {
    ui::OwnedWindow owned = open_export_form(" Export marked messages ");
    ui::PopupWindow *w = owned.get();
    if (!w)
        return std::nullopt;
    ui::put_label(w, 1, 2, format("Marked messages: %zu", count).c_str());
    ui::put_label(w, 1, 3, "Filename:");
    static const std::string name_mask(65, '_');
    ui::set_field_help(ui::add_field(w, 11, 3, name_mask.c_str(), form.name, 'a'), "exportname", 10,
                       2);
    for (;;) {
        ui::pad_fields(w);
        if (ui::run_form(w) != ui::key_f10)
            return std::nullopt;
        std::string name(platform::trim_blanks(form.name));
        if (!name.empty())
            return name;
        ui::show_error(" Invalid parameter ");
        ui::wait_key_and_dismiss();
    }
}

} // namespace

// Name and overwrite question are settled once, before the loop; after that each message is
// appended, so the later ones never replace the earlier ones.
std::size_t export_messages_dialog(MessageOut &m, std::span<const std::uint16_t> numbers) {
    msgbase::MessageBaseState &base = m.base;
    PrintSettings &p = m.print;
    ExportForm form;
    std::snprintf(form.name, sizeof form.name, "%s", p.export_name.c_str());
    const bool addresses =
        base.current_area_entry.attr & (msgbase::area_net | msgbase::area_alternate);
    for (;;) {
        auto name = edit_export_name(form, numbers.size());
        if (!name)
            return 0;
        p.export_name = *name;
        bool again = false;
        if (!settle_existing(p.export_name, again)) {
            if (again)
                continue;
            return 0;
        }
        break;
    }
    // Each message is read on a cursor of its own; the reader's stays where it is.
    msgbase::MessageBaseState at = base;
    // Counted again instead of trusting the copied value, since the range test in the loop depends
    // on it.
    at.message_count = msgbase::count_messages_quietly(base.current_path, base.current_area);
    ui::OwnedWindow w = ui::open_window(0, ui::screen().height - 7, 19, ui::screen().width);
    ui::set_window_title(w.get(), " Exporting marked messages (ESC stops) ");
    ui::show_window(w.get());
    std::size_t written = 0;
    for (std::uint16_t number : numbers) {
        // key_waiting is asked first so that the loop doesn't stop to wait for a key. A key other
        // than Escape is read and dropped.
        if (ui::key_waiting() && ui::get_key() == ui::key_escape)
            break;
        // A number past the end would be read as message 1.
        if (number == 0 || number > at.message_count)
            continue;
        at.current_message = number;
        if (!msgbase::read_header(at, false))
            break; // its message has been shown
        MessageOut out{at, m.show_control_lines, m.print};
        if (!write_message_out(out, OutTarget{p.export_name, nullptr}, OutMode::export_text,
                               addresses, false, w.get()))
            break;
        // Skipped numbers don't count: for 3, 0 and 5 with both real messages written, the result
        // is 2.
        ++written;
    }
    return written;
}

} // namespace tools
