// Moving, copying and forwarding many messages in one step. Every copy is appended and
// synced before any source is touched: a write that fails at any byte leaves all sources
// as they were, and the copies already stored are marked deleted so that trying again
// does not leave a second copy to be read.
#include "writer/move_marked.h"

#include "msgbase/area_change.h"
#include "msgbase/batch_append.h"
#include "msgbase/header_runs.h"
#include "msgbase/new_message.h"
#include "msgbase/reporter.h"
#include "platform/clock.h"
#include "platform/text_format.h"
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>
#include <optional>

namespace writer {
namespace {

using msgbase::MessageHeader;

using platform::format;

const char *msgs(std::size_t n) {
    return n == 1 ? "msg" : "msgs";
}

std::string source_area_text(const msgbase::AreaEntry &source) {
    return format("%u: %1.12s", source.number, source.name.c_str());
}

struct Progress {
    ui::OwnedWindow window;
    std::size_t total = 0;
};

// False when Escape asks to stop.
bool show_progress(Progress &p, std::size_t done) {
    if (p.window) {
        ui::window_gotoxy(p.window.get(), 1, 1);
        ui::window_printf(p.window.get(), "%5zu of %5zu", done, p.total);
        ui::screen_refresh();
    }
    return !(ui::key_waiting() && ui::get_key() == ui::key_escape);
}

// The copies queued and stored so far: the source numbers in order, and where the
// flushed ones went in the target.
struct Copies {
    msgbase::BatchAppend batch;
    std::vector<std::uint16_t> queued_sources;
    std::vector<std::uint16_t> stored_sources;
    std::vector<std::uint16_t> stored_targets;
    bool full = false;
};

bool flush(Copies &c) {
    const std::size_t queued = c.batch.head_count;
    constexpr std::uint32_t not_written = 0xffffffffu;
    c.batch.last_run_first = not_written;
    const int written = msgbase::batch_flush(c.batch);
    if (written < 0) {
        c.full = c.batch.full;
        // The headers of a run cut short may be partly in the file: the whole records
        // that are this run's own are withdrawn with the rest.
        for (std::size_t i = 0; c.batch.last_run_first != not_written && i < queued; ++i) {
            const std::uint32_t index = c.batch.last_run_first + static_cast<std::uint32_t>(i);
            std::uint32_t from = index;
            if (index < msgbase::most_area_messages &&
                msgbase::batch_find_stored(c.batch, from, index + 1, c.batch.heads[i]))
                c.stored_targets.push_back(static_cast<std::uint16_t>(index + 1));
        }
        return false;
    }
    for (int i = 0; i < written; ++i) {
        c.stored_sources.push_back(c.queued_sources[static_cast<std::size_t>(i)]);
        c.stored_targets.push_back(
            static_cast<std::uint16_t>(c.batch.last_run_first + static_cast<unsigned>(i) + 1));
    }
    c.queued_sources.clear();
    return true;
}

// The copy of one source as it is stored in the target; none when its text is unreadable.
std::optional<std::string> copy_of(msgbase::MessageBaseState &source, MessageHeader &copy,
                                   const msgbase::AreaEntry &target, const MoveChoices &choices,
                                   MoveContext &ctx, const std::string &today) {
    if (!msgbase::read_header(source, false))
        return std::nullopt;
    std::optional<std::string> text = msgbase::read_text(source);
    // A text the header says is there but reads as nothing is not copied: its source
    // would be deleted for an empty copy.
    if (!text || (text->empty() && source.current_header.text_length > 1))
        return std::nullopt;
    copy = source.current_header;
    copy.attr |= msgbase::attr_local;
    copy.attr2 &= static_cast<std::uint16_t>(~msgbase::attr2_packed);
    MoveTexts t = prepare_copy(copy, target, choices, source_area_text(source.current_area_entry),
                               *ctx.identity, ctx.default_origin, ctx.new_attributes, today);
    if (choices.forward) {
        if ((target.attr & msgbase::area_echo) != 0)
            copy.attr2 |= msgbase::attr2_echo;
        copy.attr2 &= static_cast<std::uint16_t>(~msgbase::attr2_scanned);
    }
    std::string stored = t.prefix1 + t.prefix2 + std::string(cut_at_origin(*text)) + t.suffix;
    if (stored.size() + 2 > 0xFFFF)
        return std::nullopt;
    copy.text_length = static_cast<std::uint16_t>(stored.size() + 2);
    return stored;
}

void return_to(MoveContext &ctx, std::uint16_t area, std::uint16_t number) {
    msgbase::MessageBaseState &b = *ctx.base;
    static_cast<void>(msgbase::change_area(b, *ctx.areas, *ctx.settings, *ctx.identity, area));
    b.current_message = number;
    static_cast<void>(msgbase::read_header(b, false));
}

// Copies that must not count: they are marked deleted where they were stored.
void withdraw_copies(const msgbase::MessageBaseState &target, const Copies &c) {
    static_cast<void>(
        msgbase::change_headers(target.current_path, target.current_area, c.stored_targets,
                                msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0)));
}

} // namespace

MarkedMoved move_messages_to(MoveContext &ctx, const MoveChoices &choices,
                             std::span<const std::uint16_t> numbers, std::uint16_t target_area) {
    MarkedMoved result;
    msgbase::MessageBaseState &b = *ctx.base;
    const std::uint16_t home_area = b.current_area, home_message = b.current_message;
    // The sources are read on a cursor of their own, counted now: a number past the end
    // would be read as message 1.
    msgbase::MessageBaseState source = b;
    source.message_count = msgbase::count_messages_quietly(b.current_path, b.current_area);
    static_cast<void>(
        msgbase::change_area(b, *ctx.areas, *ctx.settings, *ctx.identity, target_area));
    Copies c;
    if (!msgbase::area_accepts_append(b.current_path, b.current_area) ||
        msgbase::batch_open(c.batch, b.current_path, b.current_area) != 0) {
        return_to(ctx, home_area, home_message);
        result.failed = true;
        return result;
    }
    const std::string today = msgbase::header_date_text(platform::clock().local_time());
    Progress p{ui::open_window(20, 8, 4, 40), numbers.size()};
    ui::set_window_title(p.window.get(), " Copying (ESC stops) ");
    ui::show_window(p.window.get());
    bool ok = true;
    MessageHeader copy;
    for (std::size_t i = 0; i < numbers.size() && ok; ++i) {
        if (!show_progress(p, i)) {
            result.stopped = true;
            break;
        }
        source.current_message = numbers[i];
        std::optional<std::string> stored;
        if (numbers[i] != 0 && numbers[i] <= source.message_count)
            stored = copy_of(source, copy, b.current_area_entry, choices, ctx, today);
        if (!stored) {
            ++result.unreadable;
            continue;
        }
        msgbase::batch_add(c.batch, copy, *stored);
        c.queued_sources.push_back(numbers[i]);
        if (msgbase::batch_full(c.batch))
            ok = flush(c);
    }
    ok = ok && flush(c);
    // The copies reach the disk before a single source is marked.
    ok = msgbase::batch_close(c.batch) == 0 && ok;
    p.window.reset();
    if (!ok) {
        withdraw_copies(b, c);
        result.failed = true;
        result.full = c.full;
        return_to(ctx, home_area, home_message);
        return result;
    }
    result.moved = c.stored_sources;
    return_to(ctx, home_area, home_message);
    if (choices.delete_original != 'N') {
        Progress marking{ui::open_window(20, 8, 4, 40), result.moved.size()};
        ui::set_window_title(marking.window.get(), " Deleting the originals ");
        ui::show_window(marking.window.get());
        const msgbase::HeadersChanged d = msgbase::change_headers(
            b.current_path, b.current_area, result.moved,
            msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0),
            {&marking, [](void *in, std::size_t done, std::size_t) {
                 (void)show_progress(*static_cast<Progress *>(in), done);
                 return true; // the copies are stored: the originals go with them
             }});
        result.originals_deleted = d.done;
        static_cast<void>(msgbase::read_header(b, false));
    }
    return result;
}

namespace {

struct MarkedForm {
    char area[6] = "";
    char forward[2] = "-";
    char delete_original[2] = "Y";
};

// The target area, or none on Escape.
std::optional<std::uint16_t> ask_marked_move(MarkedForm &form, MoveChoices &choices,
                                             const char *title, std::size_t count) {
    ui::OwnedWindow w = ui::open_window(4, ui::screen().height - 7, 8, 62);
    if (!w)
        return std::nullopt;
    ui::set_window_title(w.get(), title);
    ui::show_window(w.get());
    ui::put_label(w.get(), 2, 5, " F10 to go on or ESC to abort");
    ui::put_label(w.get(), 2, 1, format("Marked messages: %zu", count).c_str());
    ui::FormField *fields[] = {
        labelled_field(w.get(), 2, "To Area #:", 24, "_____", form.area, 'N', "movearea  "),
        labelled_field(w.get(), 3, "Forward: [ ]", 12, "_", form.forward, 'O', "forward   "),
        labelled_field(w.get(), 4, "Delete Original:", 24, "_", form.delete_original, 'A',
                       "deleteorig"),
    };
    for (ui::FormField *f : fields)
        if (!f)
            return std::nullopt;
    fields[2]->validate = ui::check_yes_no;
    ui::pad_fields(w.get());
    for (;;) {
        if (ui::run_form(w.get()) == ui::key_escape)
            return std::nullopt;
        const long area = ui::leading_number(form.area);
        if (area >= 1 && area <= 4095)
            break;
        ui::show_error(" Invalid area # ");
        ui::wait_key_and_dismiss();
    }
    choices.forward = form.forward[0] == 'X';
    choices.carbon = false;
    choices.delete_original = form.delete_original[0] == 'N' ? 'N' : 'Y';
    return static_cast<std::uint16_t>(ui::leading_number(form.area));
}

void say(const std::string &text, bool error = false) {
    if (error)
        ui::show_error(text);
    else
        ui::show_note(text);
    ui::wait_key_and_dismiss();
}

void report(const MarkedMoved &r, std::size_t count, std::uint16_t target, bool deleting) {
    if (r.failed) {
        say(r.full
                ? format(" Area #%u is full: nothing moved, no message deleted ", unsigned{target})
                : std::string(" Can't write the copies: nothing moved, no message deleted "),
            true);
        return;
    }
    std::string note = format(" %zu of %zu %s %s to area #%u ", r.moved.size(), count, msgs(count),
                              deleting ? "moved" : "copied", unsigned{target});
    if (r.unreadable)
        note += format("(%zu unreadable left) ", r.unreadable);
    say(note);
}

} // namespace

std::vector<std::uint16_t> move_marked_dialog(MoveContext &ctx, MoveChoices choices,
                                              std::span<const std::uint16_t> numbers,
                                              const char *title) {
    msgbase::MessageBaseState &b = *ctx.base;
    MarkedForm form;
    unsigned next = b.current_area + 1u;
    std::snprintf(form.area, sizeof form.area, "%u", next > 4095 ? 1u : next);
    form.forward[0] = choices.forward ? 'X' : '-';
    form.delete_original[0] = choices.delete_original;
    auto target = ask_marked_move(form, choices, title, numbers.size());
    if (!target)
        return {};
    const bool deleting = choices.delete_original != 'N';
    ui::show_note(format(" %s %zu marked %s to area #%u? (y/N) ", deleting ? "Move" : "Copy",
                         numbers.size(), msgs(numbers.size()), unsigned{*target}));
    const int key = ui::wait_prompt_key(ui::pending_popup());
    ui::close_pending_popup();
    if (key != 'y' && key != 'Y')
        return {};
    MarkedMoved r = move_messages_to(ctx, choices, numbers, *target);
    report(r, numbers.size(), *target, deleting);
    return r.moved;
}

} // namespace writer
