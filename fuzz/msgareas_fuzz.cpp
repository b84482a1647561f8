// Feeds arbitrary bytes to the area table parser and selects every area it gives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "msgbase/area_table.h"

// Parses the input as an area table against two fixed user names and two addresses, then hands
// every entry within limits to select_area, whose result is dropped because only a crash matters
// there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    msgbase::AreaSettings settings;
    settings.user_names = {"Joe Sysop", "The Joker"};
    settings.own_addresses = {{1, 234, 5, 0, ""}, {2, 20, 30, 4, ""}};
    auto table = msgbase::parse_areas(text, settings);
    for (const auto &e : table.entries) {
        // With two names and two addresses configured, either index may be 0, 1 or 2; 3 traps.
        if (e.number > 4095 || e.name.size() > 254 || e.alias_index > 2 || e.address_index > 2)
            __builtin_trap();
        msgbase::AreaEntry entry;
        msgbase::Identity id;
        (void)msgbase::select_area(table, settings, e.number, entry, id);
    }
    return 0;
}
