// The export run. Header records are rewritten in place under a lock on the record, since
// the BBS and the tosser may be changing other records of the same file meanwhile.
#include "mail/export.h"

#include "msgbase/compression.h"
#include "msgbase/message_base.h"
#include "platform/memory.h"

#include <cctype>
#include <cstdio>

namespace mail {
namespace {

constexpr int record_lock_wait_ms = 10000;
constexpr std::size_t longest_area_tag = 132;

std::string format(const char *fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::uint32_t record_count(OpenArea &area) {
    auto size = platform::file_handle_size(area.header_file);
    return size ? static_cast<std::uint32_t>(*size / msgbase::header_record_size) : 0;
}

std::optional<msgbase::MessageHeader> read_record(OpenArea &area, std::uint32_t index) {
    msgbase::HeaderRecord r{};
    long got = platform::file_pread(area.header_file, r.data(), r.size(),
                                    std::uint64_t{index} * msgbase::header_record_size);
    if (got != static_cast<long>(r.size()))
        return std::nullopt;
    return msgbase::header_decode(r.data());
}

bool write_record(OpenArea &area, std::uint32_t index, const msgbase::MessageHeader &h) {
    std::uint64_t at = std::uint64_t{index} * msgbase::header_record_size;
    if (!platform::file_lock_wait(area.header_file, at, msgbase::header_record_size,
                                  record_lock_wait_ms))
        return false;
    auto r = msgbase::header_encode(h);
    bool ok = platform::file_pwrite(area.header_file, r.data(), r.size(), at) ==
              static_cast<long>(r.size());
    platform::file_unlock(area.header_file, at, msgbase::header_record_size);
    return ok;
}

bool is_exportable(const msgbase::MessageHeader &h) {
    return (h.attr & msgbase::attr_local) && !(h.attr & msgbase::attr_orphan) &&
           !(h.attr2 & msgbase::attr2_deleted) &&
           (h.attr2 & (msgbase::attr2_echo | msgbase::attr2_net));
}

// The text as stored (up to the byte at text_length - 1 or its first NUL), decompressed
// when Packed. None leaves the message for the next run.
std::optional<std::string> read_export_text(OpenArea &area, const msgbase::MessageHeader &h) {
    std::size_t len = h.text_length;
    auto buf = platform::try_allocate(len + 2);
    if (!buf)
        return std::nullopt;
    long got = platform::file_pread(area.text_file, buf.get(), len + 1, h.text_offset);
    if (got <= 0 || len == 0)
        return std::nullopt;
    std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(got), len - 1);
    std::string_view stored(buf.get(), end);
    if (h.attr2 & msgbase::attr2_packed) {
        auto plain = msgbase::decompress_text(
            std::string_view(buf.get(), std::min(len, static_cast<std::size_t>(got))));
        if (!plain)
            return std::nullopt;
        return std::string(plain->data.get(), plain->size);
    }
    std::size_t nul = stored.find('\0');
    std::string text(stored.substr(0, nul));
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string area_tag(const msgbase::AreaEntry &area) {
    std::string tag = area.name.substr(0, longest_area_tag);
    for (char &c : tag)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tag;
}

NetAddress export_destination(const MailSettings &s, const msgbase::AreaEntry &area,
                              const msgbase::MessageHeader &h) {
    NetAddress to{h.dest_zone, h.dest_net, h.dest_node, h.dest_point, {}};
    if (h.attr2 & msgbase::attr2_host_route)
        to.node = 0;
    bool echo = area.attr & (msgbase::area_echo | msgbase::area_alt_echo);
    if (echo && area.address_index != 0 && area.address_index <= s.own_addresses.size()) {
        const NetAddress &own = s.own_addresses[area.address_index - 1u];
        to = {own.zone, own.net, own.node, 0, own.domain};
    }
    return to;
}

// The open packet serves the next message when it was opened for the address the header
// holds as stored.
bool packet_serves(const OutboundPacket &p, const msgbase::MessageHeader &h) {
    if (!p.open)
        return false;
    const NetAddress &a = p.address;
    bool same = a.zone == h.dest_zone && a.net == h.dest_net && a.node == h.dest_node &&
                a.point == h.dest_point;
    return same && (!(h.attr2 & msgbase::attr2_host_route) || a.node == 0);
}

PackedMessage packed_from_header(const msgbase::MessageHeader &h) {
    PackedMessage m;
    m.orig_zone = h.orig_zone;
    m.orig_net = h.orig_net;
    m.orig_node = h.orig_node;
    m.orig_point = h.orig_point;
    m.dest_zone = h.dest_zone;
    m.dest_net = h.dest_net;
    m.dest_node = h.dest_node;
    m.dest_point = h.dest_point;
    m.attr = h.attr;
    m.attr2 = h.attr2;
    m.date = h.date;
    m.to = h.to;
    m.from = h.from;
    m.subj = h.subj;
    return m;
}

void mark_handled(msgbase::MessageHeader &h) {
    h.attr2 |= msgbase::attr2_scanned;
    h.attr |= msgbase::attr_sent;
    if (h.attr & msgbase::attr_kill)
        h.attr2 |= msgbase::attr2_deleted;
}

// Steps 3 to 8 for one exportable message; false leaves it unmarked.
bool export_message(ExportRun &run, std::size_t area_index, OpenArea &area,
                    msgbase::MessageHeader &h, std::uint32_t index, bool &first) {
    const msgbase::AreaEntry &entry = run.settings.areas[area_index];
    h.attr &= static_cast<std::uint16_t>(~msgbase::attr_sent);
    auto text = read_export_text(area, h);
    if (!text)
        return false;
    NetAddress to = export_destination(run.settings, entry, h);
    bool echo = entry.attr & (msgbase::area_echo | msgbase::area_alt_echo);
    if (!packet_serves(run.packet, h)) {
        close_outbound_packet(run.packet);
        if (open_outbound_packet(run.settings, to, h.attr, h.attr2, run.packet) != 0) {
            ++run.problems;
            return false;
        }
    }
    h.dest_zone = to.zone;
    h.dest_net = to.net;
    h.dest_node = to.node;
    h.dest_point = to.point;
    if (first)
        run.settings.io.console("\n");
    first = false;
    std::uint16_t count = 0;
    if (area_index < mail_counter_slots)
        count = ++run.counters[area_index];
    run.settings.io.console(format("\x1b[KExporting msg #%u (#%u) from %s...\r", index + 1,
                                   unsigned{count}, entry.name.c_str()));
    PackedMessage m = packed_from_header(h);
    std::string tag = area_tag(entry);
    if (write_packed_message(run.settings, run.packet, m, *text, echo ? &tag : nullptr) != 0) {
        ++run.problems;
        close_outbound_packet(run.packet);
        return false;
    }
    h.date = m.date.substr(0, msgbase::date_field_size - 1);
    ++run.total;
    return true;
}

bool is_mail_area(const msgbase::AreaEntry &a) {
    return a.attr & (msgbase::area_echo | msgbase::area_alt_echo | msgbase::area_net |
                     msgbase::area_alternate);
}

void write_summary(const ExportRun &run) {
    auto &io = run.settings.io;
    io.console("\n\n");
    if (run.total == 0) {
        io.console("No messages exported.\n");
        return;
    }
    const auto &areas = run.settings.areas;
    for (std::size_t i = 0; i < areas.size() && i < mail_counter_slots; ++i) {
        if (run.counters[i] != 0)
            io.console(format("Exported %u msgs from area #%u %s.\n", unsigned{run.counters[i]},
                              unsigned{areas[i].number}, areas[i].name.c_str()));
    }
    io.console(format("\nTotal msgs exported: %lu\n", static_cast<unsigned long>(run.total)));
}

void scan_area(ExportRun &run, std::size_t i) {
    const msgbase::AreaEntry &a = run.settings.areas[i];
    run.settings.io.console(format("\nScanning area %s...\n", a.name.c_str()));
    const std::string &path = run.settings.message_path;
    auto header = platform::file_open(msgbase::header_file_name(path, a.number),
                                      platform::Access::read_write, platform::Share::deny_none);
    auto text = platform::file_open(msgbase::text_file_name(path, a.number), platform::Access::read,
                                    platform::Share::deny_none);
    if (header.ok() && text.ok()) {
        OpenArea area{header.file, text.file};
        export_area(run, i, area, find_scan_start(area));
    }
    if (header.ok())
        platform::file_close(header.file);
    if (text.ok())
        platform::file_close(text.file);
}

} // namespace

int export_mail(MailSettings &settings) {
    ExportRun run(settings);
    settings.io.console("\x1b[2J");
    if (settings.outbound.empty()) {
        settings.io.console("I don't know where your Outbound directory is!");
        return 1;
    }
    settings.io.console("\nExporting mail...\n");
    for (std::size_t i = 0; i < settings.areas.size(); ++i) {
        if (is_mail_area(settings.areas[i]))
            scan_area(run, i);
    }
    const std::string &out = settings.outbound;
    (void)settings.io.run_batch("ROUTE.BAT", {out.substr(0, out.size() - 1)});
    write_summary(run);
    if (mail_pass_waits(settings.domail))
        settings.io.wait_key();
    return run.problems;
}

std::uint32_t find_scan_start(OpenArea &area) {
    std::uint32_t n = record_count(area);
    if (n == 0)
        return 0;
    std::uint32_t i = n - 1;
    for (; i > 0; --i) {
        auto h = read_record(area, i);
        if (!h || (h->attr2 & msgbase::attr2_scanned))
            break;
    }
    return i;
}

void export_area(ExportRun &run, std::size_t area_index, OpenArea &area, std::uint32_t start) {
    std::uint32_t n = record_count(area);
    bool first = true;
    for (std::uint32_t i = start != 0 ? start - 1 : 0; i < n; ++i) {
        auto h = read_record(area, i);
        if (!h)
            break;
        if (h->attr2 & msgbase::attr2_scanned)
            continue;
        if (is_exportable(*h) && !export_message(run, area_index, area, *h, i, first))
            continue;
        mark_handled(*h);
        if (!write_record(area, i, *h))
            ++run.problems;
    }
    close_outbound_packet(run.packet);
}

} // namespace mail
