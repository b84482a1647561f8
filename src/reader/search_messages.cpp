// The search reads headers and texts through msgbase's scan handles, so a body search
// over a whole area opens each file once instead of once per message.
#include "reader/search_messages.h"

#include "msgbase/charset.h"
#include "msgbase/compression.h"
#include "platform/ascii.h"
#include "platform/parallel.h"
#include "reader/text_search.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace reader {

namespace {

// Searches the current area for a message matching criteria typed into a form. The criteria
// outlive each call, so a repeated search can skip the form and go on from the current message.
// For each message the header tests run first and the text is read only if they leave the outcome
// open; a tally applies Exclude and decides between matching all and matching any. Headers are
// decoded into the base's scratch header, so the current header stays untouched while the search
// runs.
constexpr char underscores[] = "______________________________________________________________"
                               "________________";

// Looking for a key redraws the screen first, which costs more than reading a message.
constexpr unsigned key_check_messages = 256;

// Points into the tail of the shared string, so a mask of any length up to the whole string needs
// no copy; a greater length would point before its start.
const char *mask_of(std::size_t length) {
    return underscores + (sizeof underscores - 1 - length);
}

template <std::size_t N> std::string_view text_of(const std::array<char, N> &buffer) {
    return {buffer.data(), std::strlen(buffer.data())};
}

// The last byte is zeroed first, so that measuring the text cannot run past the buffer. Then the
// trailing blanks go: "abc  " becomes "abc", and a field of blanks becomes empty, which means no
// criterion.
template <std::size_t N> void trim_buffer(std::array<char, N> &buffer) {
    buffer[N - 1] = '\0';
    buffer[trim_trailing_blanks(text_of(buffer)).size()] = '\0';
}

void trim_texts(SearchCriteria &c) {
    trim_buffer(c.areas);
    trim_buffer(c.from);
    trim_buffer(c.to);
    trim_buffer(c.subj);
    for (auto &b : c.body)
        trim_buffer(b);
}

bool is_set(const std::array<char, 2> &flag) {
    return flag[0] == 'X' || flag[0] == 'x';
}

// Exclude, Match any and Backwards do not count: they only change how other criteria are applied,
// and alone they give nothing to search for.
bool has_criteria(const SearchCriteria &c) {
    if (is_set(c.personal))
        return true;
    bool any = c.from[0] || c.to[0] || c.subj[0];
    for (const auto &b : c.body)
        any = any || b[0];
    return any;
}

template <std::size_t N>
void text_field(ui::PopupWindow *w, int column, int row, std::array<char, N> &buffer,
                const char *help) {
    // The mask is one shorter than the buffer, which keeps room for the closing zero.
    ui::FormField *f = ui::add_field(w, column, row, mask_of(N - 1), buffer.data(), 'a');
    ui::set_field_help(f, help, 40, 6);
}

const platform::Charset &utf8_set() {
    static const platform::Charset set = *platform::charset_named("UTF-8");
    return set;
}

// A field of words to look for: any letters, kept in UTF-8.
template <std::size_t N>
void words_field(ui::PopupWindow *w, int column, int row, std::array<char, N> &buffer,
                 const char *help) {
    constexpr std::size_t positions = (N - 1) / 5;
    static_assert(typed_field_size(positions) == N);
    ui::FormField *f = ui::add_field(w, column, row, mask_of(positions), buffer.data(), 'a');
    if (!f)
        return;
    f->charset = &utf8_set();
    f->capacity = N - 1 - positions;
    ui::set_field_help(f, help, 40, 6);
}

void flag_field(ui::PopupWindow *w, int column, int row, std::array<char, 2> &flag,
                const char *help) {
    // Anything but X or x is shown as "-", so a flag never starts out blank in the form.
    if (!is_set(flag))
        flag[0] = '-';
    ui::FormField *f = ui::add_field(w, column, row, "_", flag.data(), 'O');
    ui::set_field_help(f, help, 40, 6);
}

void add_criteria_fields(ui::PopupWindow *w, SearchCriteria &c) {
    ui::put_label(w, 1, 2, "From:");
    words_field(w, 7, 2, c.from, "findfrom  ");
    ui::put_label(w, 1, 3, "To:");
    words_field(w, 7, 3, c.to, "findto    ");
    ui::put_label(w, 1, 4, "Subj:");
    words_field(w, 7, 4, c.subj, "findsubj  ");
    ui::put_label(w, 1, 5, "Message body text:");
    words_field(w, 0, 6, c.body[0], "bodytext  ");
    ui::put_label(w, 1, 7, "Exclude:  [ ]");
    flag_field(w, 12, 7, c.exclude, "exclude   ");
    ui::put_label(w, 1, 8, "Personal: [ ]");
    flag_field(w, 12, 8, c.personal, "tome      ");
    ui::put_label(w, 1, 9, "Match any:[ ]");
    flag_field(w, 12, 9, c.match_any, "matchany  ");
    ui::put_label(w, 18, 9, "Backwards: [ ]");
    flag_field(w, 30, 9, c.backwards, "backward  ");
    for (int i = 1; i < 4; ++i) {
        ui::put_label(w, 1, 8 + 2 * i, "Additional body text:");
        words_field(w, 0, 9 + 2 * i, c.body[static_cast<std::size_t>(i)], "bodytext  ");
    }
    // Last in the field order, so the fields above keep their places for typed keys.
    ui::put_label(w, 1, 1, "Areas:");
    text_field(w, 7, 1, c.areas, "findarea  ");
    ui::put_label(w, 40, 1, "Regex: [ ]");
    flag_field(w, 48, 1, c.regex, "regex     ");
}

// True when F10 asked for the search; Escape keeps what was typed.
bool criteria_dialog(SearchCriteria &c) {
    ui::OwnedWindow owned = ui::open_window(0, screen_height() - 11, 18, 80);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return false;
    ui::set_frame_style(w, 1);
    ui::set_window_title(w, " Message Search Criteria ");
    ui::show_window(w);
    ui::window_gotoxy(w, 0, 0);
    ui::window_puts(w, " ESC to save, F10 to save & search");
    add_criteria_fields(w, c);
    ui::pad_fields(w);
    int key = 0;
    // The fields edit c's own buffers, which is why leaving by Escape needs no copying back. Other
    // keys that end the form just start it again.
    do
        key = ui::run_form(w);
    while (key != ui::key_f10 && key != ui::key_escape);
    owned.reset();
    trim_texts(c);
    return key == ui::key_f10;
}

struct TypedName {
    bool set = false; // whether set_name and bytes were made
    std::string set_name;
    std::optional<std::string> bytes; // none: the set lacks one of its letters
};

struct Search {
    Session &s;
    const SearchCriteria &c;
    bool exclude, any;
    // The typed patterns for code page 437 subjects and texts; none where it lacks a letter.
    std::optional<NocaseFinder> subj;
    std::array<std::optional<NocaseFinder>, 4> body;
    // The typed names as characters and, for the set of the last name met, as its bytes.
    std::u32string to_chars, from_chars;
    TypedName to_name, from_name;
    bool wants_text = false;
    msgbase::HeaderScan headers;
    std::optional<msgbase::TextScan> texts;
    msgbase::MessageHeader h; // the last header tested
    // The body patterns for texts of another character set, prepared for the last one met.
    std::string other_set;
    std::array<std::optional<NocaseFinder>, 4> other_body{};
    // The subject pattern for subjects of another set (UTF-8 ones), for the last one met.
    std::string other_subj_set;
    std::optional<NocaseFinder> other_subj;
};

std::u32string typed_chars(std::string_view utf8) {
    return platform::charset_decode(utf8_set(), utf8);
}

// Whether the name is the typed one, in the name's own set (ASCII letters in any case).
bool name_matches(TypedName &typed, const std::u32string &chars, std::string_view name,
                  std::uint16_t area) {
    name = trim_trailing_blanks(name);
    const platform::Charset set = msgbase::header_field_charset(name, area);
    if (!typed.set || typed.set_name != set.name) {
        typed.set = true;
        typed.set_name = set.name;
        typed.bytes.reset();
        if (platform::charset_holds_all(set, chars))
            typed.bytes = platform::charset_encode(set, chars);
    }
    return typed.bytes && platform::equal_nocase(name, *typed.bytes);
}

bool found_by(const std::optional<NocaseFinder> &finder, std::string_view text) {
    return finder && nocase_contains(*finder, text);
}

// Whether the subject holds the subject pattern, in the subject's own set.
bool subject_found(Search &se, std::string_view subject) {
    const platform::Charset set = msgbase::header_field_charset(subject, se.s.base->current_area);
    if (platform::charset_is_cp437(set))
        return found_by(se.subj, subject);
    if (se.other_subj_set != set.name) {
        se.other_subj_set = set.name;
        se.other_subj = nocase_finder_of(set, typed_chars(text_of(se.c.subj)));
    }
    return se.other_subj && nocase_contains(*se.other_subj, subject);
}

// The found message, its header decoded as the search's last read.
std::uint16_t found_at(Search &se, std::uint16_t n) {
    if (const unsigned char *record = msgbase::header_scan_record(se.headers, n))
        msgbase::header_decode_into(record, se.h);
    return n;
}

// Whether the text holds body pattern i, in the text's own set.
bool body_found(Search &se, const platform::Charset &set, std::size_t i, std::string_view text) {
    if (platform::charset_is_cp437(set))
        return found_by(se.body[i], text);
    if (se.other_set != set.name) {
        se.other_set = set.name;
        for (std::size_t k = 0; k < se.other_body.size(); ++k)
            se.other_body[k] = nocase_finder_of(set, typed_chars(text_of(se.c.body[k])));
    }
    return se.other_body[i] && nocase_contains(*se.other_body[i], text);
}

struct Tally {
    const Search &se;
    int matches = 0, mismatches = 0;

    // The outcome after Exclude, counted.
    bool count(bool ok) {
        ok = ok != se.exclude;
        ++(ok ? matches : mismatches);
        return ok;
    }
    bool passed() const {
        return matches > 0 && (se.any || mismatches == 0);
    }
};

bool needs_header_fields(const SearchCriteria &c) {
    return is_set(c.personal) || c.to[0] || c.from[0] || c.subj[0];
}

// 1 found, -1 rejected, 0 undecided yet.
int header_tests(Search &se, Tally &t) {
    const SearchCriteria &c = se.c;
    auto decide = [&](bool ok) { return t.count(ok) ? (se.any ? 1 : 0) : (se.any ? 0 : -1); };
    int r = 0;
    if (is_set(c.personal) && se.s.hooks.is_addressed_to_user)
        r = decide(se.s.hooks.is_addressed_to_user(
            se.s.hooks.context, se.h, se.s.area_settings.user_names, se.s.user_number));
    const std::uint16_t area = se.s.base->current_area;
    if (r == 0 && c.to[0])
        r = decide(name_matches(se.to_name, se.to_chars, se.h.to, area));
    if (r == 0 && c.from[0])
        r = decide(name_matches(se.from_name, se.from_chars, se.h.from, area));
    if (r == 0 && c.subj[0])
        r = decide(subject_found(se, subject_core(se.h.subj)));
    return r;
}

bool body_tests(Search &se, Tally &t, std::string_view text) {
    if (text.empty())
        return false;
    const platform::Charset set =
        se.texts ? msgbase::text_scan_charset(*se.texts, text, se.s.base->current_area)
                 : msgbase::text_charset(text, se.s.base->current_area);
    for (std::size_t i = 0; i < se.body.size(); ++i)
        if (se.c.body[i][0] && !t.count(body_found(se, set, i, text)) && !se.any)
            return false;
    return t.passed();
}

// One message of a batch: decided, or waiting with its stored Packed text for the body tests.
struct Slot {
    std::uint16_t number = 0;
    bool waits = false;
    bool found = false;
    int matches = 0, mismatches = 0; // what the header tests counted
    std::string stored;
    std::optional<msgbase::TextBuffer> plain;
};

// Tests the message at `record`; a Packed text that can be unpacked elsewhere is left
// waiting in the slot.
void test_message(Search &se, const unsigned char *record, Slot &slot) {
    const msgbase::HeaderView v{record};
    if (needs_header_fields(se.c))
        msgbase::header_decode_into(record, se.h);
    Tally t{se};
    if (const int r = header_tests(se, t); r != 0) {
        slot.found = r > 0;
        return;
    }
    if (!se.wants_text) {
        slot.found = t.passed();
        return;
    }
    if (!se.texts)
        return;
    const msgbase::AreaEntry &area = se.s.base->current_area_entry;
    if (auto stored = msgbase::text_scan_packed(*se.texts, v)) {
        slot.waits = true;
        slot.matches = t.matches;
        slot.mismatches = t.mismatches;
        slot.stored.assign(*stored);
        return;
    }
    const auto text = msgbase::text_scan_view(*se.texts, v, area);
    slot.found = text && body_tests(se, t, *text);
}

// Unpacks the waiting texts of the batch on every core, then tests them in order up to the
// first found: a text after it is never looked at, nor its failure told.
void finish_batch(Search &se, std::vector<Slot> &batch) {
    std::vector<Slot *> waiting;
    for (Slot &slot : batch)
        if (slot.waits)
            waiting.push_back(&slot);
    platform::parallel_for(waiting.size(), [&](std::size_t i) {
        waiting[i]->plain = msgbase::decompress_text_quietly(waiting[i]->stored);
    });
    for (Slot &slot : batch) {
        if (slot.waits) {
            Tally t{se, slot.matches, slot.mismatches};
            // A text the quiet pass could not unpack is tried again aloud, so the user hears
            // why.
            if (!slot.plain)
                slot.plain = msgbase::decompress_text(slot.stored);
            slot.found =
                slot.plain &&
                body_tests(se, t, std::string_view(slot.plain->data.get(), slot.plain->size));
            slot.waits = false;
        }
        if (slot.found)
            return;
    }
}

bool stop_key_typed() {
    // Asking first keeps get_key from waiting. Space or Escape stops the search, and other keys
    // are dropped.
    if (!ui::key_waiting())
        return false;
    const int key = ui::get_key();
    return key == ' ' || key == ui::key_escape;
}

void show_progress(std::uint16_t number) {
    ui::PopupWindow *note = ui::pending_popup();
    if (!note)
        return;
    // Column 12 is just after " Searching: ". The number is padded to five places, so a shorter
    // one wipes out the digits of a longer one before it.
    ui::window_gotoxy(note, 12, 0);
    ui::window_printf(note, "%-5u", static_cast<unsigned>(number));
}

// The first found message of the batch, or 0.
std::uint16_t first_found(const std::vector<Slot> &batch) {
    for (const Slot &slot : batch)
        if (slot.found)
            return slot.number;
    return 0;
}

// The found message, or 0 at the end of the area, on a key or when a file failed. The
// messages are taken a batch at a time, so that the Packed texts of a batch are unpacked
// together; a match found while nothing before it waits ends the search at once.
std::uint16_t run_search(Search &se, std::uint16_t n, bool backward) {
    const std::uint16_t count = se.s.base->message_count;
    ui::show_note(" Searching:        ");
    ui::screen_refresh();
    std::vector<Slot> batch;
    batch.reserve(key_check_messages);
    bool more = true;
    while (more && n >= 1 && n <= count) {
        // The number reaches the terminal only when the screen is drawn, before a key check.
        show_progress(n);
        if (stop_key_typed())
            return 0;
        batch.clear();
        bool waiting = false;
        for (unsigned looked = 0; looked < key_check_messages && n >= 1 && n <= count; ++looked) {
            const unsigned char *record = msgbase::header_scan_record(se.headers, n);
            if (!record) {
                more = false;
                break;
            }
            Slot &slot = batch.emplace_back();
            slot.number = n;
            test_message(se, record, slot);
            if (slot.found && !waiting)
                return found_at(se, n);
            waiting = waiting || slot.waits;
            n = static_cast<std::uint16_t>(backward ? n - 1 : n + 1);
        }
        finish_batch(se, batch);
        if (const std::uint16_t found = first_found(batch))
            return found_at(se, found);
    }
    return 0;
}

std::uint16_t search_from(Session &s, const SearchCriteria &c, std::uint16_t first, bool backward) {
    msgbase::MessageBaseState &b = *s.base;
    auto headers = msgbase::header_scan_open(b.current_path, b.current_area);
    if (!headers)
        return 0;
    Search se{s,
              c,
              is_set(c.exclude),
              is_set(c.match_any),
              nocase_finder_of(platform::cp437_charset(), typed_chars(text_of(c.subj))),
              {},
              typed_chars(text_of(c.to)),
              typed_chars(text_of(c.from)),
              {},
              {},
              false,
              std::move(*headers),
              {},
              {},
              {},
              {},
              {},
              {}};
    for (std::size_t i = 0; i < c.body.size(); ++i) {
        se.body[i] = nocase_finder_of(platform::cp437_charset(), typed_chars(text_of(c.body[i])));
        se.wants_text = se.wants_text || c.body[i][0];
    }
    if (se.wants_text)
        se.texts = msgbase::text_scan_open(b.current_path, b.current_area);
    const std::uint16_t found = se.wants_text && !se.texts ? 0 : run_search(se, first, backward);
    if (se.texts)
        msgbase::text_scan_close(*se.texts);
    msgbase::header_scan_close(se.headers);
    return found;
}

} // namespace

std::uint16_t search_messages(Session &s, bool again, bool reverse,
                              std::optional<SearchPick> *pick) {
    msgbase::MessageBaseState &b = *s.base;
    SearchCriteria fresh;
    SearchCriteria &c = s.search ? *s.search : fresh;
    trim_texts(c);
    if (!has_criteria(c))
        again = false;
    if (!again && !criteria_dialog(c))
        return b.current_message;
    if (wants_list_search(c)) {
        std::optional<SearchPick> picked = list_search(s, c);
        if (pick)
            *pick = picked;
        (void)msgbase::read_header(b, false);
        return b.current_message;
    }
    // An area of one message is still searched, and the list search reaches other areas.
    if (b.message_count == 0)
        return 0;
    if (again && reverse)
        c.backwards[0] = is_set(c.backwards) ? '-' : 'X';
    const bool backward = is_set(c.backwards);
    const std::uint16_t start = b.current_message;
    std::uint16_t first = 0;
    if (backward)
        first = static_cast<std::uint16_t>(start - 1); // from message 1: nothing to search
    else
        first = start >= b.message_count ? 1 : static_cast<std::uint16_t>(start + 1);
    const std::uint16_t found = first == 0 ? 0 : search_from(s, c, first, backward);
    if (found != 0) {
        ui::close_pending_popup();
        b.current_message = found;
        return found;
    }
    ui::show_note("Complete.");
    ui::wait_input_and_dismiss();
    (void)msgbase::read_header(b, false);
    return start;
}

std::optional<std::vector<std::uint16_t>> search_all_matches(Session &s) {
    msgbase::MessageBaseState &b = *s.base;
    if (b.message_count == 0)
        return std::vector<std::uint16_t>{};
    SearchCriteria fresh;
    SearchCriteria &c = s.search ? *s.search : fresh;
    trim_texts(c);
    if (!criteria_dialog(c))
        return std::nullopt;
    // One pass over the area, the list search's: regular expressions work as there.
    std::optional<std::vector<std::uint16_t>> found = area_hits(s, c);
    (void)msgbase::read_header(b, false);
    return found;
}

} // namespace reader
