// A FidoNet address: the own addresses of the configuration, an area's address and the
// addresses of messages all use this record.
#pragma once

#include <cstdint>
#include <string>

namespace msgbase {

struct NetAddress {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;
    std::string domain; // at most 36 characters
};

// Zone, net, node and point equal; the domain is not compared.
[[nodiscard]] inline bool same_node_and_point(const NetAddress &a, const NetAddress &b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

} // namespace msgbase
