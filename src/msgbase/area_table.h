// The BBS's list of message areas (MSGAREAS.MRB) held in memory, and choosing the current
// area's entry, user name and own address from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/net_address.h"

namespace msgbase {

// Area attribute bits (`AreaEntry::attr`).
enum AreaAttr : std::uint16_t {
    area_no_origins = 0x0001,
    area_ansi = 0x0002,
    area_private = 0x0004,
    area_public = 0x0008,
    area_echo = 0x0010,
    area_net = 0x0020,
    area_mci = 0x0040,
    area_read_only = 0x0080,
    area_alternate = 0x0100,
    area_alt_echo = 0x0200,
    area_anonymous = 0x0400,
    area_real = 0x0800,
    area_assoc = 0x1000,
    area_extern = 0x2000,
    area_force = 0x4000,
    area_comp_ok = 0x8000,
};

struct AreaEntry {
    std::string name;
    std::uint16_t attr = 0;
    std::uint16_t max_msgs = 0;
    std::uint16_t number = 0;
    std::uint8_t address_index = 0; // 1-based into own_addresses, 0 = none
    std::uint8_t alias_index = 0;   // 1-based into user_names, 0 = none

    bool operator==(const AreaEntry &) const = default;
};

// Entries in file order; repeated numbers stay, lookups find the first.
struct AreaTable {
    std::vector<AreaEntry> entries;
    // Why the file gave no table (not found, unreadable, no memory); empty when it was
    // read. The reader then uses default entries; a mail pass must not run on it.
    std::string problem;
};

// What loading and selecting need from the configuration.
struct AreaSettings {
    std::string areas_file = "MSGAREAS.MRB"; // MSGAREAS
    bool no_track = false;                   // NOTRACK
    std::vector<std::string> user_names;     // ALIAS lines; the first is the user's own name
    std::vector<NetAddress> own_addresses;   // ADDRESS lines
};

// What selecting an area changes besides the entry.
struct Identity {
    std::string current_user_name;
    NetAddress current_address;
};

// The switches the user flips while the program runs: one record, so the reader, the
// writer and the mini editor see each other's changes.
struct Toggles {
    bool wrap_on = true;                // joining lines at save (WRAP)
    bool always_default_origin = false; // no origin prompt
    bool skip_deleted = false;          // deleted messages hidden
    bool show_control_lines = false;    // kludge lines shown
};

// The entry used for an area the table does not list.
[[nodiscard]] AreaEntry default_area_entry(std::uint16_t number);

// Reads the table; `message_path` is put in front of a bare file name. Any failure gives an
// empty table (after its message).
[[nodiscard]] AreaTable load_areas(const AreaSettings &settings, const std::string &message_path);
// Where load_areas reads the table from; none when no such file is found.
[[nodiscard]] std::optional<std::string> area_table_file(const AreaSettings &settings,
                                                         const std::string &message_path);
// Parses the table's text as read from the file (a byte 26 ends it).
[[nodiscard]] AreaTable parse_areas(std::string_view text, const AreaSettings &settings);
// Frees the table for a reload.
void release_areas(AreaTable &table);

[[nodiscard]] const AreaEntry *find_area(const AreaTable &table, std::uint16_t number);
[[nodiscard]] std::uint16_t highest_area(const AreaTable &table);

// Sets `entry` to the table's entry for `area` (or the default entry) and switches the
// identity to go with it. Returns whether the table lists the area; area 0 changes nothing.
[[nodiscard]] bool select_area(const AreaTable &table, const AreaSettings &settings,
                               std::uint16_t area, AreaEntry &entry, Identity &identity);

} // namespace msgbase
