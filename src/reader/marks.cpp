// A bit per message number: marking every message of a full area stays a few kilobytes.
#include "reader/marks.h"

#include <algorithm>

namespace reader {

// Keeps one bit vector per area, indexed directly by message number, with a running count of the
// set bits beside it. Marks are changed through set_marks, which drops an area's entry once its
// count reaches zero, so an entry left in the map has at least one mark. The noted header file
// lives in that entry and goes with it, so marking afresh starts with no file noted.
bool is_marked(const Marks &m, std::uint16_t area, std::uint16_t number) {
    const auto found = m.areas.find(area);
    return found != m.areas.end() && number < found->second.marked.size() &&
           found->second.marked[number];
}

void set_marks(Marks &m, std::uint16_t area, std::uint16_t first, std::uint16_t last, bool on) {
    if (first > last)
        std::swap(first, last);
    // A range of 0 to 5 marks 1 to 5; 0 to 0 becomes 1 to 0 and is refused by the next test.
    if (first == 0)
        first = 1; // there is no message 0
    if (first > last)
        return;
    AreaMarks &a = m.areas[area];
    if (a.marked.size() <= last)
        a.marked.resize(std::size_t{last} + 1, false);
    // Wider than the message numbers, since a 16-bit counter would wrap from 65535 to 0 and never
    // pass a last of 65535.
    for (std::uint32_t n = first; n <= last; ++n) {
        if (a.marked[n] == on)
            continue;
        a.marked[n] = on;
        a.count = on ? a.count + 1 : a.count - 1;
    }
    if (a.count == 0)
        m.areas.erase(area);
}

void set_mark(Marks &m, std::uint16_t area, std::uint16_t number, bool on) {
    set_marks(m, area, number, number, on);
}

void unmark_area(Marks &m, std::uint16_t area) {
    m.areas.erase(area);
}

std::uint32_t marked_count(const Marks &m, std::uint16_t area) {
    const auto found = m.areas.find(area);
    return found == m.areas.end() ? 0 : found->second.count;
}

std::vector<std::uint16_t> marked_numbers(const Marks &m, std::uint16_t area) {
    std::vector<std::uint16_t> out;
    const auto found = m.areas.find(area);
    if (found == m.areas.end())
        return out;
    const std::vector<bool> &bits = found->second.marked;
    out.reserve(found->second.count);
    for (std::size_t n = 1; n < bits.size(); ++n)
        if (bits[n])
            out.push_back(static_cast<std::uint16_t>(n));
    return out;
}

void note_marked_file(Marks &m, std::uint16_t area, const std::string &header_file) {
    const auto found = m.areas.find(area);
    // The first identity noted is kept, so marks added later cannot hide that the file was
    // replaced in between.
    if (found == m.areas.end() || found->second.headers)
        return;
    found->second.headers = platform::file_identity(header_file);
}

bool marks_still_apply(const Marks &m, std::uint16_t area, const std::string &header_file) {
    const auto found = m.areas.find(area);
    if (found == m.areas.end() || !found->second.headers)
        return true;
    const platform::FileIdentity &then = *found->second.headers;
    const std::optional<platform::FileIdentity> now = platform::file_identity(header_file);
    return now && now->inode == then.inode && now->device == then.device && now->size >= then.size;
}

} // namespace reader
