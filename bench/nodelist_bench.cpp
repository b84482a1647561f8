// The nodelist compiler on a generated nodelist of 30,000 nodes in the standard text
// format (the target is well under a second for text to files), and a lookup of its last
// node: a walk of the in-memory index and one data record read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "nodelist/compiler.h"
#include "nodelist/node_record.h"
#include "nodelist_ui/lookup.h"
#include "platform/output.h"

namespace {

constexpr int total_nodes = 30000;

// Three zones of regions, each region of hosts with a hub and 40-odd nodes, with the
// usual flags and a few private, held and down systems.
std::string generate_nodelist() {
    static const char *const flags[] = {"CM,XA,V34", "XW,V32B,V42B", "CM,IBN,ITN,INA:bbs.example",
                                        "MO,XX", "CM,V90C,IBN"};
    std::string text = ";A FidoNet Nodelist for a benchmark\r\n;\r\n";
    char line[200];
    int written = 0;
    for (int zone = 1; zone <= 3 && written < total_nodes; ++zone) {
        std::snprintf(line, sizeof line,
                      "Zone,%d,Zone_%d_Coordinator,Somewhere,Zone_Coord,1-555-%04d,33600,CM,XA\r\n",
                      zone, zone, zone);
        text += line;
        for (int region = 10; region < 60 && written < total_nodes; ++region) {
            std::snprintf(line, sizeof line,
                          "Region,%d,Region_%d,Some_State,Region_Coord,1-555-%04d,33600,CM\r\n",
                          region, region, region);
            text += line;
            for (int host = 0; host < 5 && written < total_nodes; ++host) {
                int net = region * 10 + host;
                std::snprintf(line, sizeof line,
                              "Host,%d,Net_%d_Host,City_%d,Net_Coord,1-555-%04d,33600,CM,XA\r\n",
                              net, net, net, net);
                text += line;
                for (int node = 1; node <= 45 && written < total_nodes; ++node, ++written) {
                    const char *kw = node == 1        ? "Hub"
                                     : node % 17 == 0 ? "Pvt"
                                     : node % 23 == 0 ? "Hold"
                                     : node % 29 == 0 ? "Down"
                                                      : "";
                    const char *phone = node % 17 == 0 ? "-Unpublished-" : "1-555-123-4567";
                    std::snprintf(line, sizeof line,
                                  "%s,%d,The_%d_%d_BBS,City_of_%d,Sysop_Number%d,%s,9600,%s\r\n",
                                  kw, node, net, node, net, written, phone, flags[node % 5]);
                    text += line;
                }
            }
        }
    }
    return text;
}

const std::string &nodelist_text() {
    static const std::string text = generate_nodelist();
    return text;
}

std::string scratch_dir() {
    std::string dir = (std::filesystem::temp_directory_path() / "brevora-nodelist-bench/").string();
    std::filesystem::create_directories(dir);
    return dir;
}

// Text to QNL_IDX.BBS and QNL_DAT.BBS on disk, as `brevutil nodelist compile` does it.
void BM_compile_30000_nodes(benchmark::State &state) {
    const std::string dir = scratch_dir();
    const std::string &text = nodelist_text();
    std::uint32_t nodes = 0;
    for (auto _ : state) {
        auto c = nodelist::compile_nodelist_text(text, {});
        std::string error;
        if (c.skipped != 0 ||
            !nodelist::replace_files(dir, {{"QNL_DAT.BBS", c.data}, {"QNL_IDX.BBS", c.index}},
                                     error)) {
            state.SkipWithError("compile failed");
            return;
        }
        nodes = c.nodes;
    }
    state.counters["nodes"] = nodes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_compile_30000_nodes)->Unit(benchmark::kMillisecond);

// The last node of the index: every record before it compared in memory, then its one
// 125-byte record read from the data file.
void BM_lookup_last_node(benchmark::State &state) {
    const std::string dir = scratch_dir();
    auto c = nodelist::compile_nodelist_text(nodelist_text(), {});
    std::string error;
    if (!nodelist::replace_files(dir, {{"QNL_DAT.BBS", c.data}, {"QNL_IDX.BBS", c.index}}, error)) {
        state.SkipWithError("compile failed");
        return;
    }
    platform::output_sink() = platform::silent_output_sink();
    nodelist::NodelistIndex index;
    nodelist::load_nodelist_index(index, dir);
    const nodelist::IndexRecord last = nodelist::index_record(index, index.count - 1);
    const nodelist::NodeQuery q{last.zone, last.net, last.node};
    std::int64_t data_reads = 0;
    for (auto _ : state) {
        std::uint32_t stopped = 0;
        auto i = nodelist::find_node(index, q, nodelist::lookup_show, 0, stopped);
        nodelist::NodeBytes bytes{};
        if (!i || nodelist::read_node_bytes(dir, *i, bytes) != nodelist::NodeIo::ok) {
            state.SkipWithError("last node not found");
            return;
        }
        ++data_reads;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["index_records"] = index.count;
    state.counters["data_reads_per_lookup"] =
        static_cast<double>(data_reads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_lookup_last_node)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
