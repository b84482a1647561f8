// The echo breakdown: over a range of the current area's messages, how many each author
// wrote, each recipient got, each subject drew and each origin system sent, reported in
// a window and to a text file or the printer.
#pragma once

#include "msgbase/message_base.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CountEntry {
    std::string text;
    std::uint16_t count = 0;
};

// Entries in the order their texts first came; texts are told apart ignoring case. The
// index is a flat table probed in place: a lookup per header field is the scan's main cost.
// It pays: 4.9 ms against 9.3 ms with a reserved std::unordered_map (bench_hash_tables).
struct CountList {
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t key = 0; // where in keys + 1, 0 = free
    };
    std::vector<CountEntry> entries;
    std::vector<Slot> slots; // the size is a power of two
    // For each entry: a word holding its number (high half) and its length, its count, then
    // its text in lower case, eight bytes a word, NULs after the end.
    std::vector<std::uint64_t> keys;
};

// Counts one more of text (blanks at both ends removed); an empty text is an entry too,
// so that every message scanned is in the authors, recipients and subjects.
void count_text(CountList &list, std::string_view text);
// Highest count first; equal counts in ascending order of their texts, case ignored.
void sort_count_list(CountList &list);
void free_count_list(CountList &list);

struct Breakdown {
    CountList authors, recipients, subjects, origins;
    std::uint32_t scanned = 0;
    bool with_origins = false; // an echomail area
};

// The system in the first origin line's last parentheses, or empty; a view into text.
[[nodiscard]] std::string_view origin_system(std::string_view text);

// Scans messages first to last (deleted ones are passed over) of the current area; the
// current message is left on the last one read. progress, when given, is told each number.
[[nodiscard]] Breakdown scan_breakdown(const msgbase::MessageBaseState &base, std::uint16_t first,
                                       std::uint16_t last, void (*progress)(unsigned) = nullptr);
void sort_breakdown(Breakdown &b);
// The four sorted tables; line_end "\r\n" for the file, "\n" for the window and scripts.
// The window's report ends without a line end after the origins' totals.
[[nodiscard]] std::string breakdown_tables(const Breakdown &b, std::string_view line_end,
                                           bool end_last_line);

// What the dialog needs from the other parts of the program: the writer's prompts and
// the printer.
struct BreakdownServices {
    // Handed to every hook as its first argument: what app/ runs them over.
    void *context = nullptr;
    std::string (*answer)(void *context, std::string_view prompt, int width, std::string_view start,
                          char kind) = nullptr;
    int (*yes_no)(void *context, std::string_view prompt) = nullptr;
    bool (*printer_ready)(void *context) = nullptr;
    int (*print)(void *context, std::string_view text) = nullptr; // 0 when the job was taken
};

// The prompts, the scan and the report; the current message is as before afterwards.
void echo_breakdown(msgbase::MessageBaseState &base, const BreakdownServices &services);

} // namespace tools
