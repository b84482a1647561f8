// The list search: the search criteria over a set of areas (or the current one), as plain
// texts or regular expressions, ending in a list of the messages found (area, number,
// sender, subject) from which Enter picks one to read.
#pragma once

#include "reader/session.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace reader {

struct SearchPick {
    std::uint16_t area = 0;
    std::uint16_t number = 0;
};

// Whether the criteria ask for the list search (areas named or Regex set) instead of the
// step to the next match in the current area.
[[nodiscard]] bool wants_list_search(const SearchCriteria &c);

// The message picked from the list, or none: Escape, nothing found ("Complete."), or a
// wrong pattern or area list (shown).
[[nodiscard]] std::optional<SearchPick> list_search(Session &s, const SearchCriteria &c);

// Every message of the current area the criteria find (its Areas field aside: plain texts
// or regular expressions), ascending, deleted ones left out as the list leaves them out; a
// key stops the search with what was found. None after a wrong pattern (shown).
[[nodiscard]] std::optional<std::vector<std::uint16_t>> area_hits(Session &s,
                                                                  const SearchCriteria &c);

// One line of the results list, the fields in their own set (by area) and cut by
// cells: controls of other systems' fields shown as dots.
[[nodiscard]] std::vector<platform::Cell> result_line(std::uint16_t area, std::uint16_t number,
                                                      std::string_view from, std::string_view subj);

} // namespace reader
