/*
 * Runs a search request over message areas and collects the hits. For each area the headers are
 * scanned in message order, Deleted ones are skipped, and the rest are decoded and put to the
 * request's tests; the text is fetched only when a body test is reached. A pattern typed in a
 * known character set is converted once for each set met and kept inside the request's tests, so
 * later messages and areas reuse it. A progress callback that returns false ends the whole search,
 * keeping the hits found so far. The list parser at the end picks the areas to search.
 */
#include "msgbase/base_search.h"

#include "msgbase/charset.h"
#include "msgbase/message_base.h"
#include "platform/ascii.h"
#include "platform/charset.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace msgbase {

namespace {

// Looking at the caller between messages costs a screen update at the reader.
constexpr unsigned progress_messages = 256;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The subject as the single-area search compares it: no blanks at the end, no leading "RE: ".
std::string_view subject_core(std::string_view s) {
    // Trimming comes first, so a bare "RE: " shrinks to three characters and stays as "RE:". Only
    // one prefix goes: "Re: Re: x" becomes "Re: x".
    s = trimmed(s);
    if (s.size() >= 4 && platform::equal_nocase(s.substr(0, 4), "RE: "))
        s.remove_prefix(4);
    return s;
}

bool typed_in_a_set(const SearchRequest &r) {
    return r.typed_in_cp437 || r.typed_in_utf8;
}

// Whether the text holds the pattern, in the text's own set when asked: a pattern typed in
// code page 437 or UTF-8 is made again in that set, where its letters fold as the set's do.
bool matches_in_set(const SearchRequest &r, const SearchTest &t, std::string_view text,
                    const platform::Charset &set) {
    if (!typed_in_a_set(r))
        return t.pattern.matches(text);
    auto it = t.other_sets.find(set.name);
    if (it == t.other_sets.end()) {
        const platform::Charset typed =
            r.typed_in_utf8 ? *platform::charset_named("UTF-8") : platform::cp437_charset();
        const std::string bytes = platform::charset_convert(typed, set, t.pattern.source());
        std::optional<Pattern> p;
        // A set without one of the pattern's letters cannot hold it.
        if (platform::charset_convert(set, typed, bytes) == t.pattern.source())
            p = compile_pattern_for(set, bytes, t.pattern.kind());
        // A failed conversion is stored too, as none, so it is not tried again for each message in
        // that set; the line below then counts it as no match.
        it = t.other_sets.emplace(set.name, std::move(p)).first;
    }
    return it->second && it->second->matches(text);
}

// The sets are looked for only where a pattern is made again per set: bytes compared as
// given need none.
bool field_matches(const SearchRequest &r, const SearchTest &t, std::string_view field,
                   std::uint16_t area) {
    if (!typed_in_a_set(r))
        return t.pattern.matches(field);
    return matches_in_set(r, t, field, header_field_charset(field, area));
}

bool text_matches(const SearchRequest &r, const SearchTest &t, std::string_view text,
                  std::uint16_t area) {
    if (!typed_in_a_set(r))
        return t.pattern.matches(text);
    return matches_in_set(r, t, text, text_charset(text, area));
}

} // namespace

bool search_passes(const SearchRequest &r, const MessageHeader &h,
                   const std::function<std::optional<std::string_view>()> &text_of,
                   std::uint16_t area) {
    // With `exclude` each result is turned round before it is counted: a From test that does not
    // match counts as a match. If all tests must match the search then goes on, while with
    // match_any the message is found at once.
    int matches = 0, mismatches = 0;
    // True when the outcome is decided: found with match_any, rejected without it.
    auto count = [&](bool ok) {
        ok = ok != r.exclude;
        ++(ok ? matches : mismatches);
        return r.match_any ? ok : !ok;
    };
    if (r.personal && count(r.personal(h)))
        return r.match_any;
    // The outer optional tells whether the text was asked for, the inner one whether it could be
    // read, so several body tests fetch it once.
    std::optional<std::optional<std::string_view>> text;
    for (const SearchTest &t : r.tests) {
        bool ok = false;
        switch (t.field) {
        case SearchField::from:
            ok = field_matches(r, t, trimmed(h.from), area);
            break;
        case SearchField::to:
            ok = field_matches(r, t, trimmed(h.to), area);
            break;
        case SearchField::subj:
            ok = field_matches(r, t, subject_core(h.subj), area);
            break;
        case SearchField::body:
            if (!text)
                text = text_of();
            // An empty or unreadable text is never found, whatever Exclude says.
            if (!*text || (*text)->empty())
                return false;
            ok = text_matches(r, t, **text, area);
            break;
        }
        if (count(ok))
            return r.match_any;
    }
    // Reached with match_any only when nothing matched, and without it only when nothing failed.
    // The count of matches makes a request with no tests at all find nothing.
    return matches > 0 && (r.match_any || mismatches == 0);
}

SearchEnd search_area(const std::string &path, const AreaEntry &area, const SearchRequest &r,
                      std::vector<SearchHit> &hits, const SearchProgress &progress) {
    const std::uint16_t count = count_messages_quietly(path, area.number);
    if (count == 0)
        return SearchEnd::done;
    if (progress && !progress(area.number, 1))
        return SearchEnd::stopped;
    auto headers = header_scan_open(path, area.number);
    if (!headers)
        return SearchEnd::done;
    const bool wants_text = std::any_of(r.tests.begin(), r.tests.end(), [](const SearchTest &t) {
        return t.field == SearchField::body;
    });
    std::optional<TextScan> texts;
    if (wants_text) {
        texts = text_scan_open(path, area.number);
        if (!texts) {
            // Each way out after the open has to close the header scan itself, this one included.
            header_scan_close(*headers);
            return SearchEnd::done;
        }
    }
    SearchEnd end = SearchEnd::done;
    MessageHeader h;
    // The counter is wider than `count`: at 65535 messages a 16-bit one would wrap to 0 and the
    // loop would not end.
    for (std::uint32_t n = 1; n <= count; ++n) {
        const auto number = static_cast<std::uint16_t>(n);
        if (progress && n % progress_messages == 0 && !progress(area.number, number)) {
            end = SearchEnd::stopped;
            break;
        }
        const unsigned char *record = header_scan_record(*headers, number);
        if (!record)
            break;
        // The attribute is read straight from the record, which saves decoding a Deleted message.
        const HeaderView v{record};
        if (v.attr2() & attr2_deleted)
            continue;
        header_decode_into(record, h);
        auto text_of = [&]() -> std::optional<std::string_view> {
            if (!texts)
                return std::nullopt;
            return text_scan_view(*texts, v, area);
        };
        if (search_passes(r, h, text_of, area.number))
            hits.push_back(
                {area.number, number, std::string(trimmed(h.from)), std::string(trimmed(h.subj))});
    }
    if (texts)
        text_scan_close(*texts);
    header_scan_close(*headers);
    return end;
}

SearchEnd search_areas(const std::string &path, const std::vector<AreaEntry> &areas,
                       const SearchRequest &r, std::vector<SearchHit> &hits,
                       const SearchProgress &progress) {
    // An area that cannot be opened returns `done` like any other, so the search goes on to the
    // next one.
    for (const AreaEntry &a : areas)
        if (search_area(path, a, r, hits, progress) == SearchEnd::stopped)
            return SearchEnd::stopped;
    return SearchEnd::done;
}

std::optional<std::vector<AreaEntry>> areas_named(const AreaTable &table, std::string_view list) {
    std::set<std::uint16_t> wanted;
    bool all = false;
    std::string_view rest = list;
    // The whole item must be a number from 1 to 4095: "12x", "4096" and the empty end of "5-" all
    // make the list unreadable.
    auto number = [](std::string_view s) -> std::optional<unsigned> {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc{} || end != s.data() + s.size() || v < 1 || v > 4095)
            return std::nullopt;
        return v;
    };
    while (!rest.empty()) {
        // Cuts at a comma or a blank, so "1, 3" has an empty item between the two, which is
        // skipped.
        const std::size_t cut = rest.find_first_of(", ");
        std::string_view item = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        if (item.empty())
            continue;
        if (item == "*" || platform::equal_nocase(item, "ALL")) {
            // The rest is still parsed, so "ALL,x" gives none rather than every area.
            all = true;
            continue;
        }
        const std::size_t dash = item.find('-');
        const auto low = number(item.substr(0, dash));
        const auto high = dash == std::string_view::npos ? low : number(item.substr(dash + 1));
        if (!low || !high || *low > *high)
            return std::nullopt;
        for (unsigned a = *low; a <= *high; ++a)
            wanted.insert(static_cast<std::uint16_t>(a));
    }
    // A list without items gives none, but one naming only areas the table lacks gives an empty
    // result.
    if (!all && wanted.empty())
        return std::nullopt;
    std::vector<AreaEntry> out;
    std::set<std::uint16_t> seen;
    for (const AreaEntry &e : table.entries)
        if ((all || wanted.count(e.number)) && seen.insert(e.number).second)
            out.push_back(e);
    return out;
}

} // namespace msgbase
