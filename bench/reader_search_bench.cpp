// Scans and searches over an area of 65,535 messages of about 1 KB each, each beside its
// floor measured in the same run: the subject scan beside reading MDATA once with pread in
// blocks, the body search beside `grep -F -c` over MTEXT, and the body search over the same
// texts stored Packed beside unpacking them all on one core. The msgbase_reads floors are
// the message base's reads alone, so the cost of the comparisons shows apart from the cost
// of reading.
#include "msgbase/compression.h"
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/files.h"
#include "platform/parallel.h"
#include "platform/process.h"
#include "platform/terminal_headless.h"
#include "reader/scan_headers.h"
#include "reader/search_messages.h"
#include "reader_session.h"
#include "ui/keys.h"
#include "ui/screen.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int messages = 65535;
constexpr const char *needle_subject = "Needle in the haystack";
constexpr const char *needle_word = "zebrafinch";

std::string text_of(std::size_t bytes, int seed) {
    std::string t;
    int word = seed;
    while (t.size() < bytes) {
        t += "word" + std::to_string(word++ % 97);
        t += word % 13 == 0 ? "\r" : " ";
    }
    t.resize(bytes);
    return t + "\r";
}

// Only the last message holds the subject and the word searched for, so every scan and
// search reads the whole area.
std::string body(int n, bool last) {
    std::string t = "\x01MSGID: 2:250/1 " + std::to_string(n) + "\r" + text_of(1050, n % 31);
    return last ? t + "the " + needle_word + " sings\r" : t;
}

struct Area {
    std::string dir;
    std::uint16_t number;
    msgbase::MessageBaseState state;
    msgbase::LastReadTable lastread;
    msgbase::AreaTable areas;
    msgbase::Identity identity;
    reader::SearchCriteria search;
    reader::Session s;

    Area(const std::string &d, std::uint16_t area, bool packed) : dir(d), number(area) {
        write(packed);
        state.current_path = dir;
        state.current_area = area;
        state.current_area_entry.number = area;
        state.message_count = msgbase::count_messages_quietly(dir, area);
        s.base = &state;
        s.lastread = &lastread;
        s.areas = &areas;
        s.identity = &identity;
        s.search = &search;
    }

    // Written directly: 65,535 appends under the locking protocol would take minutes.
    // Packed, every text is distinct (its MSGID line differs) and compressed on its own.
    void write(bool packed) {
        std::vector<std::string> stored(messages);
        platform::parallel_for(stored.size(), [&](std::size_t i) {
            const int n = static_cast<int>(i) + 1;
            std::string text = body(n, n == messages);
            if (!packed) {
                stored[i] = text + '\0';
                return;
            }
            auto p = msgbase::compress_text_quietly(text);
            stored[i] = p ? std::string(p->data.get(), p->size) : text + '\0';
        });
        std::string headers, texts;
        for (int n = 1; n <= messages; ++n) {
            const std::string &one = stored[static_cast<std::size_t>(n - 1)];
            msgbase::MessageHeader h;
            h.from = "Anna Berg";
            h.to = "All";
            h.subj = n == messages ? needle_subject : "Message " + std::to_string(n);
            h.text_offset = static_cast<std::uint32_t>(texts.size());
            h.text_length = static_cast<std::uint16_t>(one.size());
            h.attr2 = packed ? msgbase::attr2_packed : 0;
            const msgbase::HeaderRecord r = msgbase::header_encode(h);
            headers.append(reinterpret_cast<const char *>(r.data()), r.size());
            texts += one;
            if (packed)
                packed_forms.push_back(one);
        }
        (void)platform::write_whole_file(msgbase::header_file_name(dir, number), headers);
        (void)platform::write_whole_file(msgbase::text_file_name(dir, number), texts);
    }

    std::vector<std::string> packed_forms;
};

// The headless terminal answers Escape to a long run of empty polls (a test that forgot a
// key); a scan polls once per batch, so a harmless key is typed now and then, which the
// scans read and drop like a user's.
void type_now_and_then() {
    static int polls = 0;
    if (++polls % 1000 == 0)
        platform::headless::push_key('x');
}

struct Bases {
    std::string dir;
    Area *plain = nullptr;
    Area *packed = nullptr;

    Bases() : dir(bench_reader::start_bench_screen(type_now_and_then)) {
        plain = new Area(dir, 1, false);
        packed = new Area(dir, 2, true);
    }
};

Bases &bases() {
    static Bases b;
    return b;
}

void search_for_word(Area &a) {
    reader::SearchCriteria &c = a.search;
    c = reader::SearchCriteria{};
    std::strcpy(c.body[0].data(), needle_word);
}

void subject_scan(benchmark::State &st) {
    Area &a = *bases().plain;
    for (auto _ : st) {
        const auto n =
            reader::scan_headers(a.s, 0, reader::ScanKind::subject, false, needle_subject);
        if (n != messages)
            st.SkipWithError(("the scan missed the last message: " + std::to_string(n)).c_str());
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

void subject_scan_floor_pread_blocks(benchmark::State &st) {
    const std::string name = msgbase::header_file_name(bases().dir, 1);
    std::vector<unsigned char> block(64 * msgbase::header_record_size);
    for (auto _ : st) {
        const int fd = ::open(name.c_str(), O_RDONLY);
        for (long at = 0;; at += static_cast<long>(block.size())) {
            const long n = ::pread(fd, block.data(), block.size(), at);
            benchmark::DoNotOptimize(block.data());
            if (n <= 0)
                break;
        }
        ::close(fd);
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

void body_search(benchmark::State &st, Area &a) {
    search_for_word(a);
    for (auto _ : st) {
        a.state.current_message = messages; // forward from the last starts at message 1
        if (reader::search_messages(a.s, true, false) != messages)
            st.SkipWithError("the search missed the last message");
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

void body_search_plain(benchmark::State &st) {
    body_search(st, *bases().plain);
}

// The Packed area's search, its texts unpacked on every core, beside its floor: the same
// texts unpacked one after another on one core, straight from memory.
void body_search_packed(benchmark::State &st) {
    body_search(st, *bases().packed);
    st.counters["threads"] = platform::parallel_width();
}

void body_search_packed_floor_one_core(benchmark::State &st) {
    const Area &a = *bases().packed;
    for (auto _ : st)
        for (const std::string &form : a.packed_forms)
            benchmark::DoNotOptimize(msgbase::decompress_text_quietly(form));
    st.SetItemsProcessed(st.iterations() * messages);
}

// What the search spends in msgbase alone: every header and text read, nothing compared.
void body_search_floor_msgbase_reads(benchmark::State &st) {
    Area &a = *bases().plain;
    msgbase::MessageHeader h;
    for (auto _ : st) {
        auto headers = msgbase::header_scan_open(a.dir, a.number);
        auto texts = msgbase::text_scan_open(a.dir, a.number);
        for (int n = 1; headers && texts && n <= messages; ++n)
            if (msgbase::header_scan_read(*headers, static_cast<std::uint16_t>(n), h))
                benchmark::DoNotOptimize(
                    msgbase::text_scan_read(*texts, h, a.state.current_area_entry));
        if (headers)
            msgbase::header_scan_close(*headers);
        if (texts)
            msgbase::text_scan_close(*texts);
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

void subject_scan_floor_msgbase_reads(benchmark::State &st) {
    Area &a = *bases().plain;
    msgbase::MessageHeader h;
    for (auto _ : st) {
        auto headers = msgbase::header_scan_open(a.dir, a.number);
        for (int n = 1; headers && n <= messages; ++n)
            benchmark::DoNotOptimize(
                msgbase::header_scan_read(*headers, static_cast<std::uint16_t>(n), h));
        if (headers)
            msgbase::header_scan_close(*headers);
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

void body_search_floor_grep(benchmark::State &st) {
    const std::string name = msgbase::text_file_name(bases().dir, 1);
    const std::string command = std::string("grep -F -c ") + needle_word + " " +
                                platform::shell_quote(name) + " >/dev/null";
    for (auto _ : st)
        if (platform::run_program("/bin/sh", {"-c", command}) != 0)
            st.SkipWithError("grep did not find the word");
    st.SetItemsProcessed(st.iterations() * messages);
}

BENCHMARK(subject_scan)->Unit(benchmark::kMillisecond);
BENCHMARK(subject_scan_floor_pread_blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(subject_scan_floor_msgbase_reads)->Unit(benchmark::kMillisecond);
BENCHMARK(body_search_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(body_search_floor_grep)->Unit(benchmark::kMillisecond);
BENCHMARK(body_search_floor_msgbase_reads)->Unit(benchmark::kMillisecond);
BENCHMARK(body_search_packed)->Unit(benchmark::kMillisecond);
BENCHMARK(body_search_packed_floor_one_core)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
