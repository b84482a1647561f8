// The messages the user marked, area by area, kept for the whole run of the program so
// that leaving an area and coming back finds them still marked.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace reader {

struct AreaMarks {
    std::vector<bool> marked; // by message number
    std::uint32_t count = 0;
    // The header file the numbers were marked on: a pack by another program renumbers the
    // messages, and the marks must not then fall on others.
    std::optional<platform::FileIdentity> headers;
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

// Notes the area's header file as it is now, once the area has marks and none was noted.
void note_marked_file(Marks &m, std::uint16_t area, const std::string &header_file);
// Whether the marks still name the messages they were made on: the same file, not shorter
// (messages appended since are fine). True for an area without marks.
[[nodiscard]] bool marks_still_apply(const Marks &m, std::uint16_t area,
                                     const std::string &header_file);

} // namespace reader
