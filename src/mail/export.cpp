// The export run: each area's headers are scanned through msgbase, and the handled ones
// are marked once the packet bytes they stand for are on disk.
#include "mail/export.h"

#include "platform/memory.h"
#include "platform/text_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace mail {
namespace {

constexpr std::size_t longest_area_tag = 132;

using platform::format;

// Queued messages go into their packets every so often, to bound the memory they take; the
// marks wait longer, for one journal record and one sync of each file for many areas.
constexpr std::size_t messages_per_write = 512;
constexpr std::size_t pending_bytes = 256 * 1024;
constexpr std::size_t marks_per_record = 16384;
constexpr std::size_t most_marking_areas = 32;

bool is_exportable(const msgbase::MessageHeader &h) {
    return (h.attr & msgbase::attr_local) && !(h.attr & msgbase::attr_orphan) &&
           !(h.attr2 & msgbase::attr2_deleted) &&
           (h.attr2 & (msgbase::attr2_echo | msgbase::attr2_net));
}

// EXPORT.RSM, the journal: every staged file with the end that holds only marked or
// about-to-be-marked messages, and the marks under way. It is replaced whole before the
// marks are written; a run killed after that finishes the marks and puts the files in
// place on the next run, one killed before it leaves staging that the next run drops.
std::string journal_name(const MailSettings &s) {
    return s.message_path + "EXPORT.RSM";
}

void append_number(std::string &out, unsigned long v) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

// The end line of an appended record, with a check of the record's bytes (FNV-1a), so that
// a record a crash cut short is never taken for whole. A record the journal is replaced
// with ends in a plain "E".
std::string journal_end_line(std::string_view record) {
    std::uint32_t h = 2166136261u;
    for (char c : record) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    char line[16];
    std::snprintf(line, sizeof line, "E %08x", static_cast<unsigned>(h));
    return line;
}

// Adds a record (without its end line) to the journal and syncs it: the first of a run
// replaces the journal whole, the next ones are appended, so that no record frees the
// blocks of the one before (freeing waits for the disk).
bool journal_add(ExportRun &run, const std::string &lines) {
    const std::string name = journal_name(run.settings);
    if (!run.journal.is_open()) {
        if (!platform::file_replace(name, lines + "E\n"))
            return false;
        auto f = platform::file_open_owned(name, platform::Access::read_write,
                                           platform::Share::deny_none);
        if (f.ok()) {
            run.journal = std::move(f.file);
            run.journal_end = lines.size() + 2;
        }
        return true;
    }
    // A record an earlier failed append left in part is written over.
    std::string record = lines + journal_end_line(lines) + "\n";
    bool ok = platform::file_pwrite(run.journal.get(), record.data(), record.size(),
                                    run.journal_end) == static_cast<long>(record.size()) &&
              platform::file_data_sync(run.journal.get());
    if (ok)
        run.journal_end += record.size();
    return ok;
}

// The journal is about to be replaced or removed: the next record starts it afresh.
void journal_close(ExportRun &run) {
    (void)run.journal.close();
    run.journal_end = 0;
}

// The exported marks of an area as runs, "R area first count zone net node point": the
// consecutive messages that went to one destination take one line, so the journal stays
// a few lines long and replacing it frees almost nothing.
void append_mark_runs(std::string &lines, std::uint16_t area,
                      const std::vector<PendingMark> &marks) {
    std::uint32_t run[7] = {};
    auto put = [&] {
        if (run[2] == 0)
            return;
        lines += 'R';
        for (std::uint32_t v : run) {
            lines += ' ';
            append_number(lines, v);
        }
        lines += '\n';
    };
    for (const PendingMark &m : marks) {
        if (!m.exported)
            continue;
        const msgbase::MessageHeader &h = m.change.values;
        const std::uint32_t to[] = {h.dest_zone, h.dest_net, h.dest_node, h.dest_point};
        if (run[2] != 0 && m.index == run[1] + run[2] && std::equal(to, to + 4, run + 3)) {
            ++run[2];
            continue;
        }
        put();
        run[0] = area;
        run[1] = m.index;
        run[2] = 1;
        std::copy(to, to + 4, run + 3);
    }
    put();
}

template <typename F> void each_stage(Outbound &out, F f) {
    for (OutboundPacket &p : out.packets)
        f(p.stage, &p);
    for (StagedFile &s : out.flows)
        f(s, nullptr);
}

std::string stage_records(ExportRun &run) {
    std::string lines;
    for (const StagedFile &s : run.held)
        lines += stage_record(s);
    each_stage(run.outbound, [&](StagedFile &s, OutboundPacket *) { lines += stage_record(s); });
    return lines;
}

bool node_held(const ExportRun &run, const std::string &target) {
    std::string bsy = busy_name(target);
    return std::any_of(run.held.begin(), run.held.end(),
                       [&](const StagedFile &s) { return busy_name(s.target) == bsy; });
}

// The busy files taken while staged files are put in place, released when it is done.
struct BusyLocks {
    std::vector<std::pair<std::string, BusyTake>> taken;
    ExportRun &run;
    explicit BusyLocks(ExportRun &r) : run(r) {}
    BusyLocks(const BusyLocks &) = delete;
    BusyLocks &operator=(const BusyLocks &) = delete;
    ~BusyLocks() {
        for (const auto &[bsy, how] : taken)
            if (how == BusyTake::taken)
                busy_release(bsy);
    }
    // Whether the node of target may be touched; says once why not.
    bool free(const std::string &target) {
        std::string bsy = busy_name(target);
        for (const auto &[name, how] : taken)
            if (name == bsy)
                return how == BusyTake::taken;
        BusyTake how = busy_take(bsy);
        taken.emplace_back(bsy, how);
        if (how == BusyTake::busy)
            io_console(run.settings.io,
                       "\nThe mailer is busy with " + bsy + "; its mail waits for the next run\n");
        else if (how == BusyTake::failed) {
            io_console(run.settings.io,
                       "\nCan't make " + bsy + "; its mail waits for the next run\n");
            ++run.problems;
        }
        return how == BusyTake::taken;
    }
};

// Syncs what changed in the staged files, then writes the journal. False (and the staged
// files cut back to what the last journal recorded) when either failed.
bool record_staged(ExportRun &run) {
    bool changed = false, ok = true;
    // The data of every changed file first, then each folder holding new ones once.
    std::vector<StagedFile *> unlisted;
    std::vector<std::string> folders; // a staging name in each
    auto folder_of = [](const std::string &name) { return name.substr(0, name.rfind('/') + 1); };
    each_stage(run.outbound, [&](StagedFile &s, OutboundPacket *p) {
        if (s.end == s.recorded)
            return;
        changed = true;
        bool synced =
            p ? platform::file_data_sync(p->file.get()) : platform::file_data_sync(s.staging);
        ok = ok && synced;
        if (s.listed || !synced)
            return;
        unlisted.push_back(&s);
        const std::string folder = folder_of(s.staging);
        if (std::none_of(folders.begin(), folders.end(),
                         [&](const std::string &f) { return folder_of(f) == folder; }))
            folders.push_back(s.staging);
    });
    if (!changed)
        return true;
    bool listed = true;
    for (const std::string &f : folders)
        listed = platform::folder_sync(f) && listed;
    for (StagedFile *s : unlisted)
        s->listed = listed;
    ok = ok && listed;
    std::string lines = stage_records(run);
    for (const auto &area : run.marking)
        append_mark_runs(lines, run.settings.areas[area->area_index].number, area->marks);
    ok = ok && journal_add(run, lines);
    each_stage(run.outbound, [&](StagedFile &s, OutboundPacket *) {
        if (ok)
            s.recorded = s.end;
        else
            s.end = s.recorded;
    });
    run.journal_pending = run.journal_pending || ok;
    return ok;
}

std::size_t pending_size(const ExportRun &run) {
    std::size_t n = 0;
    for (const OutboundPacket &p : run.outbound.packets)
        n += p.pending.size();
    return n;
}

bool packet_failed(const ExportRun &run, int packet) {
    return packet < 0 || run.outbound.packets[static_cast<std::size_t>(packet)].failed;
}

// The queued messages into their packets; a packet whose write failed takes no more.
void write_packets(ExportRun &run) {
    for (OutboundPacket &p : run.outbound.packets)
        if (flush_outbound_packet(p) != 0)
            p.failed = true;
    run.queued = 0;
}

// Writes the marks of one area, once the packets holding its messages are recorded, and
// syncs them. Only what reached the packet is counted.
void mark_area(ExportRun &run, OpenArea &area, bool recorded) {
    const msgbase::AreaEntry &entry = run.settings.areas[area.area_index];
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
        if (m.exported && (!recorded || packet_failed(run, m.packet))) {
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
    bool any = !area.marks.empty();
    area.marks.clear();
    if (any && marks_ok && !msgbase::area_scan_sync(area.scan))
        marks_ok = false;
    if (lost != 0) {
        std::string what = recorded ? "the outbound packets" : journal_name(run.settings);
        io_console(run.settings.io,
                   format("\nCan't write %s; %u msgs of %s left for the next run\n", what.c_str(),
                          lost, entry.name.c_str()));
        run.problems += static_cast<int>(lost);
    }
    if (!marks_ok) {
        // The journal still names them: the next run marks them before it sends anything.
        io_console(run.settings.io, format("\nCan't mark exported msgs in area #%u %s; the rest "
                                           "of the export waits for the next run\n",
                                           unsigned{entry.number}, entry.name.c_str()));
        ++run.problems;
        run.halted = true;
    }
    if (area.area_index < mail_counter_slots)
        run.counters[area.area_index] =
            static_cast<std::uint16_t>(run.counters[area.area_index] + written);
    run.total += written;
}

void close_area(ExportRun &run, OpenArea &area) {
    if (!msgbase::area_scan_close(area.scan)) {
        const msgbase::AreaEntry &a = run.settings.areas[area.area_index];
        io_console(run.settings.io, format("\nCan't close the message files of area #%u %s\n",
                                           unsigned{a.number}, a.name.c_str()));
        ++run.problems;
    }
}

// Areas scanned to their end whose marks are written are done with.
void close_marked_areas(ExportRun &run) {
    auto &areas = run.marking;
    for (auto &a : areas)
        if (!a->scanning)
            close_area(run, *a);
    std::erase_if(areas, [](const auto &a) { return !a->scanning; });
}

// Packet bytes first, synced and recorded, then the marks of every waiting area, each
// area's synced: a message is never marked before it is in a packet on disk.
void write_marks(ExportRun &run) {
    write_packets(run);
    bool recorded = record_staged(run);
    for (auto &area : run.marking)
        mark_area(run, *area, recorded);
    run.marks_waiting = 0;
    close_marked_areas(run);
}

bool remove_journal(const MailSettings &s) {
    std::string name = journal_name(s);
    return (platform::file_delete(name) || !platform::file_exists(name)) &&
           platform::folder_sync(name);
}

// Puts every staged file under its name, once all their messages are marked; then the
// journal has nothing left to say. A file that cannot be put in place, or whose node the
// mailer is busy with, keeps the journal for the next run.
void commit_outbound(ExportRun &run) {
    if (run.halted)
        return;
    journal_close(run);
    bool ok = true;
    // Every mark is on disk: the journal need only name the files.
    auto record = [&] {
        return platform::file_replace(journal_name(run.settings), stage_records(run) + "E\n");
    };
    std::vector<StagedFile> still_held;
    {
        BusyLocks locks(run);
        auto commit = [&](StagedFile &s, OutboundPacket *p) {
            bool closed = !p || p->file.close();
            if (closed && !locks.free(s.target)) {
                still_held.push_back(s);
                return;
            }
            if (!closed || !stage_commit(s, record)) {
                io_console(run.settings.io, "\nCan't put " + s.target + " in place\n");
                ++run.problems;
                ok = false;
            }
        };
        for (StagedFile &s : run.held)
            commit(s, nullptr);
        each_stage(run.outbound, commit);
    }
    run.outbound = {};
    run.current = -1;
    bool held_before = !run.held.empty();
    run.held = std::move(still_held);
    if (ok && !run.held.empty()) {
        if (!record()) {
            io_console(run.settings.io, "\nCan't write " + journal_name(run.settings) + "\n");
            ++run.problems;
            ok = false;
        }
    } else if (ok && (run.journal_pending || held_before) && remove_journal(run.settings))
        run.journal_pending = false;
    if (!ok)
        run.halted = true;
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
std::string routing_lines(const NetAddress &own, const NetAddress &link) {
    if (own.point != 0)
        return {};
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
    return lines;
}

// The lines of the last pair asked for are kept: an area's messages share them.
void add_routing_lines(ExportRun &run, std::string &text, const NetAddress &own,
                       const NetAddress &link) {
    auto &kept = run.routing;
    if (!kept.made || !same_address(kept.own, own) || !same_address(kept.link, link))
        kept = {true, own, link, routing_lines(own, link)};
    if (kept.lines.empty())
        return;
    if (!text.empty() && text.back() != '\r')
        text += '\r';
    text += kept.lines;
}

constexpr std::size_t most_staged_packets = 64;

// The staged packet for a message: the one it follows when that was opened for the
// address the header holds, else the one of its destination's name, staged when new.
int packet_for(ExportRun &run, const NetAddress &to, const msgbase::MessageHeader &h) {
    auto &packets = run.outbound.packets;
    if (run.current >= 0 && packet_serves(packets[static_cast<std::size_t>(run.current)], h))
        return run.current;
    // The name follows from the destination and the flavour bits: messages of one
    // destination come in runs, so the last one's packet is tried first.
    const std::uint16_t flavour_attr = h.attr & msgbase::attr_crash;
    const std::uint16_t flavour_attr2 = h.attr2 & msgbase::attr2_hold;
    LastPacket &last = run.last_packet;
    if (run.current >= 0 && last.index == run.current && same_address(last.to, to) &&
        last.attr == flavour_attr && last.attr2 == flavour_attr2) {
        packets[static_cast<std::size_t>(run.current)].address = to;
        return run.current;
    }
    std::string name = outbound_packet_name(run.settings, to, h.attr, h.attr2);
    // Staging it afresh would overwrite what waits for the mailer: the message waits too.
    if (node_held(run, name))
        return -1;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        if (packets[i].name == name) {
            packets[i].address = to; // as a reopened packet would be
            last = {static_cast<int>(i), to, flavour_attr, flavour_attr2};
            return run.current = static_cast<int>(i);
        }
    }
    if (packets.size() >= most_staged_packets) {
        write_marks(run);
        commit_outbound(run);
        if (run.halted)
            return -1;
    }
    OutboundPacket p;
    if (open_outbound_packet(run.settings, to, h.attr, h.attr2, p) != 0) {
        ++run.problems;
        return -1;
    }
    packets.push_back(std::move(p));
    run.current = static_cast<int>(packets.size() - 1);
    last = {run.current, to, flavour_attr, flavour_attr2};
    return run.current;
}

// Reads one exportable message, finds the packet for its destination and queues it there;
// -1 leaves it unmarked for the next run, else the packet's index.
int export_message(ExportRun &run, OpenArea &area, msgbase::MessageHeader &h, std::uint32_t index,
                   unsigned &shown) {
    const msgbase::AreaEntry &entry = run.settings.areas[area.area_index];
    h.attr &= static_cast<std::uint16_t>(~msgbase::attr_sent);
    auto text = msgbase::area_scan_text(area.scan, h);
    if (!text)
        return -1;
    NetAddress to = export_destination(run.settings, entry, h);
    bool echo = entry.attr & (msgbase::area_echo | msgbase::area_alt_echo);
    if (echo && run.settings.seen_by)
        add_routing_lines(run, *text, export_origin(run.settings, entry), to);
    int at = packet_for(run, to, h);
    if (at < 0)
        return -1;
    OutboundPacket &packet = run.outbound.packets[static_cast<std::size_t>(at)];
    h.dest_zone = to.zone;
    h.dest_net = to.net;
    h.dest_node = to.node;
    h.dest_point = to.point;
    if (shown == 0)
        io_console(run.settings.io, "\n");
    ++shown;
    io_console(run.settings.io, format("\x1b[KExporting msg #%u (#%u) from %s...\r", index + 1,
                                       shown, entry.name.c_str()));
    PackedMessage m = packed_from_header(h);
    // Only an attach names the message, when it refuses a word.
    std::string label = (m.attr & msgbase::attr_file)
                            ? format("msg #%u of %s", index + 1, entry.name.c_str())
                            : std::string();
    int refused = 0;
    int written = write_packed_message(run.settings, run.outbound, packet, m, *text,
                                       echo ? &area.tag : nullptr, label, refused);
    run.problems += refused;
    if (written != 0) {
        ++run.problems;
        return -1;
    }
    ++run.queued;
    h.date = m.date.substr(0, msgbase::date_field_size - 1);
    return at;
}

bool is_mail_area(const msgbase::AreaEntry &a) {
    return a.attr & (msgbase::area_echo | msgbase::area_alt_echo | msgbase::area_net |
                     msgbase::area_alternate);
}

void write_summary(const ExportRun &run) {
    auto &io = run.settings.io;
    io_console(io, "\n\n");
    if (run.total == 0) {
        io_console(io, "No messages exported.\n");
        return;
    }
    const auto &areas = run.settings.areas;
    for (std::size_t i = 0; i < areas.size() && i < mail_counter_slots; ++i) {
        if (run.counters[i] != 0)
            io_console(io, format("Exported %u msgs from area #%u %s.\n", unsigned{run.counters[i]},
                                  unsigned{areas[i].number}, areas[i].name.c_str()));
    }
    io_console(io, format("\nTotal msgs exported: %lu\n", static_cast<unsigned long>(run.total)));
}

void scan_area(ExportRun &run, std::size_t i) {
    const msgbase::AreaEntry &a = run.settings.areas[i];
    io_console(run.settings.io, format("\nScanning area %s...\n", a.name.c_str()));
    auto opened = std::make_unique<OpenArea>();
    opened->area_index = i;
    auto how = msgbase::area_scan_open(opened->scan, run.settings.message_path, a.number);
    if (how == msgbase::AreaScanOpen::missing)
        return;
    if (how == msgbase::AreaScanOpen::failed) {
        io_console(run.settings.io, format("Can't open the message files of area #%u %s for "
                                           "writing; its mail stays for the next run\n",
                                           unsigned{a.number}, a.name.c_str()));
        ++run.problems;
        return;
    }
    // Kept open after its scan while its marks wait for those of the next areas.
    OpenArea &area = *opened;
    area.tag = area_tag(a);
    run.marking.push_back(std::move(opened));
    export_area(run, area, find_scan_start(area));
    area.scanning = false;
    if (area.marks.empty()) {
        close_area(run, area);
        run.marking.pop_back();
    } else if (run.marking.size() >= most_marking_areas) {
        write_marks(run);
    }
}

struct JournalMark {
    unsigned area = 0;
    unsigned long index = 0;
    NetAddress to;
};

// Marks what the journal names (a killed run may have left some unmarked); false when a
// mark could not be written.
bool replay_marks(ExportRun &run, const std::vector<JournalMark> &marks) {
    bool ok = true;
    for (std::size_t i = 0; i < marks.size();) {
        msgbase::AreaScan scan;
        unsigned area = marks[i].area;
        bool opened =
            msgbase::area_scan_open(scan, run.settings.message_path,
                                    static_cast<std::uint16_t>(area)) == msgbase::AreaScanOpen::ok;
        ok = ok && opened;
        for (; i < marks.size() && marks[i].area == area; ++i) {
            auto index = static_cast<std::uint32_t>(marks[i].index);
            auto h = opened ? msgbase::area_scan_read(scan, index) : std::nullopt;
            if (!h || (h->attr2 & msgbase::attr2_scanned))
                continue;
            msgbase::MessageHeader marked = *h;
            mark_exported(marked, marks[i].to);
            const auto change = msgbase::header_change_between(*h, marked);
            const msgbase::HeaderChange *one[] = {&change};
            ok = msgbase::area_scan_change(scan, index, one) && ok;
        }
        if (opened)
            ok = msgbase::area_scan_sync(scan) && msgbase::area_scan_close(scan) && ok;
    }
    return ok;
}

void drop_stale_in(const ExportRun &run, const std::string &folder) {
    for (const auto &e : platform::dir_search(folder + "*.NE?")) {
        // Only names this program stages: eight hex digits, an extension, ".NEW" or ".NE2";
        // never one that still waits for the mailer.
        const std::string &n = e.name;
        bool waits = std::any_of(run.held.begin(), run.held.end(),
                                 [&](const StagedFile &s) { return s.staging == folder + n; });
        if (!waits && n.size() == 16 && n[8] == '.' && n[12] == '.' &&
            (n.ends_with("NEW") || n.ends_with("NE2")))
            (void)platform::file_delete(folder + e.name);
    }
    // An empty packet (a killed older run left one) is no packet: the mailer would send it.
    for (const auto &e : platform::dir_search(folder + "*.?UT"))
        if (e.size == 0)
            (void)platform::file_delete(folder + e.name);
}

// The outbound folder and those of the other zones beside it ("OUTBOUND.zzz/").
void drop_stale_outbound(const ExportRun &run) {
    const MailSettings &s = run.settings;
    drop_stale_in(run, s.outbound);
    std::string base = s.outbound.substr(0, s.outbound.size() - 1);
    for (const auto &e : platform::dir_search_others(base + ".???")) {
        std::string folder = base.substr(0, base.rfind('/') + 1) + e.name + "/";
        if (platform::dir_exists(folder))
            drop_stale_in(run, folder);
    }
}

struct JournalRecord {
    std::vector<StagedFile> staged;
    std::vector<JournalMark> marks;
};

// Reads the record at `at` (its staged files, then its marks, one by one as older runs
// wrote them, "M area index zone net node point", or in runs, "R area first count zone
// net node point", then its end line); false when it is cut short or fails its check.
bool parse_record(const std::string &text, std::size_t &at, JournalRecord &r) {
    const std::size_t start = at;
    while (text.compare(at, 2, "F ") == 0) {
        auto s = stage_parse(text, at);
        if (!s)
            return false;
        r.staged.push_back(std::move(*s));
    }
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = text.substr(at, nl - at);
        if (line == "E" || line.starts_with("E ")) {
            bool whole = line == "E" || line == journal_end_line(text.substr(start, at - start));
            at = nl + 1;
            return whole;
        }
        JournalMark m;
        unsigned zone = 0, net = 0, node = 0, point = 0;
        unsigned long count = 1;
        bool one = std::sscanf(line.c_str(), "M %u %lu %u %u %u %u", &m.area, &m.index, &zone, &net,
                               &node, &point) == 6;
        if (!one && (std::sscanf(line.c_str(), "R %u %lu %lu %u %u %u %u", &m.area, &m.index,
                                 &count, &zone, &net, &node, &point) != 7 ||
                     count == 0 || count > 0xffff || m.index > 0xffff))
            return false;
        m.to = {static_cast<std::uint16_t>(zone),
                static_cast<std::uint16_t>(net),
                static_cast<std::uint16_t>(node),
                static_cast<std::uint16_t>(point),
                {}};
        for (unsigned long i = 0; i < count; ++i, ++m.index)
            r.marks.push_back(m);
    }
    return false;
}

// Finishes what a killed run left: the marks the journal names, then its staged files put
// in place. False when that failed or the journal cannot be read; the run then sends
// nothing, or a staged file would be started afresh over what the journal still needs.
bool replay_journal(ExportRun &run) {
    std::string name = journal_name(run.settings);
    auto text = platform::read_whole_file(name);
    if (!text && platform::file_attributes(name)) {
        io_console(run.settings.io, "\nCan't read " + name + "; nothing exported\n");
        return false;
    }
    if (!text) {
        drop_stale_outbound(run);
        return true;
    }
    // The last whole record counts: each one after the first was appended once the marks
    // of the one before were made.
    std::vector<StagedFile> staged;
    std::vector<JournalMark> marks;
    bool complete = false;
    for (std::size_t at = 0; at < text->size();) {
        JournalRecord r;
        bool whole = parse_record(*text, at, r);
        if (whole || !complete) {
            staged = std::move(r.staged);
            marks = std::move(r.marks);
        }
        if (!whole)
            break;
        complete = true;
    }
    if (!complete) {
        // Written only in part, so nothing was marked after it: what it names is unmarked.
        for (const StagedFile &s : staged)
            (void)platform::file_delete(s.staging);
        if (!remove_journal(run.settings)) {
            io_console(run.settings.io, "\nCan't delete " + name + "\n");
            ++run.problems;
            return false;
        }
        drop_stale_outbound(run);
        return true;
    }
    if (!replay_marks(run, marks)) {
        io_console(run.settings.io, "\nCan't mark the msgs an interrupted export sent; nothing is "
                                    "exported until they are\n");
        ++run.problems;
        return false;
    }
    auto record = [&] {
        std::string lines;
        for (const StagedFile &s : staged)
            lines += stage_record(s);
        return platform::file_replace(name, lines + "E\n");
    };
    {
        BusyLocks locks(run);
        for (StagedFile &s : staged) {
            if (!locks.free(s.target)) {
                run.held.push_back(s);
                continue;
            }
            if (!stage_commit(s, record)) {
                io_console(run.settings.io, "\nCan't put " + s.target + " in place\n");
                ++run.problems;
                return false;
            }
        }
    }
    if (!run.held.empty()) {
        // Every mark is made: the journal now names only what waits for the mailer.
        run.journal_pending = true;
        if (!platform::file_replace(name, stage_records(run) + "E\n")) {
            io_console(run.settings.io, "\nCan't write " + name + "\n");
            ++run.problems;
            return false;
        }
    } else if (!remove_journal(run.settings)) {
        io_console(run.settings.io, "\nCan't delete " + name + "\n");
        ++run.problems;
        return false;
    }
    drop_stale_outbound(run);
    return true;
}

// The area table and the outbound folder are there; the folder is the mailer's and is
// never made here.
bool can_export(const MailSettings &s) {
    if (!s.areas_problem.empty()) {
        io_console(s.io, "\n" + s.areas_problem + "; nothing exported\n");
        return false;
    }
    if (!platform::dir_exists(s.outbound)) {
        io_console(s.io, "\nOutbound directory " + s.outbound + " not found; nothing exported\n");
        return false;
    }
    return true;
}

void run_route_bat(ExportRun &run) {
    const std::string &out = run.settings.outbound;
    int code = io_run_batch(run.settings.io, "ROUTE.BAT", {out.substr(0, out.size() - 1)});
    if (code == 0)
        return;
    io_console(run.settings.io, code < 0 ? std::string("\nCan't run ROUTE.BAT\n")
                                         : format("\nROUTE.BAT failed (exit code %d)\n", code));
    ++run.problems;
}

} // namespace

int export_mail(MailSettings &settings) {
    ExportRun run(settings);
    io_console(settings.io, "\x1b[2J");
    if (settings.outbound.empty()) {
        io_console(settings.io, "I don't know where your Outbound directory is!");
        return 1;
    }
    io_console(settings.io, "\nExporting mail...\n");
    if (!can_export(settings))
        return 1;
    platform::OwnedFile pass_lock;
    if (!lock_mail_pass(settings, pass_lock))
        return 1;
    if (!replay_journal(run))
        return 1;
    for (std::size_t i = 0; i < settings.areas.size() && !run.halted; ++i) {
        if (is_mail_area(settings.areas[i]))
            scan_area(run, i);
    }
    write_marks(run);
    commit_outbound(run);
    run_route_bat(run);
    write_summary(run);
    if (mail_pass_waits(settings.domail))
        io_wait_key(settings.io);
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

void export_area(ExportRun &run, OpenArea &area, std::uint32_t start) {
    std::uint32_t n = msgbase::area_scan_count(area.scan);
    unsigned shown = 0;
    for (std::uint32_t i = start; i < n && !run.halted; ++i) {
        auto h = msgbase::area_scan_read(area.scan, i);
        if (!h)
            break;
        if (h->attr2 & msgbase::attr2_scanned)
            continue;
        bool exportable = is_exportable(*h);
        int packet = exportable ? export_message(run, area, *h, i, shown) : -1;
        if (exportable && packet < 0)
            continue;
        mark_handled(*h, exportable);
        area.marks.push_back({i, marks_change(std::move(*h), exportable), exportable, packet});
        ++run.marks_waiting;
        if (run.marks_waiting >= marks_per_record)
            write_marks(run);
        else if (run.queued >= messages_per_write || pending_size(run) >= pending_bytes)
            write_packets(run);
    }
}

} // namespace mail
