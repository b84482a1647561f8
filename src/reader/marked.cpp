// The marked messages window: marking by range, search, thread or all, and the commands
// that act on every marked message of the area in one step, each after one question that
// gives the count. Headers change through the message base's run change (write lock, read
// again, apply), never from a copy read here.
#include "reader/marked.h"

#include "msgbase/header_runs.h"
#include "platform/text_format.h"
#include "reader/header_rows.h"
#include "reader/search_messages.h"
#include "reader/selection_dialogs.h"
#include "reader/thread_tree.h"
#include "tools/message_out.h"
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/select_line.h"
#include "ui/window.h"

#include <cstdio>
#include <string>
#include <vector>

namespace reader {

namespace {

using platform::format;

// Shows a menu of commands for marking messages and for acting on the marked ones, and runs the
// one picked. marked_window finds the command in a table, checks that the marks still fit the
// area's header file if the command depends on them, calls it, and then notes the file again.
// Commands that act on the set take a list of its numbers first, so the count in the question and
// the work done come from the same list. The marks live in the session and are kept per area.
const char *msgs(std::size_t n) {
    return n == 1 ? "msg" : "msgs";
}

std::uint16_t area_of(const Session &s) {
    return s.base->current_area;
}

// Both the check of the marks and the note taken after a command use this name, so they speak of
// the same file.
std::string header_file(const Session &s) {
    return msgbase::header_file_name(s.base->current_path, s.base->current_area);
}

// A list of its own, which stays as it is while a command clears marks.
std::vector<std::uint16_t> marked_here(const Session &s) {
    return marked_numbers(*s.marks, area_of(s));
}

// One question before a command changes anything; Y goes on.
bool confirmed(const std::string &question) {
    ui::show_note(question);
    const int key = ui::wait_prompt_key(ui::pending_popup());
    ui::close_pending_popup();
    // Any other key, Enter and Escape included, means no, as the capital N in the questions
    // promises.
    return key == 'y' || key == 'Y';
}

void say(const std::string &note) {
    ui::show_note(note);
    ui::wait_key_and_dismiss();
}

// Adds to the marks already set. The first number counts the messages passed in, marked before or
// not: with 4 marked, 5 found and 2 of them in both, the note says 5 marked, 7 in all.
void mark_numbers(Session &s, const std::vector<std::uint16_t> &numbers) {
    for (std::uint16_t n : numbers)
        set_mark(*s.marks, area_of(s), n, true);
    say(format(" %zu %s marked, %u in all ", numbers.size(), msgs(numbers.size()),
               marked_count(*s.marks, area_of(s))));
}

void mark_this(Session &s) {
    const std::uint16_t n = s.base->current_message;
    set_mark(*s.marks, area_of(s), n, !is_marked(*s.marks, area_of(s), n));
}

// The form's fields edit these buffers in place, so the struct has to outlive the window. Five
// digits and the terminator are enough for 65535, the highest 16-bit message number.
struct RangeForm {
    char from[6] = {};
    char to[6] = {};
};

void mark_range(Session &s) {
    const std::uint16_t count = s.base->message_count;
    RangeForm form;
    std::snprintf(form.from, sizeof form.from, "%u", unsigned{s.base->current_message});
    std::snprintf(form.to, sizeof form.to, "%u", unsigned{count});
    ui::OwnedWindow w = ui::open_window(4, ui::screen().height - 7, 6, 44);
    if (!w)
        return;
    ui::set_window_title(w.get(), " Mark a Range ");
    ui::show_window(w.get());
    ui::put_label(w.get(), 1, 0, " F10 to mark or ESC to abort");
    ui::put_label(w.get(), 2, 2, format("From #(1-%u):", unsigned{count}).c_str());
    ui::put_label(w.get(), 2, 3, "To #:");
    ui::set_field_help(ui::add_field(w.get(), 22, 2, "_____", form.from, 'N'), "markfrom  ", 10, 3);
    ui::set_field_help(ui::add_field(w.get(), 22, 3, "_____", form.to, 'N'), "markto    ", 10, 3);
    for (;;) {
        ui::pad_fields(w.get());
        if (ui::run_form(w.get()) != ui::key_f10)
            return;
        // Compared as long values, before anything is narrowed. Both ends must lie in 1 to count,
        // so the casts to 16 bits below lose nothing, and an empty area accepts no range at all.
        const long first = ui::leading_number(form.from), last = ui::leading_number(form.to);
        if (first >= 1 && last >= 1 && first <= count && last <= count)
            break;
        ui::show_error(" Invalid message # ");
        ui::wait_key_and_dismiss();
    }
    w.reset();
    // Read from the buffers, which are still there after the window has gone.
    const auto first = static_cast<std::uint16_t>(ui::leading_number(form.from));
    const auto last = static_cast<std::uint16_t>(ui::leading_number(form.to));
    set_marks(*s.marks, area_of(s), first, last, true);
    // The ends may come in either order: 20 to 11 gives a difference of 9 and so 10 messages, the
    // same as 11 to 20.
    const unsigned span = first > last ? first - last : last - first;
    say(format(" %u %s marked, %u in all ", span + 1, msgs(span + 1),
               marked_count(*s.marks, area_of(s))));
}

void mark_search(Session &s) {
    // Escape in the dialog, or a bad pattern already said, is no search and no answer.
    const std::optional<std::vector<std::uint16_t>> found = search_all_matches(s);
    if (!found)
        return;
    if (found->empty()) {
        say(" No message matches ");
        return;
    }
    mark_numbers(s, *found);
}

// Marks the thread of the current message as thread_numbers finds it; an empty result gets its own
// note instead of a count of zero.
void mark_thread(Session &s) {
    const std::vector<std::uint16_t> thread = thread_numbers(s);
    if (thread.empty()) {
        say(" No Thread ");
        return;
    }
    mark_numbers(s, thread);
}

void mark_all(Session &s) {
    if (s.base->message_count == 0)
        return; // 1..0 would be read as 0..1, marking a message that is not there
    set_marks(*s.marks, area_of(s), 1, s.base->message_count, true);
}

void unmark_all(Session &s) {
    unmark_area(*s.marks, area_of(s));
}

// The progress window of a run over many headers; Escape stops between runs.
struct HeaderProgress {
    // Owned here and reached through the callback's context pointer, so it has to stay open until
    // change_headers returns.
    ui::OwnedWindow window;
};

// Called back by change_headers during the run; returning false stops it. The test for a waiting
// key comes first so that get_key never holds up the run. A key other than Escape is taken and
// ignored.
bool show_header_progress(void *context, std::size_t done, std::size_t total) {
    auto *p = static_cast<HeaderProgress *>(context);
    ui::window_gotoxy(p->window.get(), 1, 1);
    ui::window_printf(p->window.get(), "%5zu of %5zu", done, total);
    ui::screen_refresh();
    return !(ui::key_waiting() && ui::get_key() == ui::key_escape);
}

// Delete and undelete share this path and differ in the bits they change and in their wording.
// Nothing is written before the question is answered with Y.
void change_marked(Session &s, bool deleting) {
    const std::vector<std::uint16_t> numbers = marked_here(s);
    const char *verb = deleting ? "Delete" : "Undelete";
    if (!confirmed(format(" %s %zu marked %s? (y/N) ", verb, numbers.size(), msgs(numbers.size()))))
        return;
    // The third argument names the bits to set in the second attribute word and the fourth those
    // to clear, so attr2_deleted moves from one to the other.
    auto change = deleting ? msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0)
                           : msgbase::header_bits_change(0, 0, 0, msgbase::attr2_deleted);
    // A message kept by anyone, now or meanwhile, is never deleted.
    if (deleting)
        change.unless_attr2 = msgbase::attr2_keep;
    HeaderProgress p{ui::open_window(20, 8, 4, 40)};
    ui::set_window_title(p.window.get(),
                         deleting ? " Deleting (ESC stops) " : " Undeleting (ESC stops) ");
    ui::show_window(p.window.get());
    const msgbase::HeadersChanged r = msgbase::change_headers(
        s.base->current_path, area_of(s), numbers, change, {&p, show_header_progress});
    // The progress window closes before the result is shown. The current header is then read
    // again, because the message on the screen may be one of those just changed.
    p.window.reset();
    (void)msgbase::read_header(*s.base, false);
    const char *done = deleting ? "deleted" : "undeleted";
    // A run cut short reports how far it got, and a failed write is named ahead of a stop. A full
    // run that altered fewer than asked says so: 10 marked with 2 that may not be deleted gives 8
    // deleted, 2 left as they were.
    if (r.failed || r.stopped)
        say(format(" %zu of %zu %s %s, then %s ", r.altered, numbers.size(), msgs(numbers.size()),
                   done, r.failed ? "a write failed" : "stopped"));
    else if (r.altered < numbers.size())
        say(format(" %zu %s %s, %zu left as they were ", r.altered, msgs(r.altered), done,
                   numbers.size() - r.altered));
    else
        say(format(" %zu %s %s ", r.altered, msgs(r.altered), done));
}

void delete_marked(Session &s) {
    change_marked(s, true);
}

void undelete_marked(Session &s) {
    change_marked(s, false);
}

// Move, copy and forward all go through the session's hook, which asks and does the work; without
// one the command just says so. The hook returns the numbers it dealt with, and after a move just
// those lose their marks, so a message that was not moved stays marked for another try.
void move_marked_as(Session &s, MarkedMove mode) {
    if (!s.hooks.move_marked) {
        not_available_yet();
        ui::wait_key_and_dismiss();
        return;
    }
    const std::vector<std::uint16_t> moved =
        s.hooks.move_marked(s.hooks.context, marked_here(s), mode);
    // Moved sources are gone from the area's point of view; copies keep their marks.
    if (mode == MarkedMove::move)
        for (std::uint16_t n : moved)
            set_mark(*s.marks, area_of(s), n, false);
}

void move_marked(Session &s) {
    move_marked_as(s, MarkedMove::move);
}

void copy_marked(Session &s) {
    move_marked_as(s, MarkedMove::copy);
}

void forward_marked(Session &s) {
    move_marked_as(s, MarkedMove::forward);
}

void export_marked(Session &s) {
    const std::vector<std::uint16_t> numbers = marked_here(s);
    // Works on the session's own message base, unlike printing, which uses a copy.
    tools::MessageOut m{*s.base, s.toggles->show_control_lines, *s.print};
    const std::size_t written = tools::export_messages_dialog(m, numbers);
    // With nothing written there is no closing note.
    if (written > 0)
        say(format(" %zu of %zu marked %s exported to %s ", written, numbers.size(),
                   msgs(numbers.size()), s.print->export_name.c_str()));
}

void print_marked(Session &s) {
    // A session without a printer check counts as not ready. This is settled before the question,
    // so the user is not asked about a job that cannot start.
    if (!s.printer.ready || !s.printer.ready(s.printer.context)) {
        ui::show_error(" Printer not ready ");
        ui::wait_key_and_dismiss();
        return;
    }
    const std::vector<std::uint16_t> numbers = marked_here(s);
    if (!confirmed(format(" Print %zu marked %s? (y/N) ", numbers.size(), msgs(numbers.size()))))
        return;
    // One job for the spooler, each message laid out as the range print lays it out.
    std::string job;
    // A copy, because the loop below sets the current message for each header it reads, and the
    // reader must still stand on its own message afterwards.
    msgbase::MessageBaseState at = *s.base;
    tools::MessageOut out{at, s.toggles->show_control_lines, *s.print};
    const bool addresses = is_net_area(s.base->current_area_entry);
    std::size_t written = 0;
    ui::show_note(" Printing ");
    ui::screen_refresh();
    // Counted again on the copy, since the number of messages may have changed since the session
    // counted them; the range test in the loop relies on it.
    at.message_count = msgbase::count_messages_quietly(at.current_path, at.current_area);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == 0 || numbers[i] > at.message_count)
            continue; // it would be read as message 1
        at.current_message = numbers[i];
        // The first failed read or write ends the loop, but what was laid out before it still goes
        // to the printer: a failure on the fourth of five prints three and says 3 of 5. The test
        // written == 0 is true until one message is in the job, so it singles out the first.
        if (!msgbase::read_header(at, false) ||
            !tools::write_message_out(out, {"PRN", &job}, tools::OutMode::print, addresses,
                                      written == 0, nullptr))
            break;
        ++written;
    }
    ui::close_pending_popup();
    if (written == 0) {
        ui::show_error(" Nothing to print ");
        ui::wait_key_and_dismiss();
        return;
    }
    // The whole job goes over in one call, and any result but 0 counts as a refusal.
    if (s.printer.print(s.printer.context, job) != 0) {
        ui::show_error(" Print spooler refused the job ");
        ui::wait_key_and_dismiss();
        return;
    }
    say(format(" %zu of %zu marked %s printed ", written, numbers.size(), msgs(numbers.size())));
}

// The hook lets the user fill in the change. Leaving it, or choosing nothing to change, ends the
// command before the question, so no header is touched for an empty change.
void attributes_marked(Session &s) {
    if (!s.hooks.choose_attributes) {
        not_available_yet();
        ui::wait_key_and_dismiss();
        return;
    }
    msgbase::HeaderChange change;
    if (!s.hooks.choose_attributes(s.hooks.context, change) ||
        msgbase::header_change_is_empty(change))
        return;
    const std::vector<std::uint16_t> numbers = marked_here(s);
    if (!confirmed(format(" Change attributes of %zu marked %s? (y/N) ", numbers.size(),
                          msgs(numbers.size()))))
        return;
    HeaderProgress p{ui::open_window(20, 8, 4, 40)};
    ui::set_window_title(p.window.get(), " Changing (ESC stops) ");
    ui::show_window(p.window.get());
    const msgbase::HeadersChanged r = msgbase::change_headers(
        s.base->current_path, area_of(s), numbers, change, {&p, show_header_progress});
    // As after a delete, the window goes first and the current header is read again, so that the
    // session holds the new attributes if that message was among the marked.
    p.window.reset();
    (void)msgbase::read_header(*s.base, false);
    say(format(" %zu of %zu marked %s changed%s ", r.done, numbers.size(), msgs(numbers.size()),
               r.failed    ? ", then a write failed"
               : r.stopped ? ", then stopped"
                           : ""));
}

struct MarkedCommand {
    char hot;
    const char *item;
    // Takes nothing but the session, so a command that needs a mode has a small function of its
    // own, as move, copy and forward do.
    void (*run)(Session &s);
    bool needs_marks; // acts on the marked set, so there must be one
};

// The order of the rows is the order on the screen. The menu lines and the hot keys are both built
// from this table and the picked line indexes it, so a new command needs one row here, with a
// letter no other row uses.
const MarkedCommand commands[] = {
    {'M', " M  Mark/unmark this message ", mark_this, false},
    {'R', " R  Mark a range...           ", mark_range, false},
    {'S', " S  Mark search matches...    ", mark_search, false},
    {'T', " T  Mark this thread          ", mark_thread, false},
    {'A', " A  Mark all                  ", mark_all, false},
    {'U', " U  Unmark all                ", unmark_all, true},
    {'V', " V  Move marked...            ", move_marked, true},
    {'C', " C  Copy marked...            ", copy_marked, true},
    {'F', " F  Forward marked...         ", forward_marked, true},
    {'E', " E  Export marked to file...  ", export_marked, true},
    {'P', " P  Print marked              ", print_marked, true},
    {'D', " D  Delete marked             ", delete_marked, true},
    {'N', " N  Undelete marked           ", undelete_marked, true},
    {'B', " B  Set attributes...         ", attributes_marked, true},
};

} // namespace

// True once a command was picked, even if it then found no marks or was declined at its question;
// false when there is no marks table, no window or no choice.
bool marked_window(Session &s) {
    if (!s.marks)
        return false;
    std::string hot_keys;
    std::vector<std::string> lines;
    for (const MarkedCommand &c : commands) {
        hot_keys.push_back(c.hot);
        lines.emplace_back(c.item);
    }
    const int height = static_cast<int>(lines.size()) + 2;
    int r = 0;
    {
        // The window keeps the title's pointer, not a copy.
        const std::string title = format(" Marked: %u ", marked_count(*s.marks, area_of(s)));
        // Centred between top and bottom, and never above row 1: 14 entries make a height of 16,
        // which on 25 rows starts at row 4.
        ui::OwnedWindow w =
            ui::open_window(20, std::max(1, (screen_height() - height) / 2), height, 33);
        if (!w)
            return false;
        ui::set_window_title(w.get(), title.c_str());
        ui::show_window(w.get());
        ui::set_help_topic("marked    ", 10, 2);
        r = ui::select_line_of(w.get(), lines, 1, hot_keys.c_str());
    }
    // Escape and keys that are not commands end here, before the table is indexed. The menu window
    // has closed by now, so a command opens its own windows on a clear screen.
    if (r < 1 || r > static_cast<int>(lines.size()))
        return false;
    const MarkedCommand &c = commands[r - 1];
    // Marks are message numbers, and after another program has rewritten the area a number may
    // stand for a different message. Dropping them keeps a delete or move from hitting messages
    // the user never marked. This comes before the count, which would otherwise speak of outdated
    // marks.
    if (c.needs_marks && !marks_still_apply(*s.marks, area_of(s), header_file(s))) {
        unmark_area(*s.marks, area_of(s));
        say(format(" Area #%u was changed by another program: marks dropped ",
                   unsigned{area_of(s)}));
        return true;
    }
    if (c.needs_marks && marked_count(*s.marks, area_of(s)) == 0) {
        say(" No messages marked ");
        return true;
    }
    ui::set_help_topic("marked    ", 10, 2);
    c.run(s);
    // Noted after the command, since a delete or attribute change writes to the header file
    // itself; without this the next command would take the reader's own writes for another
    // program's and drop the marks.
    note_marks_file(s);
    return true;
}

// The way to mark without the window. Message 0 means there is no current message, so nothing is
// marked and the caller is told by false.
bool toggle_current_mark(Session &s) {
    if (!s.marks || s.base->current_message == 0)
        return false;
    mark_this(s);
    note_marks_file(s);
    return true;
}

// Does nothing in a session without marks, so callers need not test for that.
void note_marks_file(Session &s) {
    if (s.marks)
        note_marked_file(*s.marks, area_of(s), header_file(s));
}

} // namespace reader

namespace reader {

Outcome toggle_mark(Viewer &v, int) {
    if (!toggle_current_mark(v.s)) {
        ui::beep();
        return Outcome::stay;
    }
    // The mark shows in these two lines alone, so the message text is not drawn again.
    show_flags_line(v.s);
    show_status_line(v.s, v.highest);
    return Outcome::stay;
}

Next open_marked_window(ReaderRun &r, int) {
    (void)marked_window(r.s);
    // The same step follows whether or not a command ran, because the window has covered part of
    // the screen and the current header may have changed.
    return Next::show;
}

} // namespace reader
