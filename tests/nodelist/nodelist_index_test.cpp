// Loading the nodelist index: records, the missing cases and halving when memory is short.
#include "nodelist/nodelist_index.h"

#include "msgbase/reporter.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The callbacks below capture nothing, so the text they collect has to live outside the fixture.
// Errors and output go into the same string, which fixes their order as well.
std::string shown;

std::string temp_dir() {
    return test_support::scratch_dir("nodelist");
}

// Redirects the reporter and the output for one test and undoes it at the end. Tests declare it
// first, so that a failed ASSERT, which returns early, still restores both, lifts the allocation
// limit and removes the folder.
struct Capture {
    std::string dir = temp_dir();

    Capture() {
        shown.clear();
        auto &r = msgbase::reporter();
        r.error = [](void *, std::string_view t) { shown += "[error]" + std::string(t); };
        platform::output_sink() = platform::OutputSink{
            nullptr,
            [](void *, platform::OutputStream s, std::string_view t) {
                shown += (s == platform::OutputStream::err ? "[stderr]" : "") + std::string(t);
            },
            [](void *, platform::OutputStream) { return platform::ProgressLines::kept; }};
    }
    ~Capture() {
        msgbase::reporter() = msgbase::console_reporter();
        platform::output_sink() = platform::standard_output_sink();
        platform::set_allocation_limit(0);
        std::filesystem::remove_all(dir);
    }
};

// Node i is zone 1, net 100 + i / 10, node i % 10, and a seventh byte nobody reads.
std::string index_bytes(int nodes) {
    std::string s;
    for (int i = 0; i < nodes; ++i) {
        // Node 23, for example, becomes 1:102/3. Each number is then written low byte first.
        unsigned v[3] = {1u, 100u + static_cast<unsigned>(i) / 10, static_cast<unsigned>(i) % 10};
        for (unsigned x : v) {
            s += static_cast<char>(x & 0xff);
            s += static_cast<char>(x >> 8);
        }
        s += '\x7f';
    }
    return s;
}

TEST(NodelistIndex, holds_every_record_of_the_file) {
    Capture capture;
    const std::string &dir = capture.dir;
    // A partial record at the end is not a node.
    ASSERT_TRUE(platform::write_whole_file(dir + "qnl_idx.bbs", index_bytes(25) + "xyz"));
    nodelist::NodelistIndex index;
    nodelist::load_nodelist_index(index, dir);
    ASSERT_EQ(index.count, 25u);
    auto r = nodelist::index_record(index, 23);
    EXPECT_EQ(r.zone, 1);
    EXPECT_EQ(r.net, 102);
    EXPECT_EQ(r.node, 3);
    EXPECT_EQ(shown, "\nReading nodelist...");
}

TEST(NodelistIndex, no_prefix_or_no_file_gives_no_index_silently) {
    Capture capture;
    const std::string &dir = capture.dir;
    // In turn: no prefix, a folder without the file, and a folder that does not exist. The file
    // name is appended directly, so a prefix needs its closing slash.
    for (const std::string &prefix : {std::string(), dir, dir + "missing/"}) {
        nodelist::NodelistIndex index;
        nodelist::load_nodelist_index(index, prefix);
        EXPECT_EQ(index.count, 0u);
        EXPECT_EQ(index.records, nullptr);
    }
    EXPECT_EQ(shown, "");
}

TEST(NodelistIndex, short_memory_halves_the_count_and_keeps_the_first_records) {
    Capture capture;
    const std::string &dir = capture.dir;
    ASSERT_TRUE(platform::write_whole_file(dir + "QNL_IDX.BBS", index_bytes(2000)));
    // The limit is 4200 bytes. 2000 records need 14000 and 1000 need 7000, so both fail; 500 need
    // 3500 and fit. Record 499 is then the last, in net 100 + 49.
    platform::set_allocation_limit(600 * nodelist::index_record_size);
    nodelist::NodelistIndex index;
    nodelist::load_nodelist_index(index, dir);
    EXPECT_EQ(index.count, 500u);
    EXPECT_EQ(nodelist::index_record(index, 499).net, 149);
    EXPECT_EQ(shown, "\nInsufficient memory for whole nodelist index...trying 1000 nodes..."
                     "\nInsufficient memory for whole nodelist index...trying 500 nodes..."
                     "\nReading nodelist...");
}

TEST(NodelistIndex, gives_up_below_512_nodes) {
    Capture capture;
    const std::string &dir = capture.dir;
    ASSERT_TRUE(platform::write_whole_file(dir + "QNL_IDX.BBS", index_bytes(600)));
    // Even 300 records need 2100 bytes. A count under 512 still gets its try, as the 500 above
    // did, but when that fails there is no further halving.
    platform::set_allocation_limit(100);
    nodelist::NodelistIndex index;
    nodelist::load_nodelist_index(index, dir);
    EXPECT_EQ(index.count, 0u);
    EXPECT_EQ(shown, "\nInsufficient memory for whole nodelist index...trying 300 nodes..."
                     "\nScrew it, can't load nodelist.\n");
}

} // namespace
