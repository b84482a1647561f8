// Checking a message base for the damage a crash, a full disk or another program leaves,
// and mending what can be mended without losing a message: a torn last header record is
// cut, a header whose text is gone is marked Deleted; no text is ever removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

enum class Damage {
    torn_record,     // the header file ends inside a record
    too_many,        // more records than message numbers can count
    text_beyond_end, // a header's text lies (partly) beyond the text file
    text_overlap,    // a header's text overlaps another header's text
    text_length,     // the stored text does not end where text_length says
    packed_text,     // a Packed text that does not decode
    lastread_size,   // LASTREAD.BBS is not a whole number of user records
    stale_file,      // a lock or resume file that nothing uses
};

struct Finding {
    Damage damage;
    std::uint16_t area = 0;    // 0 for files of the base
    std::uint32_t message = 0; // 1-based; 0 when not about one message
    std::string file;          // the file it is about
    std::string line;          // what is wrong, one plain line
    bool repairable = false;
};

// Checks one area from the bytes of its header and text files; names are for the lines.
[[nodiscard]] std::vector<Finding> check_area_bytes(std::uint16_t area, std::string_view headers,
                                                    std::string_view texts,
                                                    const std::string &header_name,
                                                    const std::string &text_name);

// Reads and checks one area of the base at path (missing files: nothing to check).
[[nodiscard]] std::vector<Finding> check_area(const std::string &path, std::uint16_t area);
// The areas that have a header file in the base, in number order.
[[nodiscard]] std::vector<std::uint16_t> areas_with_files(const std::string &path);
// LASTREAD.BBS (records of total_areas pointers) and MAILPASS.BSY not held by a pass;
// resume files of the inbound whose packet is gone, when inbound is given.
[[nodiscard]] std::vector<Finding>
check_base_files(const std::string &path, std::uint16_t total_areas, const std::string &inbound);

// Mends the repairable findings, first copying each file it changes to the first free
// name of NAME.BAK, NAME.BK1 ... (said through `said`). The caller holds the pass lock.
// False when a copy or a change failed; the file is then left as it was.
[[nodiscard]] bool repair_findings(const std::vector<Finding> &findings,
                                   void (*said)(const std::string &line));

} // namespace msgbase
