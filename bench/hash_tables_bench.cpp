// The program's two hand-made hash tables, each beside the same work done with a standard
// container reserved to the size it needs: the echo breakdown's count lists (authors,
// recipients and subjects of 65,535 messages, letter case ignored) and the duplicate
// record (100,000 remembered MSGIDs loaded from the record file, then 100,000 lookups, half
// of them found). A hand-made table stays only where it pays.
#include "mail/dupe_record.h"
#include "mail/mail_settings.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "tools/echo_breakdown.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int messages = 65535;

// Header fields as an echo area has them: a few hundred names written in more than one
// letter case, and thousands of subjects with their replies.
struct Fields {
    std::vector<std::string> authors, recipients, subjects;
};

std::string in_some_case(std::string s, std::mt19937 &r) {
    if (r() % 8 == 0)
        for (char &c : s)
            c = platform::ascii_upper(c);
    return s;
}

const Fields &fields() {
    static const Fields f = [] {
        Fields out;
        std::mt19937 r(11);
        std::vector<std::string> names;
        for (int i = 0; i < 400; ++i)
            names.push_back("Sysop Number " + std::to_string(i * 7919 % 10007));
        for (int i = 0; i < messages; ++i) {
            out.authors.push_back(in_some_case(names[r() % names.size()], r));
            out.recipients.push_back(r() % 3 == 0 ? "All"
                                                  : in_some_case(names[r() % names.size()], r));
            const std::string topic = "Question about the tosser " + std::to_string(r() % 6000);
            out.subjects.push_back(r() % 2 ? "Re: " + topic : topic);
        }
        return out;
    }();
    return f;
}

void count_lists_hand_made(benchmark::State &st) {
    const Fields &f = fields();
    for (auto _ : st) {
        tools::CountList authors, recipients, subjects;
        for (int i = 0; i < messages; ++i) {
            tools::count_text(authors, f.authors[static_cast<std::size_t>(i)]);
            tools::count_text(recipients, f.recipients[static_cast<std::size_t>(i)]);
            tools::count_text(subjects, f.subjects[static_cast<std::size_t>(i)]);
        }
        benchmark::DoNotOptimize(subjects.entries.data());
    }
    st.SetItemsProcessed(st.iterations() * messages * 3);
}

// The same lists with std::unordered_map from the lower-case text to the entry.
struct StdCountList {
    std::unordered_map<std::string, std::uint32_t> index;
    std::vector<tools::CountEntry> entries;
    std::string key; // reused for each lookup

    StdCountList() {
        index.reserve(1024);
    }
    void count(std::string_view text) {
        text = platform::trim_blanks(text);
        key.assign(text);
        for (char &c : key)
            c = platform::ascii_lower(c);
        const auto it = index.find(key);
        if (it != index.end()) {
            ++entries[it->second].count;
            return;
        }
        index.emplace(key, static_cast<std::uint32_t>(entries.size()));
        entries.push_back({std::string(text), 1});
    }
};

void count_lists_unordered_map(benchmark::State &st) {
    const Fields &f = fields();
    for (auto _ : st) {
        StdCountList authors, recipients, subjects;
        for (int i = 0; i < messages; ++i) {
            authors.count(f.authors[static_cast<std::size_t>(i)]);
            recipients.count(f.recipients[static_cast<std::size_t>(i)]);
            subjects.count(f.subjects[static_cast<std::size_t>(i)]);
        }
        benchmark::DoNotOptimize(subjects.entries.data());
    }
    st.SetItemsProcessed(st.iterations() * messages * 3);
}

constexpr std::uint32_t remembered = 100000;
constexpr std::uint16_t dupe_areas = 20;

std::string msgid_of(std::uint32_t i) {
    char text[32];
    std::snprintf(text, sizeof text, "2:250/%u %08x", i % 97, i * 2654435761u);
    return text;
}

void quiet(void *, std::string_view) {}
void no_wait(void *) {}
int no_batch(void *, const std::string &, const std::vector<std::string> &) {
    return 0;
}

// A record of `remembered` MSGIDs written by the record's own code, as an import leaves it.
struct DupeBase {
    test_support::TempDir dir{"hashbench"};
    mail::MailSettings settings;

    DupeBase() {
        settings.message_path = dir.path();
        settings.dupes = remembered;
        settings.io = {nullptr, quiet, no_wait, no_batch};
        mail::DupeRecord d;
        mail::dupe_load(d, settings);
        for (std::uint32_t i = 0; i < remembered; ++i) {
            const auto area = static_cast<std::uint16_t>(1 + i % dupe_areas);
            (void)mail::dupe_seen(d, area, msgid_of(i));
            mail::dupe_queued(d, area);
        }
        for (std::uint16_t a = 1; a <= dupe_areas; ++a)
            mail::dupe_batch_written(d, a, true);
        mail::dupe_save(d, settings);
        (void)mail::dupe_sync(d);
    }
};

DupeBase &dupe_base() {
    static DupeBase b;
    return b;
}

// Half of the lookups are of messages remembered, half of new ones.
std::uint32_t looked_up(std::uint32_t i) {
    return i % 2 ? i : remembered + i;
}

void dupe_table_hand_made(benchmark::State &st) {
    DupeBase &b = dupe_base();
    std::vector<std::string> ids;
    for (std::uint32_t i = 0; i < remembered; ++i)
        ids.push_back(msgid_of(looked_up(i)));
    for (auto _ : st) {
        mail::DupeRecord d;
        mail::dupe_load(d, b.settings);
        std::uint32_t found = 0;
        for (std::uint32_t i = 0; i < remembered; ++i)
            found += mail::dupe_seen(d, static_cast<std::uint16_t>(1 + i % dupe_areas), ids[i]);
        if (found != remembered / 2)
            st.SkipWithError("the record did not find what it remembered");
    }
    st.SetItemsProcessed(st.iterations() * remembered);
}

// The same file read and its lines taken in, checked as the record checks them, into
// std::unordered_map from the key to its line, then the same lookups.
void dupe_table_unordered_map(benchmark::State &st) {
    DupeBase &b = dupe_base();
    std::vector<std::string> ids;
    for (std::uint32_t i = 0; i < remembered; ++i)
        ids.push_back(msgid_of(looked_up(i)));
    const std::string file = mail::dupe_file_name(b.settings.message_path);
    for (auto _ : st) {
        const auto text = platform::read_whole_file(file);
        if (!text) {
            st.SkipWithError("no record");
            break;
        }
        std::unordered_map<std::string_view, std::uint32_t> table;
        table.reserve(remembered + remembered / 2);
        std::uint32_t line = 0;
        for (std::size_t at = 0; at < text->size();) {
            std::size_t end = text->find('\n', at);
            if (end == std::string::npos)
                break;
            const std::string_view l(text->data() + at, end - at);
            at = end + 1;
            if (l.size() < 12 || l[8] != ' ' ||
                l.substr(0, 8).find_first_not_of("0123456789abcdefABCDEF") != l.npos)
                continue;
            table.emplace(l.substr(9), line++);
        }
        std::string key;
        std::uint32_t found = 0;
        for (std::uint32_t i = 0; i < remembered; ++i) {
            key = std::to_string(1 + i % dupe_areas);
            key += ' ';
            key += ids[i];
            found += table.find(key) != table.end();
        }
        if (found != remembered / 2)
            st.SkipWithError("the map did not find what was remembered");
    }
    st.SetItemsProcessed(st.iterations() * remembered);
}

BENCHMARK(count_lists_hand_made)->Unit(benchmark::kMillisecond);
BENCHMARK(count_lists_unordered_map)->Unit(benchmark::kMillisecond);
BENCHMARK(dupe_table_hand_made)->Unit(benchmark::kMillisecond);
BENCHMARK(dupe_table_unordered_map)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
