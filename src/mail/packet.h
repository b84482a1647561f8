// The type-2 packet layouts the mailer carries: the 58-byte packet header and the fixed
// part of a packed message. All numbers are 16-bit little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mail {

inline constexpr std::size_t packet_header_size = 58;
inline constexpr std::size_t packed_fixed_size = 14;
// Largest block read at once; a longer message is cut at its end.
inline constexpr std::size_t packet_buffer_max = 65534;

struct PacketHeader {
    std::uint16_t orig_node = 0;
    std::uint16_t dest_node = 0;
    std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::uint16_t baud = 0;
    std::uint16_t packet_type = 2;
    std::uint16_t orig_net = 0;
    std::uint16_t dest_net = 0;
    std::uint8_t product_code = 0;
    std::uint8_t revision = 0;
    std::array<char, 8> password{};
    std::uint16_t orig_zone_copy = 0;
    std::uint16_t dest_zone_copy = 0;
    std::array<char, 8> domain{};
    std::uint16_t orig_zone = 0;
    std::uint16_t dest_zone = 0;
    std::uint16_t orig_point = 0;
    std::uint16_t dest_point = 0;
    std::array<char, 4> product_data{};
};

// A mailerless point packet carries this domain text; its cost field is a byte count.
inline constexpr std::string_view mailerless_domain = "MORB";

[[nodiscard]] PacketHeader decode_packet_header(const unsigned char *bytes);
[[nodiscard]] std::array<unsigned char, packet_header_size>
encode_packet_header(const PacketHeader &h);
// The domain field as text: up to its first NUL, at most 8 characters.
[[nodiscard]] std::string packet_domain(const PacketHeader &h);

// A field from another system (domain, area tag, file name) as the console may show it:
// the screen interprets ANSI sequences, so control bytes are left out, and with an ESC
// the byte after it, which would make the rest a sequence.
[[nodiscard]] std::string console_safe(std::string_view field);

inline std::uint16_t get16(const unsigned char *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void put16(unsigned char *p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>(v >> 8);
}

} // namespace mail
