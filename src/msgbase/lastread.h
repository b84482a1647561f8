// Last-read pointers: one message number per tracked area, shared with the BBS through
// LASTREAD.BBS, which holds one record of them per BBS user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace msgbase {

// Entry a - 1 belongs to area a; its size is TOTALAREAS (empty: nothing is tracked).
struct LastReadTable {
    std::vector<std::uint16_t> pointers;
};

// Makes a zeroed table for TOTALAREAS areas; false when memory is short.
[[nodiscard]] bool lastread_create(LastReadTable &table, std::uint16_t total_areas);
[[nodiscard]] std::string lastread_file_name(const std::string &message_path);

// Untracked areas read as 0, and setting them does nothing.
[[nodiscard]] std::uint16_t lastread_get(const LastReadTable &table, std::uint16_t area);
void lastread_set(LastReadTable &table, std::uint16_t area, std::uint16_t message);
[[nodiscard]] bool is_tracked(const LastReadTable &table, std::uint16_t area);

// `user_number` counts from 1 (USERNUMBER). Loading is silent on failure and leaves the
// table as it was. Saving replaces the file whole, so a failure leaves it as it was; it
// says " Can't write LASTREAD.BBS " and waits, and gives false.
void load_lastread(LastReadTable &table, const std::string &message_path,
                   std::uint16_t user_number);
[[nodiscard]] bool save_lastread(const LastReadTable &table, const std::string &message_path,
                                 std::uint16_t user_number);

} // namespace msgbase
