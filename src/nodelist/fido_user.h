// FidoUser.LST, the list of people and their addresses sorted by name, and its letter
// index FidoUser.IDX: the pure parts of the search, apart from the screen.
#pragma once

#include "msgbase/net_address.h"

#include <optional>
#include <string>
#include <string_view>

namespace nodelist {

inline constexpr std::size_t user_line_max = 127;
inline constexpr std::size_t user_name_columns = 40;
inline constexpr std::size_t user_address_column = 41; // 0-based: column 42

[[nodiscard]] std::string user_list_file_name(const std::string &nodelist_dir);
[[nodiscard]] std::string user_index_file_name(const std::string &nodelist_dir);

// "Last, First" for a name of two words, the one word alone; empty for a blank name.
[[nodiscard]] std::string user_search_key(std::string_view name);

// The address of a list line; a line without a zone takes home_zone.
[[nodiscard]] msgbase::NetAddress user_line_address(std::string_view line, std::uint16_t home_zone);

enum class UserSearch { found, not_found, no_list };
struct UserFound {
    UserSearch result = UserSearch::not_found;
    msgbase::NetAddress address;
};
// Looks the key up from the letter's start in the index (or the file's start) and stops
// once the sorted list has passed the key's first character.
[[nodiscard]] UserFound search_user_list(const std::string &nodelist_dir, const std::string &key,
                                         std::uint16_t home_zone);

} // namespace nodelist
