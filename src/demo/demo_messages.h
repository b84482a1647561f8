// The areas of the demo base and the messages stored in them.
#pragma once

#include <cstdint>
#include <string>

namespace app::demo {

struct DemoArea {
    std::uint16_t number;
    const char *name;
    std::uint16_t attr;
};

extern const DemoArea demo_areas[];
extern const int demo_area_count;

inline constexpr const char *demo_user = "Demo Sysop";
inline constexpr const char *demo_alias = "Dee Mo";

// Stores every demo message through the message base's append protocol; 0 or negative.
[[nodiscard]] int write_demo_messages(const std::string &path);

} // namespace app::demo
