// The messages the user marked, area by area, kept for the whole run of the program so
// that leaving an area and coming back finds them still marked.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace reader {

struct AreaMarks {
    std::vector<bool> marked; // by message number
    std::uint32_t count = 0;
};

struct Marks {
    std::map<std::uint16_t, AreaMarks> areas;
};

[[nodiscard]] bool is_marked(const Marks &m, std::uint16_t area, std::uint16_t number);
void set_mark(Marks &m, std::uint16_t area, std::uint16_t number, bool on);
// Marks or unmarks first .. last (either order).
void set_marks(Marks &m, std::uint16_t area, std::uint16_t first, std::uint16_t last, bool on);
void unmark_area(Marks &m, std::uint16_t area);
[[nodiscard]] std::uint32_t marked_count(const Marks &m, std::uint16_t area);
// The marked numbers of the area, ascending.
[[nodiscard]] std::vector<std::uint16_t> marked_numbers(const Marks &m, std::uint16_t area);

} // namespace reader
