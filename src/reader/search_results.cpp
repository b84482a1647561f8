// The tests themselves are msgbase's, shared with `brevutil search`; here the dialog's
// fields become a request and the hits a light-bar list.
#include "reader/search_results.h"

#include "msgbase/base_search.h"
#include "msgbase/charset.h"
#include "platform/output.h"
#include "reader/search_messages.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/select_line.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>

namespace reader {

namespace {

// The view points into the buffer and must not outlive it. The length stops at N, so a field
// filled to its last byte with no terminator is still read within its bounds.
template <std::size_t N> std::string_view text_of(const std::array<char, N> &buffer) {
    return {buffer.data(), strnlen(buffer.data(), N)};
}

bool is_set(const std::array<char, 2> &flag) {
    return flag[0] == 'X' || flag[0] == 'x';
}

// The reason is cut to 70 characters, so the note is at most 72 wide with its two blanks. The call
// returns only after the user's key has dismissed it.
void show_failure(const std::string &why) {
    ui::show_error(" " + why.substr(0, 70) + " ");
    ui::wait_input_and_dismiss();
}

// False after a wrong pattern was shown.
bool add_test(msgbase::SearchRequest &r, msgbase::SearchField field, std::string_view text,
              msgbase::PatternKind plain_kind, bool regex) {
    // An empty field adds no test yet counts as success, so the chain in request_of goes on to the
    // next field.
    if (text.empty())
        return true;
    std::string error;
    // Regex overrides the field's own kind: To and From, otherwise compared as whole names, are
    // then compiled as expressions like the rest.
    auto p =
        msgbase::compile_pattern(text, regex ? msgbase::PatternKind::regex : plain_kind, &error);
    if (!p) {
        show_failure("Bad pattern: " + error);
        return false;
    }
    r.tests.push_back({field, std::move(*p)});
    return true;
}

// Turns the dialog's fields into a request, or returns none once a wrong pattern has been shown.
// The personal test holds a reference to the session, so the request must not outlive it.
std::optional<msgbase::SearchRequest> request_of(Session &s, const SearchCriteria &c) {
    msgbase::SearchRequest r;
    r.match_any = is_set(c.match_any);
    r.exclude = is_set(c.exclude);
    r.typed_in_utf8 = true; // the dialog's text fields
    const bool regex = is_set(c.regex);
    // Without the hook the Personal flag adds no test, and the other fields decide alone.
    if (is_set(c.personal) && s.hooks.is_addressed_to_user)
        r.personal = [&s](const msgbase::MessageHeader &h) {
            msgbase::MessageHeader copy = h; // the hook takes a header it may change
            return s.hooks.is_addressed_to_user(s.hooks.context, copy, s.area_settings.user_names,
                                                s.user_number);
        };
    // The order of the single-area search: To, From, Subj, then the texts.
    using msgbase::PatternKind;
    using msgbase::SearchField;
    // The chain stops at the first pattern that fails to compile, so the user is told of one
    // mistake and not of several in a row.
    bool ok = add_test(r, SearchField::to, text_of(c.to), PatternKind::whole, regex) &&
              add_test(r, SearchField::from, text_of(c.from), PatternKind::whole, regex) &&
              add_test(r, SearchField::subj, text_of(c.subj), PatternKind::plain, regex);
    for (const auto &b : c.body)
        ok = ok && add_test(r, SearchField::body, text_of(b), PatternKind::plain, regex);
    if (!ok)
        return std::nullopt;
    return r;
}

// A blank Areas field means the current area alone, as a list of one entry. None is returned only
// after the message about the list was shown.
std::optional<std::vector<msgbase::AreaEntry>> areas_of(Session &s, const SearchCriteria &c) {
    const std::string_view list = text_of(c.areas);
    if (list.find_first_not_of(' ') == std::string_view::npos) {
        msgbase::AreaEntry current = s.base->current_area_entry;
        current.number = s.base->current_area;
        return std::vector<msgbase::AreaEntry>{current};
    }
    // A session without an area table gets the same message as a list that cannot be read.
    auto areas = s.areas ? msgbase::areas_named(*s.areas, list) : std::nullopt;
    if (!areas)
        show_failure("Areas: ALL, or numbers such as 1,3 5-9");
    return areas;
}

// The search calls this as it goes and stops when it returns false. Space and Escape stop it;
// another key is taken from the input and dropped.
bool keep_searching(std::uint16_t area, std::uint16_t number) {
    if (ui::PopupWindow *note = ui::pending_popup()) {
        ui::window_gotoxy(note, 12, 0);
        // The padding wipes digits left from a longer number: area 3 message 12000 followed by
        // area 4 message 7 prints blanks over the old tail.
        ui::window_printf(note, "%-4u #%-5u", unsigned{area}, unsigned{number});
    }
    ui::screen_refresh();
    if (!ui::key_waiting())
        return true;
    const int key = ui::get_key();
    return key != ' ' && key != ui::key_escape;
}

// The index of the hit picked, or -1 on Escape.
int results_list(const std::vector<msgbase::SearchHit> &hits) {
    // The lines keep the order of the hits, so a line's position leads straight back to its hit.
    std::vector<std::vector<platform::Cell>> lines;
    lines.reserve(hits.size());
    for (const msgbase::SearchHit &h : hits)
        lines.push_back(result_line(h.area, h.number, h.from, h.subj));
    char title[80];
    std::snprintf(title, sizeof title, " Search Results: %zu found -- Enter to read ", hits.size());
    ui::set_help_topic("srchlist  ", 65, 13);
    // As many rows as the screen has, taken again when the terminal changes size.
    const auto open = [&] {
        // Two rows more than there are hits, within the screen and never under 3: on 25 rows, 5
        // hits take 7 rows and 100 hits take 25.
        const int rows = std::min(screen_height(), static_cast<int>(hits.size()) + 2);
        ui::OwnedWindow owned = ui::open_window(0, 0, std::max(rows, 3), 80);
        if (ui::PopupWindow *w = owned.get()) {
            ui::set_frame_style(w, 1);
            ui::set_window_attr(w, 0, 0x70);
            ui::set_window_title(w, title);
            ui::show_window(w);
            ui::clear_window(w);
        }
        return owned;
    };
    ui::OwnedWindow owned = open();
    unsigned laid_out = ui::screen_size_serial();
    int line = 1, lit = 1;
    for (;;) {
        // A window that could not be opened, at first or after a resize, ends the list as Escape
        // does.
        if (!owned)
            return -1;
        {
            const ui::ResizeKeyScope follow_size(laid_out);
            line = ui::select_cells_of(owned.get(), lines, lit, nullptr);
        }
        // Tested before the range check, so a resize is neither taken for a line nor answered with
        // a beep.
        if (line == ui::key_resized) {
            laid_out = ui::screen_size_serial();
            // The old window goes first; the assignment alone would open the new one while the old
            // still stood.
            owned.reset();
            owned = open();
            continue;
        }
        if (line >= 0 && line <= static_cast<int>(lines.size()))
            return line - 1;
        ui::beep();
        lit = 1;
    }
}

} // namespace

// An Areas field of blanks alone counts as empty, by the same test areas_of uses, so the two agree
// on when areas were named.
bool wants_list_search(const SearchCriteria &c) {
    return is_set(c.regex) || text_of(c.areas).find_first_not_of(' ') != std::string_view::npos;
}

// For area numbers up to 9999 the line takes at most 78 cells: 12 for the numbers, 24 for the
// sender, 2 blanks and 40 for the subject. That leaves two of the list window's 80 columns.
std::vector<platform::Cell> result_line(std::uint16_t area, std::uint16_t number,
                                        std::string_view from, std::string_view subj) {
    char head[16];
    std::snprintf(head, sizeof head, "%4u %5u  ", unsigned{area}, unsigned{number});
    std::vector<platform::Cell> line;
    ui::append_text_cells(line, head);
    const std::size_t fields = line.size();
    ui::append_text_cells(line, msgbase::header_field_charset(from, area), from, 24, true);
    ui::append_text_cells(line, "  ");
    ui::append_text_cells(line, msgbase::header_field_charset(subj, area), subj, 40, true);
    // Starts after the numbers, which hold no controls. A tab (9) in a subject, for example,
    // becomes a dot, while cells with uc set stay as they are.
    for (std::size_t i = fields; i < line.size(); ++i)
        if (line[i].uc == 0 && (line[i].ch < 32 || line[i].ch == 127))
            line[i].ch = '.';
    return line;
}

// Patterns and areas are checked before the note opens, so a mistake is told without a search
// having started.
std::optional<SearchPick> list_search(Session &s, const SearchCriteria &c) {
    auto request = request_of(s, c);
    if (!request)
        return std::nullopt;
    auto areas = areas_of(s, c);
    if (!areas)
        return std::nullopt;
    ui::show_note(" Searching:              ");
    // The coder's lines for Packed texts would draw over the note.
    const platform::OutputSink sink = platform::output_sink();
    platform::output_sink() = platform::silent_output_sink();
    std::vector<msgbase::SearchHit> hits;
    (void)msgbase::search_areas(s.base->current_path, *areas, *request, hits, keep_searching);
    // The sink is shared by the whole program, so the saved one goes back before anything else is
    // shown.
    platform::output_sink() = sink;
    ui::close_pending_popup();
    // Only the hits count here, not how the search ended: one stopped by a key still lists what it
    // had found, and with no hits it also says "Complete."
    if (hits.empty()) {
        ui::show_note("Complete.");
        ui::wait_input_and_dismiss();
        return std::nullopt;
    }
    const int i = results_list(hits);
    if (i < 0)
        return std::nullopt;
    const msgbase::SearchHit &h = hits[static_cast<std::size_t>(i)];
    return SearchPick{h.area, h.number};
}

// Runs the same request as list_search over the current area alone and shows no list. No match
// gives an empty vector, which the caller can tell from the none of a wrong pattern.
std::optional<std::vector<std::uint16_t>> area_hits(Session &s, const SearchCriteria &c) {
    auto request = request_of(s, c);
    if (!request)
        return std::nullopt;
    msgbase::AreaEntry current = s.base->current_area_entry;
    current.number = s.base->current_area;
    ui::show_note(" Searching:              ");
    const platform::OutputSink sink = platform::output_sink();
    platform::output_sink() = platform::silent_output_sink();
    std::vector<msgbase::SearchHit> hits;
    (void)msgbase::search_area(s.base->current_path, current, *request, hits, keep_searching);
    platform::output_sink() = sink;
    ui::close_pending_popup();
    std::vector<std::uint16_t> numbers;
    numbers.reserve(hits.size());
    for (const msgbase::SearchHit &h : hits)
        numbers.push_back(h.number);
    return numbers;
}

} // namespace reader
