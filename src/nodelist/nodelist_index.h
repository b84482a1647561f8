// The compiled nodelist's index (QNL_IDX.BBS) held in memory: 7-byte records of zone, net
// and node in the compiler's order. Loaded at start-up and again whenever a compiler has
// replaced the files since; when memory is short only the first records are held.
#pragma once

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace nodelist {

inline constexpr std::size_t index_record_size = 7;

struct IndexRecord {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0; // 0 for a net's own record, a region or a zone
};

// count records of index_record_size bytes, as in the file; count 0 means no index.
struct NodelistIndex {
    std::unique_ptr<char[]> records;
    std::uint32_t count = 0;
    // The index and data files as they were when the records were read.
    std::optional<platform::FileIdentity> index_file;
    std::optional<platform::FileIdentity> data_file;
};

// "%sQNL_IDX.BBS" with the NODELIST prefix in front.
[[nodiscard]] std::string nodelist_index_file_name(const std::string &nodelist_dir);
[[nodiscard]] IndexRecord index_record(const NodelistIndex &index, std::uint32_t i);

// Loads the index, halving the node count while memory is short. An empty prefix, a
// missing file, no memory for even 512 nodes or a failed read leave no index; each says
// so as start-up does (console lines, or the pop-up " Can't open nodelist ").
void load_nodelist_index(NodelistIndex &index, const std::string &nodelist_dir);
// Loads the index again, without start-up's lines, when either file is not the one it was
// read from (recompiled, replaced or gone); true when it did.
bool refresh_nodelist_index(NodelistIndex &index, const std::string &nodelist_dir);

} // namespace nodelist
