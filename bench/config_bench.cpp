// Parsing speed of configuration files (bytes per second): an ordinary file, and a
// damaged one of the same size without a single line feed, which must not be slower
// by more than the cost of its extra pieces.
#include "config/config.h"
#include "config/console.h"
#include "msgbase/reporter.h"
#include "platform/output.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

void quiet() {
    platform::output_sink() = platform::silent_output_sink();
    msgbase::reporter().error = [](void *, std::string_view) {};
}

std::string ordinary_file(std::size_t bytes) {
    std::string s;
    while (s.size() < bytes)
        s += "ALIAS Joe Bloggs\nADDRESS 2:250/1.7@fidonet\nTEXTCOLOR 14\n; a comment\n";
    return s;
}

void parse(benchmark::State &state, const std::string &text) {
    quiet();
    for (auto _ : state) {
        app::Configuration c;
        benchmark::DoNotOptimize(app::parse_configuration(text, "", c));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void ordinary(benchmark::State &state) {
    parse(state, ordinary_file(static_cast<std::size_t>(state.range(0))));
}

void without_line_feeds(benchmark::State &state) {
    parse(state, std::string(static_cast<std::size_t>(state.range(0)), 'x'));
}

BENCHMARK(ordinary)->Arg(1 << 16)->Arg(1 << 22);
BENCHMARK(without_line_feeds)->Arg(1 << 16)->Arg(1 << 22);

} // namespace

BENCHMARK_MAIN();
