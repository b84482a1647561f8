// Outbound packets stay complete whenever they are closed: every message is written
// together with the end-of-packet zeros, and the next one starts over them.
#include "mail/packet_writer.h"

#include "mail/packet.h"
#include "platform/clock.h"

#include <cstring>
#include <vector>

namespace mail {
namespace {

void append16(std::string &out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

std::string padded_date(std::string_view date) {
    std::string out(20, ' ');
    for (std::size_t i = 0; i < 19 && i < date.size(); ++i)
        out[i] = date[i] == '\0' ? ' ' : date[i];
    out[19] = '\0';
    return out;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t start = s.find_first_not_of(' ', i);
        if (start == std::string_view::npos)
            break;
        std::size_t end = s.find(' ', start);
        out.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        i = end == std::string_view::npos ? s.size() : end;
    }
    return out;
}

bool append_to_file(const std::string &path, std::string_view data) {
    auto r = platform::file_open(path, platform::Access::write, platform::Share::deny_none,
                                 platform::open_create | platform::open_append);
    if (!r.ok())
        return false;
    bool ok =
        platform::file_write(r.file, data.data(), data.size()) == static_cast<long>(data.size());
    platform::file_close(r.file);
    return ok;
}

std::string directory_part(std::string_view word) {
    std::size_t at = word.rfind('\\');
    if (at == std::string_view::npos)
        at = word.rfind('/');
    if (at == std::string_view::npos)
        at = word.rfind(':');
    return at == std::string_view::npos ? std::string() : std::string(word.substr(0, at + 1));
}

PacketHeader new_packet_header(const NetAddress &own, const NetAddress &to) {
    platform::LocalTime t = platform::clock().local_time();
    PacketHeader h;
    h.orig_node = own.node;
    h.dest_node = to.node;
    h.year = static_cast<std::uint16_t>(t.year);
    h.month = static_cast<std::uint16_t>(t.month - 1);
    h.day = static_cast<std::uint16_t>(t.day);
    h.hour = static_cast<std::uint16_t>(t.hour);
    h.minute = static_cast<std::uint16_t>(t.minute);
    h.second = static_cast<std::uint16_t>(t.second);
    h.orig_net = own.net;
    h.dest_net = to.net;
    h.revision = 2;
    h.orig_zone_copy = h.orig_zone = own.zone;
    h.dest_zone_copy = h.dest_zone = to.zone;
    std::memcpy(h.domain.data(), to.domain.data(), std::min<std::size_t>(to.domain.size(), 8));
    h.orig_point = own.point;
    h.dest_point = to.point;
    return h;
}

std::uint16_t primary_zone(const MailSettings &s) {
    return s.own_addresses.empty() ? 0 : s.own_addresses.front().zone;
}

} // namespace

std::string encode_packed_message(PackedMessage &msg, std::string_view text,
                                  const std::string *area_tag) {
    msg.date = padded_date(msg.date);
    std::size_t count = msg.to.size() + msg.from.size() + msg.subj.size() + text.size() + 4;
    if (area_tag)
        count += area_tag->size() + 7;
    std::string out;
    out.reserve(packed_fixed_size + 20 + count + 4);
    append16(out, 2);
    append16(out, msg.orig_node);
    append16(out, msg.dest_node);
    append16(out, msg.orig_net);
    append16(out, msg.dest_net);
    append16(out, static_cast<std::uint16_t>(msg.attr & ~msgbase::attr_sent));
    append16(out, static_cast<std::uint16_t>(count));
    out += msg.date;
    for (const std::string *s : {&msg.to, &msg.from, &msg.subj}) {
        out += *s;
        out.push_back('\0');
    }
    if (area_tag) {
        out += "AREA: ";
        out += *area_tag;
        out.push_back('\r');
    }
    out += text;
    out.append(3, '\0');
    return out;
}

std::string outbound_packet_name(const MailSettings &settings, const NetAddress &to,
                                 std::uint16_t attr, std::uint16_t attr2) {
    return with_flavour(outbound_name(settings.outbound, primary_zone(settings), to, "OUT"), attr,
                        attr2);
}

int open_outbound_packet(const MailSettings &settings, const NetAddress &to, std::uint16_t attr,
                         std::uint16_t attr2, OutboundPacket &packet) {
    std::string dir = outbound_directory(settings.outbound, primary_zone(settings), to.zone);
    if (!platform::dir_exists(dir) && !platform::make_directory(dir))
        return -1;
    std::string name = with_flavour(
        outbound_name(settings.outbound, primary_zone(settings), to, "OUT"), attr, attr2);
    std::string path = platform::resolve_name(name);
    auto size = platform::file_size(path);
    // A file too short to hold a header and the end bytes is started afresh.
    bool fresh = !size || *size < packet_header_size + 2;
    auto r = platform::file_open(fresh ? name : path, platform::Access::read_write,
                                 platform::Share::deny_none,
                                 fresh ? platform::open_create | platform::open_truncate
                                       : unsigned{platform::open_existing});
    if (!r.ok())
        return -1;
    packet.file = r.file;
    packet.address = to;
    packet.name = name;
    packet.open = true;
    packet.pending.clear();
    packet.failed = false;
    if (!fresh) {
        if (platform::file_seek(packet.file, static_cast<std::int64_t>(*size) - 2) < 0) {
            close_outbound_packet(packet);
            return -1;
        }
        return 0;
    }
    auto header = encode_packet_header(new_packet_header(settings.current_address, to));
    if (platform::file_write(packet.file, header.data(), header.size()) !=
        static_cast<long>(header.size())) {
        close_outbound_packet(packet);
        return -1;
    }
    settings.io.console("\nCreated packet " + name + "\n");
    return 0;
}

int flush_outbound_packet(OutboundPacket &packet) {
    if (!packet.open || packet.failed)
        return packet.failed ? -1 : 0;
    if (packet.pending.empty())
        return 0;
    packet.pending.append(2, '\0');
    bool ok = platform::file_write(packet.file, packet.pending.data(), packet.pending.size()) ==
                  static_cast<long>(packet.pending.size()) &&
              platform::file_seek(packet.file, -2, platform::Whence::current) >= 0;
    packet.pending.clear();
    packet.failed = !ok;
    return ok ? 0 : -1;
}

void close_outbound_packet(OutboundPacket &packet) {
    if (packet.open) {
        (void)flush_outbound_packet(packet);
        platform::file_close(packet.file);
    }
    packet.open = false;
}

int write_packed_message(const MailSettings &settings, OutboundPacket &packet, PackedMessage &msg,
                         std::string_view text, const std::string *area_tag) {
    constexpr std::size_t flush_bytes = 256 * 1024;
    std::string bytes = encode_packed_message(msg, text, area_tag);
    packet.pending.append(bytes, 0, bytes.size() - 2);
    if (packet.pending.size() >= flush_bytes && flush_outbound_packet(packet) != 0)
        return -1;
    if (packet.failed)
        return -1;
    NetAddress to{msg.dest_zone, msg.dest_net, msg.dest_node, msg.dest_point, {}};
    std::uint16_t zone0 = primary_zone(settings);
    if (msg.attr & msgbase::attr_freq)
        write_request_lines(outbound_name(settings.outbound, zone0, to, "REQ"), msg.subj);
    else if (msg.attr & msgbase::attr_file)
        write_attach_lines(
            with_flavour(outbound_name(settings.outbound, zone0, to, "FLO"), msg.attr, msg.attr2),
            msg.subj);
    return 0;
}

void write_request_lines(const std::string &path, std::string_view subject) {
    std::string lines;
    for (std::string_view w : words(subject)) {
        lines += w;
        lines += '\n';
    }
    (void)append_to_file(platform::resolve_name(path), lines);
}

void write_attach_lines(const std::string &path, std::string_view subject) {
    std::string lines;
    for (std::string_view w : words(subject)) {
        std::string dir = directory_part(w);
        auto found = platform::dir_search(std::string(w));
        if (found.empty())
            lines += std::string(w) + "\r\n";
        for (const auto &f : found)
            lines += dir + f.name + "\r\n";
    }
    (void)append_to_file(platform::resolve_name(path), lines);
}

} // namespace mail
