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

constexpr std::uint32_t records_per_block = 256;
constexpr std::size_t text_block = 64 * 1024;
constexpr std::size_t marks_per_flush = 512;

// The record at index, from the block read ahead; a block ends at the index when the scan
// runs backwards.
std::optional<msgbase::MessageHeader> read_record(OpenArea &area, std::uint32_t index,
                                                  bool backwards = false) {
    if (index < area.records_first || index >= area.records_first + area.records_count) {
        std::uint32_t first = index;
        if (backwards)
            first = index + 1 >= records_per_block ? index + 1 - records_per_block : 0;
        area.records.resize(std::size_t{records_per_block} * msgbase::header_record_size);
        long got = platform::file_pread(area.header_file, area.records.data(), area.records.size(),
                                        std::uint64_t{first} * msgbase::header_record_size);
        area.records_first = first;
        area.records_count =
            got > 0 ? static_cast<std::uint32_t>(got) / msgbase::header_record_size : 0;
        if (index >= first + area.records_count)
            return std::nullopt;
    }
    return msgbase::header_decode(area.records.data() + std::size_t{index - area.records_first} *
                                                            msgbase::header_record_size);
}

// Writes runs of consecutive records with one lock and one write each.
bool write_records(OpenArea &area, const std::vector<const PendingMark *> &run) {
    std::string bytes;
    for (const PendingMark *m : run) {
        auto r = msgbase::header_encode(m->header);
        bytes.append(reinterpret_cast<const char *>(r.data()), r.size());
    }
    std::uint64_t at = std::uint64_t{run.front()->index} * msgbase::header_record_size;
    if (!platform::file_lock_wait(area.header_file, at, bytes.size(), record_lock_wait_ms))
        return false;
    bool ok = platform::file_pwrite(area.header_file, bytes.data(), bytes.size(), at) ==
              static_cast<long>(bytes.size());
    platform::file_unlock(area.header_file, at, bytes.size());
    return ok;
}

// The stored bytes of a text: len bytes at offset, from the block read ahead.
std::optional<std::string_view> read_stored(OpenArea &area, std::uint32_t offset, std::size_t len) {
    std::uint64_t end = std::uint64_t{offset} + len;
    if (offset < area.texts_first || end > area.texts_first + area.texts.size()) {
        area.texts.resize(std::max(text_block, len));
        long got =
            platform::file_pread(area.text_file, area.texts.data(), area.texts.size(), offset);
        area.texts.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        area.texts_first = offset;
    }
    std::size_t from = static_cast<std::size_t>(offset - area.texts_first);
    if (from >= area.texts.size())
        return std::nullopt;
    return std::string_view(area.texts).substr(from, len);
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
    if (len == 0)
        return std::nullopt;
    auto stored = read_stored(area, h.text_offset, len);
    if (!stored)
        return std::nullopt;
    if (h.attr2 & msgbase::attr2_packed) {
        auto plain = msgbase::decompress_text(*stored);
        if (!plain)
            return std::nullopt;
        return std::string(plain->data.get(), plain->size);
    }
    std::string_view text = stored->substr(0, std::min(stored->size(), len - 1));
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

// Packet bytes first, then the marks: a message is never marked before it is in the packet.
void write_marks(ExportRun &run, OpenArea &area) {
    bool packet_ok = flush_outbound_packet(run.packet) == 0;
    std::vector<const PendingMark *> batch;
    auto flush = [&] {
        if (!batch.empty() && !write_records(area, batch))
            ++run.problems;
        batch.clear();
    };
    for (const PendingMark &m : area.marks) {
        if (m.exported && !packet_ok) {
            ++run.problems;
            continue;
        }
        if (!batch.empty() && batch.back()->index + 1 != m.index)
            flush();
        batch.push_back(&m);
    }
    flush();
    area.marks.clear();
}

void finish_packet(ExportRun &run, OpenArea &area) {
    write_marks(run, area);
    close_outbound_packet(run.packet);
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
    if (!packet_serves(run.packet, h) && run.packet.open &&
        run.packet.name == outbound_packet_name(run.settings, to, h.attr, h.attr2)) {
        // Reopening the same file would append to it all the same.
        run.packet.address = to;
    } else if (!packet_serves(run.packet, h)) {
        finish_packet(run, area);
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
        finish_packet(run, area);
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
        OpenArea area;
        area.header_file = header.file;
        area.text_file = text.file;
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
        auto h = read_record(area, i, true);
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
        bool exportable = is_exportable(*h);
        if (exportable && !export_message(run, area_index, area, *h, i, first))
            continue;
        mark_handled(*h);
        area.marks.push_back({i, std::move(*h), exportable});
        if (area.marks.size() >= marks_per_flush)
            write_marks(run, area);
    }
    finish_packet(run, area);
}

} // namespace mail
