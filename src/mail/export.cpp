// The export run: each area's headers are scanned through msgbase, and the handled ones
// are marked once the packet bytes they stand for are on disk.
#include "mail/export.h"

#include "platform/memory.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace mail {
namespace {

constexpr std::size_t longest_area_tag = 132;

std::string format(const char *fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

constexpr std::size_t marks_per_flush = 512;
constexpr std::size_t pending_bytes = 256 * 1024;

bool is_exportable(const msgbase::MessageHeader &h) {
    return (h.attr & msgbase::attr_local) && !(h.attr & msgbase::attr_orphan) &&
           !(h.attr2 & msgbase::attr2_deleted) &&
           (h.attr2 & (msgbase::attr2_echo | msgbase::attr2_net));
}

// The messages about to go into the packet, written down before the packet is flushed and
// removed once they are marked: a pass killed in between leaves the marks to the next
// run, which writes them when the packet holds the messages.
std::string journal_name(const MailSettings &s) {
    return s.message_path + "EXPORT.RSM";
}

void append_number(std::string &out, unsigned long v) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

// The journal is overwritten from its start and ends at its "E" line; what follows is
// left from a longer one. "N" says nothing is pending.
bool put_journal(ExportRun &run, std::string_view lines) {
    if (!run.journal.is_open()) {
        auto f = platform::file_open_owned(journal_name(run.settings), platform::Access::read_write,
                                           platform::Share::deny_none, platform::open_create);
        if (!f.ok())
            return false;
        run.journal = std::move(f.file);
    }
    return platform::file_pwrite(run.journal.get(), lines.data(), lines.size(), 0) ==
           static_cast<long>(lines.size());
}

bool write_journal(ExportRun &run, std::uint16_t area_number,
                   const std::vector<PendingMark> &marks) {
    std::string lines = "K ";
    append_number(lines, static_cast<unsigned long>(run.packet.end));
    lines += ' ';
    lines += run.packet.name;
    lines += '\n';
    for (const PendingMark &m : marks) {
        if (!m.exported)
            continue;
        const msgbase::MessageHeader &h = m.change.values;
        lines += 'M';
        const std::uint32_t values[] = {area_number, m.index,     h.dest_zone,
                                        h.dest_net,  h.dest_node, h.dest_point};
        for (std::uint32_t v : values) {
            lines += ' ';
            append_number(lines, v);
        }
        lines += '\n';
    }
    lines += "E\n";
    run.journal_pending = put_journal(run, lines);
    return run.journal_pending;
}

void clear_journal(ExportRun &run) {
    if (run.journal_pending && put_journal(run, "N\n"))
        run.journal_pending = false;
}

// Packet bytes first, then the marks: a message is never marked before it is in the
// packet. Only what reached the packet is counted.
void write_marks(ExportRun &run, std::size_t area_index, OpenArea &area) {
    const msgbase::AreaEntry &entry = run.settings.areas[area_index];
    bool pending = !run.packet.pending.empty();
    bool journaled = pending && write_journal(run, entry.number, area.marks);
    // Unjournaled, a kill after the flush would send the messages again: they wait.
    bool journal_failed = pending && !journaled;
    if (journal_failed)
        run.packet.pending.clear();
    bool packet_ok = !journal_failed && flush_outbound_packet(run.packet) == 0;
    std::vector<const msgbase::HeaderChange *> batch;
    std::uint32_t first = 0, next = 0;
    bool marks_ok = true;
    auto flush = [&] {
        if (!batch.empty() && !msgbase::area_scan_change(area.scan, first, batch))
            marks_ok = false;
        batch.clear();
    };
    unsigned written = 0, lost = 0;
    for (const PendingMark &m : area.marks) {
        if (m.exported && !packet_ok) {
            ++lost;
            continue;
        }
        written += m.exported ? 1 : 0;
        if (!batch.empty() && next != m.index)
            flush();
        if (batch.empty())
            first = m.index;
        batch.push_back(&m.change);
        next = m.index + 1;
    }
    flush();
    area.marks.clear();
    // Once the marks are written, or when the packet did not take the messages, there is
    // nothing left for the next run to mark.
    if (journaled && (marks_ok || !packet_ok))
        clear_journal(run);
    if (lost != 0) {
        std::string what =
            journal_failed ? journal_name(run.settings) : "packet " + run.packet.name;
        run.settings.io.console(format("\nCan't write %s; %u msgs of %s left for the next run\n",
                                       what.c_str(), lost, entry.name.c_str()));
        run.problems += static_cast<int>(lost);
    }
    if (!marks_ok) {
        run.settings.io.console(format("\nCan't mark exported msgs in area #%u %s\n",
                                       unsigned{entry.number}, entry.name.c_str()));
        ++run.problems;
    }
    if (area_index < mail_counter_slots)
        run.counters[area_index] = static_cast<std::uint16_t>(run.counters[area_index] + written);
    run.total += written;
}

void close_packet(ExportRun &run) {
    if (run.packet.open && close_outbound_packet(run.packet) != 0) {
        run.settings.io.console("\nCan't close packet " + run.packet.name + "\n");
        ++run.problems;
    }
}

void finish_packet(ExportRun &run, std::size_t area_index, OpenArea &area) {
    write_marks(run, area_index, area);
    close_packet(run);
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

// Kill deletes only what this run sent: a message that came in with the bit is never
// deleted unread.
void mark_handled(msgbase::MessageHeader &h, bool exported) {
    h.attr2 |= msgbase::attr2_scanned;
    h.attr |= msgbase::attr_sent;
    if (exported && (h.attr & msgbase::attr_kill))
        h.attr2 |= msgbase::attr2_deleted;
}

// What marking writes: Sent, Scanned and, for Kill on a sent message, Deleted; for an
// exported message also its destination as sent and the packet's date. Nothing else of
// the record.
msgbase::HeaderChange marks_change(msgbase::MessageHeader &&marked, bool exported) {
    msgbase::HeaderChange c;
    c.attr_mask = msgbase::attr_sent;
    c.attr2_mask = msgbase::attr2_scanned;
    if (exported && (marked.attr & msgbase::attr_kill))
        c.attr2_mask |= msgbase::attr2_deleted;
    if (exported)
        c.fields = msgbase::field_dest_zone | msgbase::field_dest_net | msgbase::field_dest_node |
                   msgbase::field_dest_point | msgbase::field_date;
    c.values = std::move(marked);
    return c;
}

// The date as the packet carries it and the rewritten header keeps it: 19 characters,
// blank-padded.
std::string packet_date(std::string_view date) {
    std::string out(msgbase::date_field_size - 1, ' ');
    for (std::size_t i = 0; i < out.size() && i < date.size(); ++i)
        out[i] = date[i] == '\0' ? ' ' : date[i];
    return out;
}

// What a message's header becomes once it is in a packet: its destination as sent, the
// packet's date, the marks.
void mark_exported(msgbase::MessageHeader &h, const NetAddress &to) {
    h.dest_zone = to.zone;
    h.dest_net = to.net;
    h.dest_node = to.node;
    h.dest_point = to.point;
    h.date = packet_date(h.date);
    mark_handled(h, true);
}

// The own address echomail of an area leaves from.
NetAddress export_origin(const MailSettings &s, const msgbase::AreaEntry &area) {
    if (area.address_index != 0 && area.address_index <= s.own_addresses.size())
        return s.own_addresses[area.address_index - 1u];
    return s.current_address;
}

// A node's echomail leaves with its own net/node and the link's in SEEN-BY and its own in
// PATH, two-dimensional, a net written once for its run of nodes. A point's boss adds them.
void add_routing_lines(std::string &text, const NetAddress &own, const NetAddress &link) {
    if (own.point != 0)
        return;
    std::pair<std::uint16_t, std::uint16_t> seen[] = {{own.net, own.node}, {link.net, link.node}};
    std::sort(std::begin(seen), std::end(seen));
    std::string lines = "SEEN-BY:";
    std::uint32_t last_net = 0x10000;
    for (std::size_t i = 0; i < std::size(seen); ++i) {
        if (i > 0 && seen[i] == seen[i - 1])
            continue;
        lines += ' ';
        if (seen[i].first != last_net)
            lines += std::to_string(seen[i].first) + "/";
        lines += std::to_string(seen[i].second);
        last_net = seen[i].first;
    }
    lines += "\r\x01PATH: " + std::to_string(own.net) + "/" + std::to_string(own.node) + "\r";
    if (!text.empty() && text.back() != '\r')
        text += '\r';
    text += lines;
}

// Reads one exportable message, opens the packet for its destination and writes it there;
// false leaves it unmarked for the next run.
bool export_message(ExportRun &run, std::size_t area_index, OpenArea &area,
                    msgbase::MessageHeader &h, std::uint32_t index, unsigned &shown) {
    const msgbase::AreaEntry &entry = run.settings.areas[area_index];
    h.attr &= static_cast<std::uint16_t>(~msgbase::attr_sent);
    auto text = msgbase::area_scan_text(area.scan, h);
    if (!text)
        return false;
    NetAddress to = export_destination(run.settings, entry, h);
    bool echo = entry.attr & (msgbase::area_echo | msgbase::area_alt_echo);
    if (echo && run.settings.seen_by)
        add_routing_lines(*text, export_origin(run.settings, entry), to);
    if (!packet_serves(run.packet, h) && run.packet.open &&
        run.packet.name == outbound_packet_name(run.settings, to, h.attr, h.attr2)) {
        // Reopening the same file would append to it all the same.
        run.packet.address = to;
    } else if (!packet_serves(run.packet, h)) {
        finish_packet(run, area_index, area);
        if (open_outbound_packet(run.settings, to, h.attr, h.attr2, run.packet) != 0) {
            ++run.problems;
            return false;
        }
    }
    h.dest_zone = to.zone;
    h.dest_net = to.net;
    h.dest_node = to.node;
    h.dest_point = to.point;
    if (shown == 0)
        run.settings.io.console("\n");
    ++shown;
    run.settings.io.console(
        format("\x1b[KExporting msg #%u (#%u) from %s...\r", index + 1, shown, entry.name.c_str()));
    PackedMessage m = packed_from_header(h);
    std::string tag = area_tag(entry);
    std::string label = format("msg #%u of %s", index + 1, entry.name.c_str());
    int refused = 0;
    int written = write_packed_message(run.settings, run.packet, m, *text, echo ? &tag : nullptr,
                                       label, refused);
    run.problems += refused;
    if (written != 0) {
        ++run.problems;
        finish_packet(run, area_index, area);
        return false;
    }
    h.date = m.date.substr(0, msgbase::date_field_size - 1);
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
    OpenArea area;
    auto opened = msgbase::area_scan_open(area.scan, run.settings.message_path, a.number);
    if (opened == msgbase::AreaScanOpen::missing)
        return;
    if (opened == msgbase::AreaScanOpen::failed) {
        run.settings.io.console(format("Can't open the message files of area #%u %s for "
                                       "writing; its mail stays for the next run\n",
                                       unsigned{a.number}, a.name.c_str()));
        ++run.problems;
        return;
    }
    export_area(run, i, area, find_scan_start(area));
    if (!msgbase::area_scan_close(area.scan)) {
        run.settings.io.console(format("\nCan't close the message files of area #%u %s\n",
                                       unsigned{a.number}, a.name.c_str()));
        ++run.problems;
    }
}

// Marks what a killed pass put into a packet without marking it: only when the packet
// holds more than it did before that flush. False when a journal is there but cannot be
// read: the run must not send what it may name.
bool replay_journal(ExportRun &run) {
    std::string name = journal_name(run.settings);
    auto text = platform::read_whole_file(name);
    if (!text) {
        if (!platform::file_attributes(name))
            return true;
        run.settings.io.console("\nCan't read " + name + "; nothing exported\n");
        return false;
    }
    unsigned long long end_before = 0;
    char packet_name[1024] = {};
    bool committed = false;
    if (std::sscanf(text->c_str(), "K %llu %1023[^\n]", &end_before, packet_name) == 2) {
        std::string path = platform::resolve_name(packet_name);
        auto f =
            platform::file_open_owned(path, platform::Access::read, platform::Share::deny_none);
        auto size = f.ok() ? platform::file_handle_size(f.file.get()) : std::nullopt;
        committed = size && find_packet_end(f.file.get(), *size) > end_before;
    }
    std::size_t at = text->find('\n');
    while (committed && at != std::string::npos) {
        std::size_t next = text->find('\n', at + 1);
        if (next == std::string::npos || text->compare(at + 1, 2, "E\n") == 0)
            break; // the end, or a line the kill cut short
        unsigned area = 0, zone = 0, net = 0, node = 0, point = 0;
        unsigned long index = 0;
        std::string line = text->substr(at + 1, next - at - 1);
        at = next;
        if (std::sscanf(line.c_str(), "M %u %lu %u %u %u %u", &area, &index, &zone, &net, &node,
                        &point) != 6)
            continue;
        msgbase::AreaScan scan;
        if (msgbase::area_scan_open(scan, run.settings.message_path,
                                    static_cast<std::uint16_t>(area)) != msgbase::AreaScanOpen::ok)
            continue;
        auto h = msgbase::area_scan_read(scan, static_cast<std::uint32_t>(index));
        if (h && !(h->attr2 & msgbase::attr2_scanned)) {
            NetAddress to{static_cast<std::uint16_t>(zone),
                          static_cast<std::uint16_t>(net),
                          static_cast<std::uint16_t>(node),
                          static_cast<std::uint16_t>(point),
                          {}};
            msgbase::MessageHeader marked = *h;
            mark_exported(marked, to);
            const auto change = msgbase::header_change_between(*h, marked);
            const msgbase::HeaderChange *one[] = {&change};
            if (!msgbase::area_scan_change(scan, static_cast<std::uint32_t>(index), one))
                ++run.problems;
        }
        if (!msgbase::area_scan_close(scan))
            ++run.problems;
    }
    if (!platform::file_delete(name)) {
        run.settings.io.console("\nCan't delete " + name + "\n");
        ++run.problems;
    }
    return true;
}

// The area table and the outbound folder are there; the folder is the mailer's and is
// never made here.
bool can_export(const MailSettings &s) {
    if (!s.areas_problem.empty()) {
        s.io.console("\n" + s.areas_problem + "; nothing exported\n");
        return false;
    }
    if (!platform::dir_exists(s.outbound)) {
        s.io.console("\nOutbound directory " + s.outbound + " not found; nothing exported\n");
        return false;
    }
    return true;
}

void run_route_bat(ExportRun &run) {
    const std::string &out = run.settings.outbound;
    int code = run.settings.io.run_batch("ROUTE.BAT", {out.substr(0, out.size() - 1)});
    if (code == 0)
        return;
    run.settings.io.console(code < 0 ? std::string("\nCan't run ROUTE.BAT\n")
                                     : format("\nROUTE.BAT failed (exit code %d)\n", code));
    ++run.problems;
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
    if (!can_export(settings))
        return 1;
    platform::OwnedFile pass_lock;
    if (!lock_mail_pass(settings, pass_lock))
        return 1;
    if (!replay_journal(run))
        return 1;
    for (std::size_t i = 0; i < settings.areas.size(); ++i) {
        if (is_mail_area(settings.areas[i]))
            scan_area(run, i);
    }
    close_packet(run);
    if (run.journal.is_open()) {
        (void)run.journal.close(); // what it says is read back, if need be, by the next run
        if (!run.journal_pending)
            (void)platform::file_delete(journal_name(settings));
    }
    run_route_bat(run);
    write_summary(run);
    if (mail_pass_waits(settings.domail))
        settings.io.wait_key();
    return run.problems;
}

std::uint32_t find_scan_start(OpenArea &area) {
    std::uint32_t n = msgbase::area_scan_count(area.scan);
    for (std::uint32_t i = 0; i < n; ++i) {
        auto h = msgbase::area_scan_read(area.scan, i);
        if (!h || !(h->attr2 & msgbase::attr2_scanned))
            return i;
    }
    return n;
}

void export_area(ExportRun &run, std::size_t area_index, OpenArea &area, std::uint32_t start) {
    std::uint32_t n = msgbase::area_scan_count(area.scan);
    unsigned shown = 0;
    for (std::uint32_t i = start; i < n; ++i) {
        auto h = msgbase::area_scan_read(area.scan, i);
        if (!h)
            break;
        if (h->attr2 & msgbase::attr2_scanned)
            continue;
        bool exportable = is_exportable(*h);
        if (exportable && !export_message(run, area_index, area, *h, i, shown))
            continue;
        mark_handled(*h, exportable);
        area.marks.push_back({i, marks_change(std::move(*h), exportable), exportable});
        if (area.marks.size() >= marks_per_flush || run.packet.pending.size() >= pending_bytes)
            write_marks(run, area_index, area);
    }
    write_marks(run, area_index, area);
}

} // namespace mail
