// The own network addresses of the configuration.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct NetAddress {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;
    std::string domain; // at most 36 characters
};

} // namespace app
