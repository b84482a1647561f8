// Message base speed over a full area of 65,535 messages, each figure next to the floor:
// the same bytes read with plain pread(2) (and stat(2) for counting) in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "support/temp_dir.h"

namespace {

constexpr std::uint16_t area = 1;
// The largest 16-bit number. Loops up to it count in unsigned, since a 16-bit counter would wrap
// to 0 and never pass the limit.
constexpr std::uint16_t messages = 65535;
constexpr std::size_t long_text = 60 * 1024;

// The folder of the generated area and a shuffled list holding each message number from 1 to
// 65,535 once.
struct Base {
    std::string dir;
    std::vector<std::uint16_t> random_order;
};

std::string record_bytes(const msgbase::MessageHeader &h) {
    auto r = msgbase::header_encode(h);
    return std::string(reinterpret_cast<const char *>(r.data()), r.size());
}

// Message 1 holds a 60 KB text stored by this program (Treated), message 2 the same text
// from another program (not Treated, but clean, so reading scans it and writes nothing).
const Base &base() {
    // Built on the first call and then shared by all benchmarks, which call base() before their
    // loops to keep the building out of the timing. The scratch folder is static too, or it would
    // end with the lambda while its path was still in use.
    static Base b = [] {
        Base out;
        static const test_support::TempDir scratch("msgbase-bench");
        out.dir = scratch.path();
        std::string body;
        // A line is 62 bytes with its return, so the loop stops at 990 lines, 61,380 bytes. The
        // stored length, 2 more, still fits the 16-bit field.
        while (body.size() + 64 < long_text)
            body += "A line of an ordinary message text, long enough to wrap once.\r";
        std::string headers, texts;
        for (unsigned n = 1; n <= messages; ++n) {
            std::string t = n <= 2 ? body : "Message " + std::to_string(n) + "\r";
            msgbase::MessageHeader h;
            h.from = "Writer";
            h.to = "Reader";
            h.subj = "Subject " + std::to_string(n);
            h.attr2 = n == 2 ? 0 : msgbase::attr2_treated;
            // Taken before the text is appended, so it is the position of its first byte: 0 for
            // message 1 and 61,381 for message 2, after the body and its zero.
            h.text_offset = static_cast<std::uint32_t>(texts.size());
            h.text_length = static_cast<std::uint16_t>(t.size() + 2);
            texts += t;
            texts.push_back('\0');
            headers += record_bytes(h);
        }
        (void)platform::write_whole_file(msgbase::header_file_name(out.dir, area), headers);
        (void)platform::write_whole_file(msgbase::text_file_name(out.dir, area), texts + '\0');
        out.random_order.resize(messages);
        // Message numbers start at 1, so the list does too and its entries can be used without
        // adjustment.
        std::iota(out.random_order.begin(), out.random_order.end(), std::uint16_t{1});
        std::shuffle(out.random_order.begin(), out.random_order.end(), std::mt19937(42));
        return out;
    }();
    return b;
}

// Sets the path, area and message number before read_header, which works from them. The text
// benchmarks then take length and offset from current_header.
msgbase::MessageBaseState state_at(std::uint16_t message) {
    msgbase::MessageBaseState s;
    s.current_path = base().dir;
    s.current_area = area;
    s.message_count = messages;
    s.current_message = message;
    s.current_area_entry = msgbase::default_area_entry(area);
    (void)msgbase::read_header(s, false);
    return s;
}

void count_messages(benchmark::State &st) {
    const auto &b = base();
    for (auto _ : st)
        benchmark::DoNotOptimize(msgbase::count_messages_quietly(b.dir, area));
}

void count_floor_stat(benchmark::State &st) {
    std::string h = msgbase::header_file_name(base().dir, area);
    std::string t = msgbase::text_file_name(base().dir, area);
    for (auto _ : st) {
        // The struct keyword is needed because the function stat hides the type of the same name.
        struct stat a {
        }, c{};
        benchmark::DoNotOptimize(::stat(h.c_str(), &a) + ::stat(t.c_str(), &c));
        // Records are 190 bytes, so the size of the header file gives the count: 12,451,650 / 190
        // = 65,535.
        benchmark::DoNotOptimize(a.st_size / 190);
    }
}

// The order is a template argument, settled at compile time, so choosing it adds no test to the
// measured loop.
template <bool random> void headers_scan(benchmark::State &st) {
    const auto &b = base();
    auto scan = msgbase::header_scan_open(b.dir, area);
    msgbase::MessageHeader h;
    for (auto _ : st)
        for (unsigned i = 0; i < messages; ++i) {
            auto n = random ? b.random_order[i] : static_cast<std::uint16_t>(i + 1);
            benchmark::DoNotOptimize(msgbase::header_scan_read(*scan, n, h));
        }
    msgbase::header_scan_close(*scan);
    st.SetItemsProcessed(st.iterations() * messages);
}

// Counterpart of headers_scan with one system call per record. Record n starts at (n - 1) * 190,
// so message 1 is at 0 and message 65,535 at 12,451,460.
template <bool random> void headers_floor_pread(benchmark::State &st) {
    const auto &b = base();
    int fd = ::open(msgbase::header_file_name(b.dir, area).c_str(), O_RDONLY);
    unsigned char rec[190];
    for (auto _ : st)
        for (unsigned i = 0; i < messages; ++i) {
            unsigned n = random ? b.random_order[i] : i + 1;
            benchmark::DoNotOptimize(::pread(fd, rec, sizeof rec, (n - 1) * 190L));
        }
    ::close(fd);
    st.SetItemsProcessed(st.iterations() * messages);
}

// The same bytes in blocks of 64 records, as the scan in order reads them.
void headers_floor_pread_blocks(benchmark::State &st) {
    int fd = ::open(msgbase::header_file_name(base().dir, area).c_str(), O_RDONLY);
    std::vector<unsigned char> block(64 * 190);
    for (auto _ : st)
        for (unsigned first = 0; first < messages; first += 64) {
            // 65,535 is 1,023 blocks of 64 and 63 more, so the last read is shortened to 63
            // records.
            unsigned count = std::min(64u, messages - first);
            benchmark::DoNotOptimize(::pread(fd, block.data(), count * 190, first * 190L));
        }
    ::close(fd);
    st.SetItemsProcessed(st.iterations() * messages);
}

// read_header opens and closes the file for every message, as the viewer does.
void read_header_each(benchmark::State &st) {
    auto s = state_at(1);
    for (auto _ : st)
        for (unsigned n = 1; n <= messages; n += 16) {
            s.current_message = static_cast<std::uint16_t>(n);
            benchmark::DoNotOptimize(msgbase::read_header(s, true));
        }
    // Every 16th message is read, from 1 to 65,521. The division rounds up to count them: 65,550 /
    // 16 gives 4,096.
    st.SetItemsProcessed(st.iterations() * ((messages + 15) / 16));
}

// Same stride and same open and close per message as read_header_each, so the two rates compare
// directly.
void read_header_floor_open_pread(benchmark::State &st) {
    std::string name = msgbase::header_file_name(base().dir, area);
    unsigned char rec[190];
    for (auto _ : st)
        for (unsigned n = 1; n <= messages; n += 16) {
            int fd = ::open(name.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::pread(fd, rec, sizeof rec, (n - 1) * 190L));
            ::close(fd);
        }
    st.SetItemsProcessed(st.iterations() * ((messages + 15) / 16));
}

// The argument is the message number, 1 or 2, which selects the stored form being read.
void read_text_60k(benchmark::State &st) {
    auto s = state_at(static_cast<std::uint16_t>(st.range(0)));
    for (auto _ : st)
        benchmark::DoNotOptimize(msgbase::read_text(s));
    st.SetBytesProcessed(st.iterations() * s.current_header.text_length);
}

// A scan over texts keeps the file open, like the floor without reopening.
void text_scan_60k(benchmark::State &st) {
    auto s = state_at(static_cast<std::uint16_t>(st.range(0)));
    auto scan = msgbase::text_scan_open(s.current_path, area);
    for (auto _ : st)
        benchmark::DoNotOptimize(
            msgbase::text_scan_read(*scan, s.current_header, s.current_area_entry));
    msgbase::text_scan_close(*scan);
    st.SetBytesProcessed(st.iterations() * s.current_header.text_length);
}

// With argument 1 the file is opened and closed around each read, with 0 one descriptor serves the
// whole loop. Both read message 1.
void text_floor_pread(benchmark::State &st) {
    auto s = state_at(1);
    std::string name = msgbase::text_file_name(base().dir, area);
    std::string buf(s.current_header.text_length + 1u, '\0');
    bool reopen = st.range(0) != 0;
    int fd = ::open(name.c_str(), O_RDONLY);
    for (auto _ : st) {
        if (reopen)
            fd = ::open(name.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(
            ::pread(fd, buf.data(), s.current_header.text_length, s.current_header.text_offset));
        if (reopen)
            ::close(fd);
    }
    if (!reopen)
        ::close(fd);
    st.SetBytesProcessed(st.iterations() * s.current_header.text_length);
}

BENCHMARK(count_messages);
BENCHMARK(count_floor_stat);
// The names pair each measurement with its floor in the report, in place of the template spelling.
BENCHMARK(headers_scan<false>)->Name("headers_in_order");
BENCHMARK(headers_floor_pread<false>)->Name("headers_in_order_floor_pread");
BENCHMARK(headers_floor_pread_blocks)->Name("headers_in_order_floor_pread_blocks");
BENCHMARK(headers_scan<true>)->Name("headers_random");
BENCHMARK(headers_floor_pread<true>)->Name("headers_random_floor_pread");
BENCHMARK(read_header_each);
BENCHMARK(read_header_floor_open_pread);
BENCHMARK(read_text_60k)->Arg(1)->Arg(2)->ArgName("message");
BENCHMARK(text_scan_60k)->Arg(1)->Arg(2)->ArgName("message");
BENCHMARK(text_floor_pread)->Arg(0)->Arg(1)->ArgName("reopen");

} // namespace

// Written out instead of BENCHMARK_MAIN so that the generated files can be removed after the last
// benchmark.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code remove_all reports failure without throwing, so a failed cleanup leaves
    // the exit status at 0.
    std::error_code ec;
    std::filesystem::remove_all(base().dir, ec);
    return 0;
}
