// The nodelist compiler: the standard FidoNet nodelist text (keyword lines and ";"
// comments) turned into the index and data files this program looks nodes up in, and
// the user list with its letter index. A real weekly nodelist holds odd lines: each is
// skipped with a warning naming its line, so one bad line never keeps an old index.
#pragma once

#include "nodelist/node_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nodelist {

// Node types of the data records, one per keyword of the nodelist text.
enum NodeType : std::uint8_t {
    type_node = 0,
    type_zone = 1,
    type_region = 2,
    type_host = 3,
    type_hub = 4,
    type_pvt = 5,
    type_hold = 6,
    type_down = 7,
};

// A nodelist line may hold at most this many characters.
inline constexpr std::size_t nodelist_line_max = 157;

struct NodelistEntry {
    NodeType type = type_node;
    std::uint16_t number = 0;
    std::string name;  // underscores as blanks
    std::string place; // likewise
    std::string sysop; // likewise
    std::string phone;
    std::uint16_t baud = 0;
    bool cm = false; // continuous mail
};

enum class LineKind { entry, skip, error };
struct ParsedLine {
    LineKind kind = LineKind::skip;
    NodelistEntry entry;
    std::string message;               // why an error line is refused
    std::vector<std::string> warnings; // texts cut to the record's room
};

// One line without its line end: a comment or blank line is skipped.
[[nodiscard]] ParsedLine parse_nodelist_line(std::string_view line);

struct CompileOptions {
    // When set, the nodelist must be of this zone; lines before its Zone line (a
    // segment of one zone) belong to it.
    std::optional<std::uint16_t> zone;
};

struct CompiledNodelist {
    std::string index;                 // 7-byte records
    std::string data;                  // 125-byte records
    std::vector<std::string> users;    // "Last, First" padded to 40, then the address
    std::vector<std::string> messages; // "line N: ..." warnings; empty for a clean text
    std::uint32_t nodes = 0;
    int skipped = 0; // lines whose entry is not in the output
};

// The CRC-16 a nodelist's first line gives for the text after that line.
[[nodiscard]] std::uint16_t nodelist_crc(std::string_view bytes);

[[nodiscard]] CompiledNodelist compile_nodelist_text(std::string_view text,
                                                     const CompileOptions &options);

// The user list sorted by name and its 26 letter offsets.
struct UserList {
    std::string list;
    std::string index;
};
[[nodiscard]] UserList build_user_list(std::vector<std::string> lines);

// Writes files under temporary names and renames them into place; false (and nothing
// replaced) when a write fails. Each file is a name relative to dir and its bytes.
[[nodiscard]] bool replace_files(const std::string &dir,
                                 const std::vector<std::pair<std::string, std::string>> &files,
                                 std::string &error);

} // namespace nodelist
