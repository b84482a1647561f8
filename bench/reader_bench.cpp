// Time per key in the reader on the headless screen: paging through a 64 KB message, and
// stepping message by message through an area of 65,535 messages.
#include "msgbase/reporter.h"
#include "reader/read_area.h"
#include "reader_session.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using bench_reader::Base;
using bench_reader::feed;
using bench_reader::Feed;

// The counter has already moved on when it is tested, so word0 to word12 form the first line and
// every later line also has 13 words. The last word may overshoot the size, and substr trims it to
// exactly the bytes asked for.
std::string text_of(std::size_t bytes) {
    std::string t;
    int word = 0;
    while (t.size() < bytes) {
        t += "word" + std::to_string(word++ % 97);
        t += word % 13 == 0 ? "\r" : " ";
    }
    return t.substr(0, bytes);
}

void BM_page_through_64k_message(benchmark::State &state) {
    Base b;
    // With the two bytes write_area adds, the stored length is 64,002, which still fits the
    // header's 16-bit field.
    b.write_area(1, text_of(64000));
    long keys = 0;
    for (auto _ : state) {
        feed = Feed{ui::key_page_down, 0, 1 << 20, 0};
        std::uint16_t highest = 0;
        benchmark::DoNotOptimize(reader::view_message(b.s, highest, false));
        // Counts what give_key handed out, a closing Escape included.
        keys += feed.given;
    }
    state.counters["time_per_key"] = benchmark::Counter(
        static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_page_through_64k_message)->Unit(benchmark::kMillisecond);

void BM_step_through_65535_messages(benchmark::State &state) {
    Base b;
    b.write_area(65535, "A short message.\rSecond line.");
    long keys = 0;
    for (auto _ : state) {
        // From message 1, 65,534 steps reach message 65,535, and the next key is Escape.
        feed = Feed{ui::key_right, 0, 65534, 0};
        b.state.current_message = 1;
        reader::read_area(b.s, false, false);
        keys += feed.given;
    }
    state.counters["time_per_key"] = benchmark::Counter(
        static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// One pass is already tens of thousands of keys, so the repeat count is fixed.
BENCHMARK(BM_step_through_65535_messages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
