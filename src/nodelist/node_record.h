// The 125-byte node record of QNL_DAT.BBS and the 7-byte index record of QNL_IDX.BBS,
// converted field by field so the layout never depends on the compiler. The data file
// is opened for each record and closed at once: the editor and other programs share it.
#pragma once

#include "nodelist/nodelist_index.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nodelist {

inline constexpr std::size_t node_record_size = 125;
using NodeBytes = std::array<unsigned char, node_record_size>;

// Flag bits of a node record; the other bits are kept as read.
enum NodeFlag : std::uint16_t {
    node_hub = 1u << 0,
    node_host = 1u << 1,
    node_rc = 1u << 2,
    node_zc = 1u << 3,
    node_cm = 1u << 4,
};

// Where each length-prefixed text lies and how many characters it may hold.
struct TextField {
    std::size_t offset;
    std::size_t max;
};
inline constexpr TextField name_field{7, 20};
inline constexpr TextField place_field{28, 40};
inline constexpr TextField phone_field{69, 40};
inline constexpr TextField password_field{110, 8};

struct NodeRecord {
    std::uint8_t type = 0;
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::string name;
    std::string place;
    std::string phone;
    std::string password;
    std::uint16_t flags = 0;
    std::uint16_t baud = 0;
    std::int16_t cost = 0;
};

[[nodiscard]] NodeRecord node_decode(const NodeBytes &bytes);
// Writes every field of r into bytes; text bytes past each text's length stay as they were.
void node_encode(const NodeRecord &r, NodeBytes &bytes);
// A length byte and the text cut to the field's room; the rest of the field is untouched.
void put_counted_text(NodeBytes &bytes, TextField field, std::string_view text);
[[nodiscard]] std::string counted_text(const NodeBytes &bytes, TextField field);

[[nodiscard]] std::array<unsigned char, index_record_size> index_encode(const IndexRecord &r);

[[nodiscard]] std::string node_data_file_name(const std::string &nodelist_dir);

// other_node: the record there is not of the address expected (a recompiled nodelist).
enum class NodeIo { ok, cannot_open, failed, other_node };
// Record i of the data file, read with others allowed to read and write.
[[nodiscard]] NodeIo read_node_bytes(const std::string &nodelist_dir, std::uint32_t i,
                                     NodeBytes &out);
// Record i read as above, other_node when it is not the node the index names for it.
[[nodiscard]] NodeIo read_indexed_node(const std::string &nodelist_dir, const NodelistIndex &index,
                                       std::uint32_t i, NodeBytes &out);
// Record i rewritten in place, denying others read access while it is written; other_node
// (nothing written) when the record there is not of the address bytes holds.
[[nodiscard]] NodeIo write_node_bytes(const std::string &nodelist_dir, std::uint32_t i,
                                      const NodeBytes &bytes);
// Zone, net and node as the data record holds them.
[[nodiscard]] IndexRecord node_address(const NodeBytes &bytes);

} // namespace nodelist
