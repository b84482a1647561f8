// Packets built in code for the mail tests.
#pragma once

#include <cstdint>
#include <string>

namespace mailtest {

// By default node 1 writes to node 2 in net 100, which is the address MailSystem sets up as its
// own.
struct RawMessage {
    std::uint16_t orig_node = 1, dest_node = 2, orig_net = 100, dest_net = 100;
    std::uint16_t attr = 0, cost = 0;
    std::string date = "01 Jan 26  12:00:00";
    std::string to = "Bob", from = "Alice", subj = "Hello";
    std::string text = "Hi there\r";
};

// The low byte goes first whatever the host's order: 0x0103 becomes 03 01.
inline void put16(std::string &out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

// Seven words make 14 bytes, then five strings follow, closed by a NUL. Nothing is shortened, so
// tests can exceed the reader's limits.
inline std::string raw_message(const RawMessage &m) {
    std::string out;
    put16(out, 2);
    for (std::uint16_t v : {m.orig_node, m.dest_node, m.orig_net, m.dest_net, m.attr, m.cost})
        put16(out, v);
    for (const std::string *s : {&m.date, &m.to, &m.from, &m.subj, &m.text}) {
        out += *s;
        out.push_back('\0');
    }
    return out;
}

struct RawHeader {
    std::uint16_t orig_zone = 1, orig_net = 100, orig_node = 1, orig_point = 0;
    std::uint16_t dest_zone = 1, dest_net = 100, dest_node = 2, dest_point = 0;
    std::string domain;
};

inline std::string raw_header(const RawHeader &h) {
    std::string out(58, '\0');
    auto set = [&](std::size_t off, std::uint16_t v) {
        out[off] = static_cast<char>(v & 0xff);
        out[off + 1] = static_cast<char>(v >> 8);
    };
    set(0, h.orig_node);
    set(2, h.dest_node);
    set(18, 2);
    set(20, h.orig_net);
    set(22, h.dest_net);
    // The domain fills at most bytes 38 to 45; a longer one would run into the zone at 46.
    for (std::size_t i = 0; i < h.domain.size() && i < 8; ++i)
        out[38 + i] = h.domain[i];
    set(46, h.orig_zone);
    set(48, h.dest_zone);
    set(50, h.orig_point);
    set(52, h.dest_point);
    return out;
}

// The length is given because a constructor taking just the literal would stop at its first zero
// byte.
inline const std::string packet_end("\0\0", 2);

} // namespace mailtest
