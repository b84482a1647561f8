// Byte layout of the packet header.
#include "mail/packet.h"

#include <cstring>

namespace mail {

// Converts a packet header between its 58 stored bytes and a PacketHeader, and turns fields from
// other systems into plain text. decode_packet_header first reads the bytes as type 2 and then
// takes some fields anew when they mark type 2.2; encode_packet_header writes the fields at the
// type 2 offsets. The functions share no state. Decoding checks no length, so the caller must
// supply packet_header_size readable bytes.
PacketHeader decode_packet_header(const unsigned char *b) {
    PacketHeader h;
    h.orig_node = get16(b + 0);
    h.dest_node = get16(b + 2);
    h.year = get16(b + 4);
    h.month = get16(b + 6);
    h.day = get16(b + 8);
    h.hour = get16(b + 10);
    h.minute = get16(b + 12);
    h.second = get16(b + 14);
    h.baud = get16(b + 16);
    h.packet_type = get16(b + 18);
    h.orig_net = get16(b + 20);
    h.dest_net = get16(b + 22);
    h.product_code = b[24];
    h.revision = b[25];
    std::memcpy(h.password.data(), b + 26, 8);
    h.orig_zone_copy = get16(b + 34);
    h.dest_zone_copy = get16(b + 36);
    std::memcpy(h.domain.data(), b + 38, 8);
    h.orig_zone = get16(b + 46);
    h.dest_zone = get16(b + 48);
    h.orig_point = get16(b + 50);
    h.dest_point = get16(b + 52);
    std::memcpy(h.product_data.data(), b + 54, 4);
    // Type 2.2 (FSC-0045) has its subversion 2 where type 2 has the baud rate, the points
    // where the date is, the zones at 34 and 36 and a second domain over the 2+ zones.
    if (h.baud == 2 && h.packet_type == 2) {
        h.orig_point = get16(b + 4);
        h.dest_point = get16(b + 6);
        // This layout has no date, and year and month were filled above from the bytes of the
        // points, so all six are cleared.
        h.year = h.month = h.day = h.hour = h.minute = h.second = 0;
        h.orig_zone = h.orig_zone_copy;
        h.dest_zone = h.dest_zone_copy;
    }
    return h;
}

std::array<unsigned char, packet_header_size> encode_packet_header(const PacketHeader &h) {
    std::array<unsigned char, packet_header_size> out{};
    unsigned char *b = out.data();
    put16(b + 0, h.orig_node);
    put16(b + 2, h.dest_node);
    put16(b + 4, h.year);
    put16(b + 6, h.month);
    put16(b + 8, h.day);
    put16(b + 10, h.hour);
    put16(b + 12, h.minute);
    put16(b + 14, h.second);
    put16(b + 16, h.baud);
    put16(b + 18, h.packet_type);
    put16(b + 20, h.orig_net);
    put16(b + 22, h.dest_net);
    b[24] = h.product_code;
    b[25] = h.revision;
    std::memcpy(b + 26, h.password.data(), 8);
    put16(b + 34, h.orig_zone_copy);
    put16(b + 36, h.dest_zone_copy);
    std::memcpy(b + 38, h.domain.data(), 8);
    put16(b + 46, h.orig_zone);
    put16(b + 48, h.dest_zone);
    put16(b + 50, h.orig_point);
    put16(b + 52, h.dest_point);
    std::memcpy(b + 54, h.product_data.data(), 4);
    return out;
}

std::string packet_domain(const PacketHeader &h) {
    std::size_t n = 0;
    // A domain of 8 characters fills the field without a NUL, so the array size has to stop the
    // scan too.
    while (n < h.domain.size() && h.domain[n] != '\0')
        ++n;
    return std::string(h.domain.data(), n);
}

std::string console_safe(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up pass as characters instead of comparing as
        // negative.
        auto c = static_cast<unsigned char>(field[i]);
        // The loop's own step passes the ESC and this one the byte after it: ESC [ 2 J leaves the
        // harmless text 2J.
        if (c == 0x1b)
            ++i;
        else if (c >= 0x20 && c != 0x7f)
            out.push_back(field[i]);
    }
    return out;
}

} // namespace mail
