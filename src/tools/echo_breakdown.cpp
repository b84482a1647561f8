// The breakdown's counting and its report. The lists keep the order in which texts first
// came and find a text by a lower-case index, so that an area of 65,535 messages with as
// many subjects is counted in one pass; one sort by count and then text gives the order of
// the exchange sort users know, which sorts by text first and then by count.
#include "tools/echo_breakdown.h"

#include "layout/message_header_view.h"
#include "msgbase/area_table.h"
#include "msgbase/message_header.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text_format.h"
#include "tools/subject.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tools {
namespace {

using platform::format;

struct ScanOwner {
    msgbase::HeaderScan headers;
    std::optional<msgbase::TextScan> texts;
    ~ScanOwner() {
        msgbase::header_scan_close(headers);
        if (texts)
            msgbase::text_scan_close(*texts);
    }
};

struct Table {
    const CountList Breakdown::*list;
    const char *heading;
    int rule;
    int text_width;
    const char *totals; // with the entry count and the sum
};

constexpr Table tables[] = {
    {&Breakdown::authors, "Author                                 #posts", 45, 40,
     "Totals:  %5lu                          %5lu"},
    {&Breakdown::recipients, "Recipient                               #msgs", 45, 40,
     "Totals:  %5lu                          %5lu"},
    {&Breakdown::subjects, "Subject                                                    #times", 65,
     60, "Totals:  %5lu                                              %5lu"},
    {&Breakdown::origins, "Origin                       #posts", 35, 30,
     "Totals:  %5lu                %5lu"},
};

// Where the tables go: the report's text, or a window that shows the names and subjects
// in their own set.
struct TableSink {
    std::string *text = nullptr;
    ui::PopupWindow *window = nullptr;
    std::uint16_t area = 0;

    void put(std::string_view s) const {
        if (text)
            *text += s;
        else
            ui::window_puts(window, s);
    }
    void put_name(const std::string &name, int width) const {
        if (text)
            *text += format("%-*.*s", width, width, name.c_str());
        else
            layout::window_put_header_field(window, name, area, width);
    }
};

void table_text(const TableSink &out, const Table &t, const CountList &list, std::uint32_t scanned,
                std::string_view end, bool end_last_line) {
    out.put(std::string(t.heading) + std::string(end));
    const std::string rule = std::string(static_cast<std::size_t>(t.rule), '=') + std::string(end);
    out.put(rule);
    unsigned long sum = 0;
    for (const CountEntry &e : list.entries) {
        out.put_name(e.text, t.text_width);
        out.put(format("%5u", unsigned{e.count}));
        unsigned long percent = scanned ? e.count * 100ul / scanned : 0;
        if (percent != 0)
            out.put(format("  (%u%%)", static_cast<unsigned>(percent)));
        out.put(end);
        sum += e.count;
    }
    out.put(rule);
    out.put(format(t.totals, static_cast<unsigned long>(list.entries.size()), sum));
    if (end_last_line)
        out.put(std::string(end) + std::string(end));
}

void tables_to(const TableSink &out, const Breakdown &b, std::string_view line_end,
               bool end_last_line) {
    const Table *last = nullptr;
    for (const Table &t : tables)
        if (!(b.*t.list).entries.empty() && (&t != &tables[3] || b.with_origins))
            last = &t;
    for (const Table &t : tables) {
        const CountList &list = b.*t.list;
        if (list.entries.empty() || (&t == &tables[3] && !b.with_origins))
            continue;
        table_text(out, t, list, b.scanned, line_end, end_last_line || &t != last);
    }
}

// A note of two lines; the pop-ups of ui show one.
ui::OwnedWindow two_line_note(std::string_view first, std::string_view second) {
    int width = static_cast<int>(std::max(first.size(), second.size())) + 2;
    ui::OwnedWindow w = ui::open_window(65, ui::screen().height - 5, 4, std::max(width, 9));
    ui::set_window_attr(w.get(), 4, 0x30);
    ui::set_window_attr(w.get(), 1, 0x38);
    ui::set_frame_style(w.get(), 5);
    ui::set_window_title(w.get(), " NOTE: ");
    ui::show_window(w.get());
    ui::window_puts(w.get(), std::string(first) + "\n" + std::string(second));
    return w;
}

ui::PopupWindow *&working_note() {
    static ui::PopupWindow *w = nullptr;
    return w;
}

// The number and the free memory, redrawn at most every 50 ms: reading the memory figure
// for every message would cost more than the message.
void show_working(unsigned number) {
    static std::uint64_t shown_at = 0;
    std::uint64_t now = platform::clock().milliseconds();
    if (!working_note() || (now - shown_at < 50 && shown_at != 0))
        return;
    shown_at = now;
    ui::window_gotoxy(working_note(), 0, 1);
    ui::window_puts(
        working_note(),
        format(" %01u  %01lu", number, static_cast<unsigned long>(platform::memory_available())));
    ui::screen_refresh();
}

std::uint16_t number_of(const std::string &text) {
    unsigned v = 0;
    for (char c : platform::trim_blanks(text)) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 65535)
            return 65535;
    }
    return static_cast<std::uint16_t>(v);
}

// The report file: where it goes and whether it starts anew.
struct Output {
    std::string name;
    bool overwrite = true;
    bool printer = false;
};

bool write_report_file(const Output &o, const std::string &report) {
    unsigned flags = platform::open_create | (o.overwrite ? platform::open_truncate : 0u) |
                     (o.overwrite ? 0u : platform::open_append);
    auto opened = platform::file_open_owned(o.name, platform::Access::write,
                                            platform::Share::deny_write, flags);
    if (!opened.ok()) // the window has the report; no file, as before
        return true;
    bool written = platform::file_write(opened.file.get(), report.data(), report.size()) ==
                   static_cast<long>(report.size());
    return opened.file.close() && written;
}

std::string file_heading(const msgbase::MessageBaseState &base, const Breakdown &b) {
    return format("\r\n\r\n Date:  %s\r\n",
                  msgbase::header_date_text(platform::clock().local_time()).c_str()) +
           format("\r\n Summary of echo area #%u  \"%s\":\r\n Scanned %lu msgs\r\n\r\n",
                  unsigned{base.current_area}, base.current_area_entry.name.c_str(),
                  static_cast<unsigned long>(b.scanned));
}

// Where the report goes: none, the printer (when it is ready, asked twice) or a file.
std::optional<Output> report_target(const std::string &name, bool overwrite,
                                    const BreakdownServices &s) {
    if (name.empty())
        return std::nullopt;
    if (!platform::equal_nocase(name, "PRN"))
        return Output{name, overwrite, false};
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (s.printer_ready && s.printer_ready(s.context))
            return Output{name, overwrite, true};
        ui::show_error(" Printer not ready ");
        ui::wait_key_and_dismiss();
    }
    return std::nullopt;
}

void send_report(const std::optional<Output> &target, const std::string &report,
                 const BreakdownServices &s) {
    if (!target)
        return;
    bool ok = target->printer ? s.print && s.print(s.context, report) == 0
                              : write_report_file(*target, report);
    if (ok)
        return;
    ui::show_error(target->printer ? " Print spooler refused the job "
                                   : " Can't write " + target->name + " ");
    ui::wait_key_and_dismiss();
}

// Texts are folded and hashed eight bytes at a time: header fields are short, and a byte
// at a time would cost more than the lookup.
constexpr std::size_t key_word = sizeof(std::uint64_t);
constexpr std::uint64_t hash_factor = 0x9e3779b97f4a7c15u;

// The ASCII capitals among eight bytes made small letters (given bit 5); the others stay.
std::uint64_t lower_word(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101u, high_bits = ones * 0x80;
    const std::uint64_t low = w & ~high_bits;
    const std::uint64_t from_a = low + ones * (0x80 - 'A');
    const std::uint64_t past_z = low + ones * (0x80 - 'Z' - 1);
    return w | ((from_a & ~past_z & ~w & high_bits) >> 2);
}

// Writes text in lower case to out, whole words with NULs after its end, and hashes it.
std::uint32_t lower_and_hash(std::string_view text, std::uint64_t *out) {
    const std::size_t whole = text.size() / key_word;
    std::uint64_t h = text.size();
    for (std::size_t i = 0; i <= whole; ++i) {
        std::uint64_t w = 0;
        if (i < whole) {
            std::memcpy(&w, text.data() + i * key_word, key_word);
        } else if (text.size() % key_word) {
            for (std::size_t j = text.size(); j-- > whole * key_word;)
                w = (w << 8) | static_cast<unsigned char>(text[j]);
        } else {
            break;
        }
        out[i] = lower_word(w);
        h = (h ^ out[i]) * hash_factor;
        h ^= h >> 32;
    }
    // The high half of a product depends on every bit: "2:250/12" differs from "2:250/13"
    // only in its last byte.
    return static_cast<std::uint32_t>((h * hash_factor) >> 32);
}

std::size_t words_of(std::size_t length) {
    return (length + key_word - 1) / key_word;
}

// The key at `at` in list.keys: a word holding the entry and the length, the count, then
// the words.
bool key_equals(const CountList &list, std::size_t at, std::size_t length,
                const std::uint64_t *words) {
    const std::uint64_t *key = list.keys.data() + at;
    if ((key[0] & 0xffffffffu) != length)
        return false;
    // A loop, not std::equal: that becomes a call of memcmp, dearer than these few words.
    for (std::size_t i = 0; i < words_of(length); ++i)
        if (key[i + 2] != words[i])
            return false;
    return true;
}

std::uint32_t add_key(CountList &list, std::size_t length, const std::uint64_t *words) {
    const std::size_t at = list.keys.size();
    list.keys.push_back(std::uint64_t{list.entries.size()} << 32 | length);
    list.keys.push_back(1);
    list.keys.insert(list.keys.end(), words, words + words_of(length));
    return static_cast<std::uint32_t>(at);
}

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = platform::ascii_lower(c);
    return out;
}

std::size_t free_slot(const CountList &list, std::uint32_t hash) {
    const std::size_t mask = list.slots.size() - 1;
    std::size_t at = hash & mask;
    while (list.slots[at].key != 0)
        at = (at + 1) & mask;
    return at;
}

void grow_index(CountList &list) {
    std::vector<CountList::Slot> old = std::move(list.slots);
    list.slots.assign(old.size() * 2, {});
    for (const CountList::Slot &s : old)
        if (s.key != 0)
            list.slots[free_slot(list, s.hash)] = s;
}

constexpr std::string_view origin_tag = "\r * Origin: ";

// The first "\r * Origin: ", or when there is none the first "\n * Origin: ". The
// asterisk is rare in texts, so the search goes from one to the next.
std::size_t find_origin_line(std::string_view text) {
    std::size_t after_line_feed = std::string_view::npos;
    const char *end = text.data() + text.size();
    for (const char *p = text.data() + std::min<std::size_t>(2, text.size()); p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, '*', static_cast<std::size_t>(end - p)));
        if (!p)
            break;
        if (static_cast<std::size_t>(end - p) < origin_tag.size() - 2 || p[-1] != ' ' ||
            std::memcmp(p + 1, origin_tag.data() + 3, origin_tag.size() - 3) != 0)
            continue;
        const std::size_t at = static_cast<std::size_t>(p - 2 - text.data());
        if (p[-2] == '\r')
            return at;
        if (p[-2] == '\n' && after_line_feed == std::string_view::npos)
            after_line_feed = at;
    }
    return after_line_feed;
}

} // namespace

void count_text(CountList &list, std::string_view text) {
    text = platform::trim_blanks(text);
    // Header fields fit the buffer; a longer text (an origin) pays for an allocation.
    std::uint64_t buf[16];
    std::vector<std::uint64_t> long_key;
    std::uint64_t *words = buf;
    if (words_of(text.size()) > std::size(buf)) {
        long_key.resize(words_of(text.size()));
        words = long_key.data();
    }
    const std::uint32_t hash = lower_and_hash(text, words);
    if (list.slots.empty())
        list.slots.resize(1024);
    std::size_t at = hash & (list.slots.size() - 1);
    for (; list.slots[at].key != 0; at = (at + 1) & (list.slots.size() - 1)) {
        const CountList::Slot slot = list.slots[at];
        if (slot.hash == hash && key_equals(list, slot.key - 1, text.size(), words)) {
            // The key's own count is at hand; the entry's is only stored, never waited for.
            std::uint64_t *key = list.keys.data() + slot.key - 1;
            list.entries[key[0] >> 32].count = static_cast<std::uint16_t>(++key[1]);
            return;
        }
    }
    if ((list.entries.size() + 1) * 2 > list.slots.size()) { // keep it at most half full
        grow_index(list);
        at = free_slot(list, hash);
    }
    list.slots[at] = {hash, add_key(list, text.size(), words) + 1};
    list.entries.push_back({std::string(text), 1});
}

void sort_count_list(CountList &list) {
    std::vector<CountEntry> &e = list.entries;
    std::vector<std::string> keys;
    keys.reserve(e.size());
    for (const CountEntry &c : e)
        keys.push_back(lower_case(c.text));
    // No two entries have the same lower-case text, so count, then text, orders them fully:
    // one sort gives what sorting by text and then stably by count gives.
    std::vector<std::uint32_t> order(e.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (e[a].count != e[b].count)
            return e[a].count > e[b].count;
        return keys[a] < keys[b];
    });
    std::vector<CountEntry> sorted;
    sorted.reserve(e.size());
    for (std::uint32_t i : order)
        sorted.push_back(std::move(e[i]));
    // The index points at the old positions: a sorted list is only reported.
    list = CountList{};
    list.entries = std::move(sorted);
}

void free_count_list(CountList &list) {
    list = CountList{};
}

std::string_view origin_system(std::string_view text) {
    std::size_t at = find_origin_line(text);
    if (at == std::string_view::npos)
        return {};
    std::string_view line = text.substr(at + origin_tag.size());
    line = line.substr(0, line.find('\r'));
    std::size_t open = line.rfind('(');
    if (open == std::string_view::npos)
        return {};
    std::string_view inside = line.substr(open + 1);
    inside = platform::trim_blanks(inside.substr(0, inside.find(')')));
    std::size_t blank = inside.find(' ');
    if (blank != std::string_view::npos)
        inside = platform::trim_blanks(inside.substr(blank));
    return inside;
}

Breakdown scan_breakdown(const msgbase::MessageBaseState &base, std::uint16_t first,
                         std::uint16_t last, void (*progress)(unsigned)) {
    Breakdown b;
    const msgbase::AreaEntry &area = base.current_area_entry;
    b.with_origins = area.attr & (msgbase::area_echo | msgbase::area_alt_echo);
    auto headers = msgbase::header_scan_open(base.current_path, base.current_area);
    if (!headers)
        return b;
    ScanOwner scan{std::move(*headers), std::nullopt};
    if (b.with_origins)
        scan.texts = msgbase::text_scan_open(base.current_path, base.current_area);
    for (unsigned n = first; n <= last && n != 0; ++n) {
        if (progress)
            progress(n);
        // Counted from the stored record and the text as it lies in the block read ahead:
        // nothing is copied but the texts that make new entries.
        const unsigned char *record =
            msgbase::header_scan_record(scan.headers, static_cast<std::uint16_t>(n));
        if (!record)
            continue;
        const msgbase::HeaderView h{record};
        if (h.attr2() & msgbase::attr2_deleted)
            continue;
        ++b.scanned;
        if (scan.texts)
            if (auto text = msgbase::text_scan_view(*scan.texts, h, area))
                if (std::string_view system = origin_system(*text); !system.empty())
                    count_text(b.origins, system);
        count_text(b.authors, h.from());
        count_text(b.recipients, h.to());
        std::string_view subj = h.subj();
        while (!subj.empty() && subj.front() == ' ')
            subj.remove_prefix(1);
        count_text(b.subjects, without_re(subj));
    }
    return b;
}

void sort_breakdown(Breakdown &b) {
    sort_count_list(b.authors);
    sort_count_list(b.recipients);
    sort_count_list(b.subjects);
    sort_count_list(b.origins);
}

std::string breakdown_tables(const Breakdown &b, std::string_view line_end, bool end_last_line) {
    std::string out;
    tables_to(TableSink{&out, nullptr, 0}, b, line_end, end_last_line);
    return out;
}

void echo_breakdown(msgbase::MessageBaseState &base, const BreakdownServices &s) {
    const std::uint16_t count = base.message_count;
    std::uint16_t start = number_of(s.answer(s.context, " Start at which #:", 5,
                                             format("%u", unsigned{base.current_message}), 'N'));
    if (start == 0 || start > count)
        return;
    std::uint16_t end =
        number_of(s.answer(s.context, " End at which #:", 5, format("%u", unsigned{count}), 'N'));
    if (end < start || end > count)
        end = count;
    std::string name = std::string(
        platform::trim_blanks(s.answer(s.context, " Export filename: ", 65,
                                       format("ECHOBDN.%03x", unsigned{base.current_area}), 'a')));
    bool overwrite = true;
    if (!name.empty() && platform::file_exists(name)) {
        int key = s.yes_no(s.context, format(" %1.55s exists...overwrite? (Y/n)", name.c_str()));
        overwrite = !(key == 'N' || key == 'n' || key == ui::key_escape);
    }
    Breakdown b;
    {
        ui::OwnedWindow note = two_line_note(" Working... ", "");
        working_note() = note.get();
        b = scan_breakdown(base, start, end, show_working);
        working_note() = nullptr;
        ui::window_gotoxy(note.get(), 0, 1);
        ui::window_puts(note.get(), " Sorting ");
        ui::screen_refresh();
        sort_breakdown(b);
    }
    ui::OwnedWindow w = ui::open_window(0, 5, ui::screen().height - 5, 80);
    ui::set_window_title(w.get(), " Msg area breakdown ");
    ui::show_window(w.get());
    std::optional<Output> target = report_target(name, overwrite, s);
    ui::window_puts(w.get(),
                    format("Summary of echo area #%u  \"%s\":\nScanned %lu msgs\n\n",
                           unsigned{base.current_area}, base.current_area_entry.name.c_str(),
                           static_cast<unsigned long>(b.scanned)));
    tables_to(TableSink{nullptr, w.get(), base.current_area}, b, "\n", false);
    if (target)
        send_report(target, file_heading(base, b) + breakdown_tables(b, "\r\n", true), s);
    free_count_list(b.authors);
    free_count_list(b.recipients);
    free_count_list(b.subjects);
    free_count_list(b.origins);
    {
        ui::OwnedWindow done = two_line_note(" Complete ", " Any key ");
        static_cast<void>(ui::wait_key_or_press());
    }
    w.reset();
}

} // namespace tools
