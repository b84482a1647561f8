// Kill junk and the echo breakdown over a full echo area of 65,535 messages, next to the
// floor: one pass reading the header and text files with plain read(2) in the same run;
// and marking every message of that area and deleting the marked ones in one step, which
// should stay within twice kill junk's pass.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "msgbase/header_runs.h"
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/terminal.h"
#include "reader/marks.h"
#include "support/temp_dir.h"
#include "tools/echo_breakdown.h"
#include "tools/kill_junk.h"
#include "ui/screen.h"

namespace {

constexpr std::uint16_t area = 1;
// This is the largest value the 16-bit type holds, so loops up to it count in a wider unsigned; a
// 16-bit counter would wrap to 0 and never end.
constexpr std::uint16_t messages = 65535;

// The size is passed explicitly because the encoded record is binary, and a zero byte inside it
// must not end the string.
std::string record_bytes(const msgbase::MessageHeader &h) {
    auto r = msgbase::header_encode(h);
    return std::string(reinterpret_cast<const char *>(r.data()), r.size());
}

// 300 authors, 5,000 subjects (a third of them replies) and 100 origin systems.
const std::string &base_dir() {
    // The static runs its initializer on the first call only, so all benchmarks, and repeated runs
    // of one, share the same files. The scratch folder is static too, since the files must outlive
    // the lambda.
    static std::string dir = [] {
        static const test_support::TempDir scratch("tools-bench");
        std::string out = scratch.path();
        std::string headers, texts;
        for (unsigned n = 1; n <= messages; ++n) {
            std::string t = "Hello there, message " + std::to_string(n) +
                            ".\r\r--- bench\r * Origin: A board (2:250/" + std::to_string(n % 100) +
                            ")\rSEEN-BY: 250/1\r";
            msgbase::MessageHeader h;
            h.from = "Writer " + std::to_string(n % 300);
            h.to = n % 7 == 0 ? "All" : "Reader " + std::to_string(n % 50);
            // Message 1 gets "Subject 1" and message 5001 gets "Re: Subject 1", so replies share a
            // subject number with earlier messages.
            h.subj = (n % 3 == 0 ? "Re: Subject " : "Subject ") + std::to_string(n % 5000);
            h.attr2 = msgbase::attr2_treated;
            // Taken before the text is appended, so it is the position where this message's text
            // starts.
            h.text_offset = static_cast<std::uint32_t>(texts.size());
            // Two more than the text: the zero pushed after it and one byte beyond. The extra zero
            // written at the end of the file keeps the last message's range inside it.
            h.text_length = static_cast<std::uint16_t>(t.size() + 2);
            texts += t;
            texts.push_back('\0');
            headers += record_bytes(h);
        }
        (void)platform::write_whole_file(msgbase::header_file_name(out, area), headers);
        (void)platform::write_whole_file(msgbase::text_file_name(out, area), texts + '\0');
        return out;
    }();
    return dir;
}

// Returned by value, so each caller has its own single-entry table whose number matches the files
// base_dir writes.
msgbase::AreaTable table() {
    msgbase::AreaTable t;
    msgbase::AreaEntry e;
    e.name = "BENCH.ECHO";
    e.attr = msgbase::area_echo;
    e.number = area;
    t.entries.push_back(e);
    return t;
}

// The screen without a terminal: windows draw into cells, no key ever waits.
void quiet_screen() {
    ui::screen_open(platform::non_terminal());
    platform::output_sink() = platform::silent_output_sink();
}

// Reads until end of file or an error. A file that can't be opened gives 0, because the first read
// on the bad descriptor fails.
long read_all(const std::string &name, std::vector<char> &buf) {
    int fd = ::open(name.c_str(), O_RDONLY);
    long total = 0;
    for (long got; (got = ::read(fd, buf.data(), buf.size())) > 0;)
        total += got;
    ::close(fd);
    return total;
}

void floor_read_both_files(benchmark::State &st) {
    // Fetched before the timed loop, so building the base on first use is not measured.
    const std::string &dir = base_dir();
    std::vector<char> buf(1 << 16);
    for (auto _ : st) {
        benchmark::DoNotOptimize(read_all(msgbase::header_file_name(dir, area), buf));
        benchmark::DoNotOptimize(read_all(msgbase::text_file_name(dir, area), buf));
    }
    // Items are messages here and in the other benchmarks, so their rates can be compared
    // directly.
    st.SetItemsProcessed(st.iterations() * messages);
}

// The floor, and the least a pass that reads each message does: each header's three names
// measured, each text's asterisks (where origin lines are looked for) found.
void floor_read_and_find_each_message(benchmark::State &st) {
    const std::string &dir = base_dir();
    constexpr long record = msgbase::header_record_size;
    // With full reads, each block starts on a record boundary and no header is split between two
    // reads.
    std::vector<char> buf(344 * record); // whole records, about 64 KiB
    for (auto _ : st) {
        // Summed and handed to DoNotOptimize at the end, so the compiler can't drop the work that
        // produces it.
        std::size_t found = 0;
        int fd = ::open(msgbase::header_file_name(dir, area).c_str(), O_RDONLY);
        for (long got; (got = ::read(fd, buf.data(), buf.size())) > 0;)
            for (long at = 0; at + record <= got; at += record) {
                // Laid over the bytes in the buffer without decoding a whole MessageHeader first;
                // the next read overwrites them.
                msgbase::HeaderView v{reinterpret_cast<const unsigned char *>(buf.data() + at)};
                found += v.from().size() + v.to().size() + v.subj().size();
            }
        ::close(fd);
        // Texts may be split between blocks here, which does no harm when looking for a single
        // byte. The search resumes one past each hit and stops when memchr returns null. Each
        // generated text has one asterisk, in its origin line, so this adds 65,535 to found.
        fd = ::open(msgbase::text_file_name(dir, area).c_str(), O_RDONLY);
        for (long got; (got = ::read(fd, buf.data(), buf.size())) > 0;)
            for (const char *p = buf.data(), *end = p + got;
                 (p = static_cast<const char *>(std::memchr(p, '*', end - p))); ++p)
                ++found;
        ::close(fd);
        benchmark::DoNotOptimize(found);
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

// The same pass through the message base's own scans: every header, every text.
void floor_scan_headers_and_texts(benchmark::State &st) {
    const std::string &dir = base_dir();
    // Copied, because the table it comes from is a temporary that is gone after this statement.
    const msgbase::AreaEntry entry = table().entries[0];
    msgbase::MessageHeader h;
    for (auto _ : st) {
        // Opened and closed inside the loop, so each iteration starts again at message 1 and pays
        // for opening both files.
        auto headers = msgbase::header_scan_open(dir, area);
        auto texts = msgbase::text_scan_open(dir, area);
        for (unsigned n = 1; n <= messages; ++n)
            if (msgbase::header_scan_read(*headers, static_cast<std::uint16_t>(n), h))
                benchmark::DoNotOptimize(msgbase::text_scan_read(*texts, h, entry));
        msgbase::header_scan_close(*headers);
        msgbase::text_scan_close(*texts);
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

void kill_junk_all_areas(benchmark::State &st) {
    quiet_screen();
    msgbase::AreaTable areas = table();
    msgbase::AreaSettings settings;
    msgbase::Identity identity;
    msgbase::MessageBaseState base;
    base.current_path = base_dir();
    tools::JunkBase b{base, areas, settings, identity};
    // The generated messages contain neither this name nor this subject. The base is shared and
    // not rebuilt between iterations, so a pass that removed messages would leave less work for
    // the next one and for later benchmarks.
    tools::JunkCriteria nothing_matches{"Nobody", "", "No such subject", "0", false};
    for (auto _ : st)
        benchmark::DoNotOptimize(tools::kill_junk_pass(b, nothing_matches, nullptr));
    st.SetItemsProcessed(st.iterations() * messages);
}

// Rounds alternate deleting and undeleting, so each starts from the same base and every
// round rewrites every header.
void mark_all_and_delete_marked(benchmark::State &st) {
    const std::string &dir = base_dir();
    static bool deleting = true; // the base carries over from one call to the next
    for (auto _ : st) {
        reader::Marks marks;
        reader::set_marks(marks, area, 1, messages, true);
        const std::vector<std::uint16_t> numbers = reader::marked_numbers(marks, area);
        msgbase::HeaderChange change =
            deleting ? msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0)
                     : msgbase::header_bits_change(0, 0, 0, msgbase::attr2_deleted);
        change.unless_attr2 = msgbase::attr2_keep;
        const msgbase::HeadersChanged r = msgbase::change_headers(dir, area, numbers, change);
        if (r.altered != messages)
            st.SkipWithError("not every header changed");
        deleting = !deleting;
    }
    // The benchmarks after this one read the same base: leave no message deleted.
    if (!deleting) {
        reader::Marks marks;
        reader::set_marks(marks, area, 1, messages, true);
        msgbase::HeaderChange undelete =
            msgbase::header_bits_change(0, 0, 0, msgbase::attr2_deleted);
        (void)msgbase::change_headers(dir, area, reader::marked_numbers(marks, area), undelete);
        deleting = true;
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

void echo_breakdown_scan_and_sort(benchmark::State &st) {
    quiet_screen();
    msgbase::MessageBaseState base;
    base.current_path = base_dir();
    base.current_area = area;
    // Set by hand, as are the path and area entry, because the size of the generated base is
    // known.
    base.message_count = messages;
    base.current_area_entry = table().entries[0];
    for (auto _ : st) {
        // Scanned afresh each time, so the sort never receives a breakdown it has already ordered.
        tools::Breakdown b = tools::scan_breakdown(base, 1, messages);
        tools::sort_breakdown(b);
        benchmark::DoNotOptimize(b.scanned);
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

} // namespace

BENCHMARK(floor_read_both_files)->Unit(benchmark::kMillisecond);
BENCHMARK(floor_read_and_find_each_message)->Unit(benchmark::kMillisecond);
BENCHMARK(floor_scan_headers_and_texts)->Unit(benchmark::kMillisecond);
BENCHMARK(kill_junk_all_areas)->Unit(benchmark::kMillisecond);
BENCHMARK(mark_all_and_delete_marked)->Unit(benchmark::kMillisecond);
BENCHMARK(echo_breakdown_scan_and_sort)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
