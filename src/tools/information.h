// The information screens: the program's state at a glance, the Alt-F-key commands, and
// an analysis of every message area found in the message directory.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/net_address.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// What the screens show; app/ fills it from the program state.
struct InformationSources {
    std::uint16_t lines = 0; // LINES
    std::string current_path;
    std::uint32_t nodelist_nodes = 0; // 0: no nodelist index loaded
    std::string nodelist_dir;         // NODELIST
    msgbase::AreaEntry area;          // the current area
    std::vector<std::string> user_names;
    std::vector<msgbase::NetAddress> own_addresses;
    std::vector<std::string> function_keys; // Alt-F1 .. Alt-F10, empty when unset
    const msgbase::AreaTable *areas = nullptr;
};

// Page 1, and pages 2 and 3 on F2 / F3 from it; returns when page 1 is left.
void show_information(const InformationSources &sources);

// Page 1's text after the three fixed lines, with the memory figure given.
[[nodiscard]] std::string information_state_text(const InformationSources &sources,
                                                 std::uint64_t memory_free);
// "[X--X...]": bit 0 first, then the attribute words in their three lines.
[[nodiscard]] std::string area_attribute_picture(std::uint16_t attr);
[[nodiscard]] std::string area_attribute_words(std::uint16_t attr);

// One area of the analysis, as listed: the lines of its files and its total size.
struct AreaAnalysis {
    std::string text;
    std::uint64_t total = 0;
};
[[nodiscard]] AreaAnalysis analyse_area(const std::string &path, const std::string &header_name,
                                        std::uint64_t header_size, const msgbase::AreaTable *areas);

} // namespace tools
