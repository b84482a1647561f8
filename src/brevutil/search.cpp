// brevutil search [--area N|--all] [--regex] [--field F]... PATTERN: one line per message
// found, "AREA<tab>NUMBER<tab>SUBJECT", for scripts and cron. Exit 0 with hits, 1 with
// none or when the base could not be searched, 2 on a wrong command line or pattern.
#include <cstdio>
#include <string>

#include "brevutil/base_access.h"
#include "msgbase/base_search.h"
#include "msgbase/message_base.h"
#include "platform/output.h"

namespace app::brevutil {
namespace {

constexpr const char *usage = "usage: brevutil search [--area N (1-4095) | --all] [--regex] "
                              "[--field from|to|subj|body]... PATTERN\n";

// Names must match exactly, in lower case; an unknown one makes the whole command line wrong.
std::optional<msgbase::SearchField> field_named(const std::string &name) {
    if (name == "from")
        return msgbase::SearchField::from;
    if (name == "to")
        return msgbase::SearchField::to;
    if (name == "subj")
        return msgbase::SearchField::subj;
    if (name == "body")
        return msgbase::SearchField::body;
    return std::nullopt;
}

struct Request {
    std::optional<std::uint16_t> area; // none: every area of the table
    bool regex = false;
    std::vector<msgbase::SearchField> fields;
    std::string pattern;
};

// Reads the words from left to right, with options allowed on both sides of the pattern. Checks
// that need the whole line, such as --all against --area, wait until after the loop so that the
// order of the words doesn't matter.
std::optional<Request> parse(const std::vector<std::string> &args) {
    Request r;
    bool all = false, have_pattern = false, options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const bool has_value = i + 1 < args.size();
        // Decides what counts as the pattern: a word without a leading "-", a lone "-", or
        // whatever follows "--". So "-- -x" searches for "-x". The test for an empty word comes
        // before the look at its first character.
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            // A separate flag is needed because an empty word also counts as a pattern here; it is
            // refused only after the loop.
            if (have_pattern)
                return std::nullopt;
            r.pattern = a;
            have_pattern = true;
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--all") {
            all = true;
        } else if (a == "--regex") {
            r.regex = true;
        } else if (a == "--area" && has_value) {
            // A repeated --area keeps the last number, whereas each --field adds one more field.
            r.area = parse_area_number(args[++i]);
            if (!r.area)
                return std::nullopt;
        } else if (a == "--field" && has_value) {
            const auto f = field_named(args[++i]);
            if (!f)
                return std::nullopt;
            r.fields.push_back(*f);
        } else {
            return std::nullopt;
        }
    }
    if (!have_pattern || r.pattern.empty() || (all && r.area))
        return std::nullopt;
    // Without --field all four fields are searched.
    if (r.fields.empty())
        r.fields = {msgbase::SearchField::from, msgbase::SearchField::to,
                    msgbase::SearchField::subj, msgbase::SearchField::body};
    return r;
}

int run_search(const Options &options, const std::vector<std::string> &args) {
    auto request = parse(args);
    if (!request) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Several fields: a message is found when any of them holds the pattern.
    msgbase::SearchRequest search;
    search.match_any = true;
    // The pattern is compiled once per field, because each test takes over its own compiled copy.
    // This happens before the base is opened, so a bad pattern exits with 2 whatever state the
    // base is in.
    for (msgbase::SearchField f : request->fields) {
        std::string error;
        auto p = msgbase::compile_pattern(
            request->pattern,
            request->regex ? msgbase::PatternKind::regex : msgbase::PatternKind::plain, &error);
        if (!p) {
            std::fprintf(stderr, "brevutil search: %s\n", error.c_str());
            return 2;
        }
        search.tests.push_back({f, std::move(*p)});
    }
    auto state = open_base(options);
    if (!state)
        return 3;
    std::vector<msgbase::AreaEntry> areas;
    // A single area takes its entry from the selection, and its number is set from the request, so
    // the hits carry the number that was asked for.
    if (request->area) {
        select_base_area(*state, *request->area);
        areas.push_back(state->base.current_area_entry);
        areas.back().number = *request->area;
    } else {
        // The list is still empty at this point, so a lookup without a result and one with no
        // areas end in the same test below.
        areas = msgbase::areas_named(state->area_table, "ALL").value_or(areas);
        if (areas.empty()) {
            std::fprintf(stderr, "brevutil search: the area table names no areas\n");
            return 1;
        }
    }
    // The coder's lines for Packed texts are drawn for a screen; a script has none.
    const platform::OutputSink sink = platform::output_sink();
    platform::output_sink() = platform::silent_output_sink();
    std::vector<msgbase::SearchHit> hits;
    (void)msgbase::search_areas(state->base.current_path, areas, search, hits);
    platform::output_sink() = sink;
    // Printing starts only after the search has ended, one line per hit in the order of the list.
    // The braces widen the numbers to the unsigned that %u expects and would not compile if that
    // could lose a value.
    for (const msgbase::SearchHit &h : hits)
        std::printf("%u\t%u\t%s\n", unsigned{h.area}, unsigned{h.number},
                    printable_field(h.subj).c_str());
    // Short output may sit in the buffer until now, so a full disk can show up only at this flush.
    // Without the test, a script would get exit 0 for lines that were not written.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "brevutil search: can't write the hits\n");
        return 1;
    }
    return hits.empty() ? 1 : 0;
}

const Registration reg{{"search",
                        "[--area N|--all] [--regex] [--field F] PATTERN: list the messages found",
                        run_search}};

} // namespace
} // namespace app::brevutil
