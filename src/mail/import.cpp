// The import run and one packet. Packets are read whole into memory and walked in blocks
// of at most 65,534 bytes, so a damaged packet is never read outside its bytes.
#include "mail/import.h"

#include "mail/bad_mail.h"
#include "mail/import_text.h"
#include "mail/packet.h"
#include "msgbase/compression.h"
#include "msgbase/message_base.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/parallel.h"
#include "platform/text_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

namespace mail {
namespace {

constexpr std::size_t format_room = 512;

using platform::format;

void say(const ImportRun &run, const std::string &text) {
    io_console(run.settings.io, text);
}

void append_number(std::string &out, unsigned v) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

// "\x1b[KPkt area TAG (#n) -=> Msg area a (#c)\r", built without printf since it is said
// for every message; cut like format() cuts.
void say_progress(ImportRun &run, std::string_view tag, unsigned area, unsigned count) {
    std::string &line = run.progress_line;
    line.assign("\x1b[KPkt area ");
    // The tag comes from the packet: its controls are left out as console_safe does.
    tag = tag.substr(0, tag.find('\0'));
    for (std::size_t i = 0; i < tag.size(); ++i) {
        auto c = static_cast<unsigned char>(tag[i]);
        if (c == 0x1b)
            ++i;
        else if (c >= 0x20 && c != 0x7f)
            line.push_back(tag[i]);
    }
    line.append(" (#");
    append_number(line, run.packet_message_number);
    line.append(") -=> Msg area ");
    append_number(line, area);
    line.append(" (#");
    append_number(line, count);
    line.append(")\r");
    if (line.size() > format_room - 1)
        line.resize(format_room - 1);
    say(run, line);
}

const NetAddress *packet_address(const MailSettings &s, const PacketHeader &h) {
    for (const auto &a : s.own_addresses) {
        if ((h.dest_zone == 0 || h.dest_zone == a.zone) && h.dest_net == a.net &&
            h.dest_node == a.node && (h.dest_point == 0 || h.dest_point == a.point))
            return &a;
    }
    return nullptr;
}

const NetAddress *message_address(const MailSettings &s, const PackedMessage &m) {
    for (const auto &a : s.own_addresses) {
        if (a.net == m.dest_net && a.node == m.dest_node)
            return &a;
    }
    return nullptr;
}

// -1 cannot open, -2 no memory. The packet goes into the run's buffer, which is kept from
// packet to packet so that only a larger packet costs a fresh allocation; the
// limit is still charged for each packet as if it had a buffer of its own.
int load_packet(const std::string &path, ImportRun &run, std::string_view &out) {
    out = {};
    auto r = platform::file_open_owned(path, platform::Access::read, platform::Share::deny_none);
    if (!r.ok())
        return -1;
    auto size = platform::file_handle_size(r.file.get());
    if (!size)
        return -1;
    auto want = static_cast<std::size_t>(*size);
    if (want <= packet_header_size)
        return 0; // short: the caller discards it
    if (!platform::allocation_fits(want + 1))
        return -2;
    if (run.packet_capacity < want + 1) {
        run.packet_buffer.reset();
        run.packet_capacity = 0;
        // The read fills it, so it is not zeroed first; a quarter more spares the next,
        // slightly larger packet a fresh buffer.
        std::size_t room = want + 1 + want / 4;
        if (!platform::allocation_fits(room))
            room = want + 1;
        run.packet_buffer.reset(new (std::nothrow) char[room]);
        if (!run.packet_buffer)
            return -2;
        run.packet_capacity = room;
    }
    long got = platform::file_read(r.file.get(), run.packet_buffer.get(), want);
    if (got < 0)
        return -1;
    run.packet_buffer[static_cast<std::size_t>(got)] = '\0';
    out = std::string_view(run.packet_buffer.get(), static_cast<std::size_t>(got));
    return 0;
}

bool checkpoint(ImportRun &run, std::optional<std::size_t> pos);
void wait_for_deletes(ImportRun &run);

// Once per area and packet: a full area keeps the packet.
void say_area_full(ImportRun &run, std::uint16_t area) {
    auto &full = run.resume.full;
    if (std::find(full.begin(), full.end(), area) == full.end()) {
        io_console(run.settings.io, format("\nArea #%u is full (%u msgs); packet kept\n",
                                           unsigned{area}, unsigned{msgbase::most_area_messages}));
        ++run.problems;
        full.push_back(area);
    }
    run.resume.broken = true;
    run.resume.said = true;
}

int find_target(ImportRun &run, const PackedMessage &msg);

// find_target with the last echo tag and its position kept, since tags come in runs. The
// message read ahead keeps its own, or the two would miss at every change of area.
int target_of(ImportRun &run, const PackedMessage &msg, std::string &tag, int &index) {
    if (!msg.echomail)
        return find_target(run, msg);
    if (tag.empty() || tag != msg.area_tag) {
        tag = msg.area_tag;
        index = find_target(run, msg);
    }
    return index;
}

// Fetches the duplicate record's slot of an echo message read ahead: the lookup when it is
// stored then finds it in the cache instead of waiting for memory.
void prefetch_dupe(ImportRun &run, const PackedMessage &msg) {
    if (run.dupes.limit == 0 || !msg.echomail)
        return;
    int index = target_of(run, msg, run.ahead_tag, run.ahead_tag_index);
    if (index >= 0)
        dupe_prefetch(run.dupes, run.settings.areas[static_cast<std::size_t>(index)].number,
                      dupe_msgid(msg.text));
}

void import_messages(ImportRun &run, PacketStream &stream, std::size_t buffer_size) {
    // One message is read ahead of the one being stored.
    PackedMessage read[2];
    bool more = read_packed_message(stream, buffer_size, run.mailerless, read[0]) == 0;
    for (int at = 0; more; at ^= 1) {
        PackedMessage &msg = read[at];
        more = read_packed_message(stream, buffer_size, run.mailerless, read[at ^ 1]) == 0;
        if (more)
            prefetch_dupe(run, read[at ^ 1]);
        if (msg.text.empty()) {
            say(run, "\nNULL message discarded.\r");
            continue;
        }
        if (const NetAddress *own = message_address(run.settings, msg))
            run.settings.current_address = *own;
        const NetAddress &cur = run.settings.current_address;
        bool ours = msg.dest_net == cur.net && msg.dest_node == cur.node;
        // Netmail in transit is kept in the netmail area, where the sysop sees it.
        if (!ours && !msg.echomail)
            say(run, format("\nNetmail for %u:%u/%u.%u kept in the netmail area\n",
                            unsigned{msg.dest_zone}, unsigned{msg.dest_net},
                            unsigned{msg.dest_node}, unsigned{msg.dest_point}));
        if (ours || !msg.echomail)
            (void)store_imported_message(run, msg);
        // Written without a resume offset: one would have to wait for a sync of every area
        // file first. A rerun finds what was stored through the area counts instead, and
        // the files are synced once for the packets tossed together.
        if (run.area && msgbase::batch_full(run.area->batch))
            (void)checkpoint(run, std::nullopt);
    }
}

std::string upper_case(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The first echo area of the table for an echo tag (looked up in a map of the upper-case
// tags made on first use), or the first entry for the netmail area number.
int find_target(ImportRun &run, const PackedMessage &msg) {
    const auto &areas = run.settings.areas;
    if (!msg.echomail) {
        for (std::size_t i = 0; i < areas.size(); ++i) {
            if (areas[i].number == run.settings.netboard)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Only echo areas take echomail: a tag naming a netmail or local area is unknown.
    if (run.tag_index.empty()) {
        for (std::size_t i = 0; i < areas.size(); ++i)
            if (areas[i].attr & (msgbase::area_echo | msgbase::area_alt_echo))
                run.tag_index.emplace(upper_case(areas[i].name), static_cast<int>(i));
    }
    auto hit = run.tag_index.find(upper_case(msg.area_tag));
    return hit == run.tag_index.end() ? -1 : hit->second;
}

// Copies rather than moves, so that m and h both keep their strings' room for the next
// message.
void fill_stored_header(const PackedMessage &m, msgbase::MessageHeader &h) {
    h.from = m.from;
    h.to = m.to;
    h.subj = m.subj;
    h.date = m.date;
    h.timesread = 0;
    h.date_stamp = {};
    h.orig_zone = m.orig_zone;
    h.orig_net = m.orig_net;
    h.orig_node = m.orig_node;
    h.orig_point = m.orig_point;
    h.dest_zone = m.dest_zone;
    h.dest_net = m.dest_net;
    h.dest_node = m.dest_node;
    h.dest_point = m.dest_point;
    h.attr = m.attr;
    h.attr2 = m.attr2;
    h.cost = m.cost;
    h.text_length = m.text_length;
}

constexpr std::size_t longest_packed_text = 65100;

// Readies a long text of a CompOK area for packing: cut to what a Packed text can hold;
// false, said, when there is no memory for the coder's copy (the text is stored plain).
bool ready_for_packing(ImportRun &run, msgbase::MessageHeader &h, std::string &text) {
    if (text.size() > longest_packed_text) {
        text.resize(longest_packed_text - 1);
        h.text_length = static_cast<std::uint16_t>(longest_packed_text);
    }
    // The coder works on a copy with room to spare; without memory for it the text is
    // stored plain.
    if (!platform::allocation_fits(text.size() + 256)) {
        say(run, "\nInsufficient memory for compression\n");
        return false;
    }
    return true;
}

// Compresses the text now; false leaves it plain.
bool compress_for_area(ImportRun &run, msgbase::MessageHeader &h, const std::string &text,
                       std::string &stored) {
    auto packed = msgbase::compress_text_quietly(text);
    if (!packed) {
        say(run, "\nCompression failed\n");
        return false;
    }
    stored.assign(packed->data.get(), packed->size);
    h.text_length = static_cast<std::uint16_t>(packed->size);
    h.attr2 |= msgbase::attr2_packed;
    return true;
}

constexpr std::size_t most_open_areas = 64;

int open_target(ImportRun &run, std::uint16_t number) {
    if (run.area && run.area->batch.area == number)
        return 0;
    run.area = nullptr;
    for (auto &a : run.open_areas) {
        if (a.batch.area == number)
            run.area = &a;
    }
    if (!run.area) {
        if (run.open_areas.size() >= most_open_areas)
            import_close_area(run);
        auto &failed = run.resume.unopened;
        if (std::find(failed.begin(), failed.end(), number) != failed.end())
            return -1; // said once for the packet
        ImportArea fresh;
        if (msgbase::batch_open(fresh.batch, run.settings.message_path, number) != 0) {
            say(run, format("\nCan't open message base file(s) of area #%u; packet kept\n",
                            unsigned{number}));
            ++run.problems;
            run.resume.broken = true;
            run.resume.said = true;
            failed.push_back(number);
            return -1;
        }
        fresh.records = msgbase::batch_record_count(fresh.batch).value_or(0);
        // One sync of each file per group of packets: the headers wait for their texts'.
        fresh.batch.hold_headers = platform::syncing();
        run.open_areas.push_back(std::move(fresh));
        run.area = &run.open_areas.back();
    }
    ImportArea &a = *run.area;
    // The first message for this area since the rerun began: look for what the
    // interrupted run stored, among the records there are now.
    if (auto hit = run.resume.cursors.find(number); hit != run.resume.cursors.end()) {
        a.resuming = true;
        a.resume_from = hit->second;
        a.resume_to = msgbase::batch_record_count(a.batch).value_or(0);
        run.resume.cursors.erase(hit);
    }
    say(run, "\n");
    return 0;
}

// The identity of a packet's bytes for its resume file: its size and a hash of its first
// and last 4 KB (FNV-1a), so a new packet of the same name never takes an old file.
std::string packet_identity(std::string_view packet) {
    constexpr std::size_t part = 4096;
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&](std::string_view bytes) {
        for (char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
    };
    mix(packet.substr(0, part));
    if (packet.size() > part)
        mix(packet.substr(std::max(part, packet.size() - part)));
    char line[64];
    std::snprintf(line, sizeof line, "S %zu %016llx", packet.size(),
                  static_cast<unsigned long long>(h));
    return line;
}

// Reads the resume file of the packet: where to start and the cursors of the areas written
// since the last checkpoint. A file of another packet is removed.
void load_resume(ImportRun &run, std::string_view packet) {
    PacketResume &r = run.resume;
    r.identity = packet_identity(packet);
    r.started = false;
    r.broken = false;
    r.unopened.clear();
    r.full.clear();
    r.said = false;
    r.write_failed = false;
    r.start = packet_header_size;
    r.cursors.clear();
    r.text.clear();
    auto text = platform::read_whole_file(r.name);
    if (!text)
        return;
    std::size_t at = 0;
    bool ours = false;
    for (std::size_t nl; (nl = text->find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string_view line(text->data() + at, nl - at);
        if (line.starts_with("S ")) {
            ours = line == r.identity;
            if (!ours)
                break;
            continue;
        }
        unsigned long long a = 0, b = 0;
        std::string l(line);
        if (ours && std::sscanf(l.c_str(), "P %llu", &a) == 1 && a <= packet.size()) {
            r.start = static_cast<std::size_t>(a);
            r.cursors.clear();
        } else if (ours && std::sscanf(l.c_str(), "A %llu %llu", &a, &b) == 2 && a <= 0xffff) {
            r.cursors.emplace(static_cast<std::uint16_t>(a), static_cast<std::uint32_t>(b));
        }
    }
    if (!ours) {
        (void)platform::file_delete(r.name);
        r.cursors.clear();
        return;
    }
    r.started = true;
    r.text = text->substr(0, at);
}

// The resume file is replaced whole, so a crash leaves the old one or the new one. A
// resume offset makes the lines before it useless: they are left out.
bool append_resume(ImportRun &run, const std::string &lines) {
    PacketResume &r = run.resume;
    std::string text = lines.starts_with("P ") ? r.identity + "\n" + lines : r.text + lines;
    // A packet's first resume file has no earlier one to keep: its syncs wait for the end
    // of the group, before any header it speaks for is written.
    const bool first = !r.started && platform::syncing();
    bool ok = first ? platform::file_replace_unsynced(r.name, text)
                    : platform::file_replace(r.name, text);
    if (ok && first)
        run.resumes_unsynced.push_back(r.name);
    if (ok)
        r.text = std::move(text);
    else
        say(run, "\nCan't write " + console_safe(r.name) + "; packet kept\n");
    return ok;
}

// Counts the messages an area's held headers stored once batch_sync (or its steps) ran,
// and says when that failed.
void count_settled(ImportRun &run, ImportArea &a, bool ok) {
    const std::uint32_t written = a.batch.held_written;
    if (!a.held_slots.empty()) {
        for (std::size_t i = 0; i < written && i < a.held_slots.size(); ++i)
            if (a.held_slots[i] < mail_counter_slots)
                ++run.counters[a.held_slots[i]];
        run.total += written;
        dupe_held_written(run.dupes, a.batch.area, written != 0);
        run.held_failed = run.held_failed || written == 0;
        a.held_slots.clear();
    }
    if (!ok && a.batch.full)
        say_area_full(run, a.batch.area); // other programs filled it meanwhile
    else if (!ok)
        say(run, format("\nCan't sync message base file(s) of area #%u\n", unsigned{a.batch.area}));
}

// Syncs an area's files, writing the headers it holds once their texts are on disk.
bool settle_area(ImportRun &run, ImportArea &a) {
    bool ok = msgbase::batch_sync(a.batch);
    count_settled(run, a, ok);
    return ok;
}

// The new resume files on disk, side by side, and their folder; false when one could not
// be: then no held header may be written.
bool sync_resumes(ImportRun &run) {
    auto &names = run.resumes_unsynced;
    std::vector<char> ok(names.size(), 1);
    platform::parallel_for(names.size(),
                           [&](std::size_t i) { ok[i] = platform::file_data_sync(names[i]); });
    bool all = std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
    all = all && (names.empty() || platform::folder_sync(names.front()));
    if (!all)
        say(run, "\nCan't sync the resume files; their packets are kept\n");
    names.clear();
    return all;
}

// Every open area settled side by side: the syncs of one step run at once, so that the
// file system commits them together instead of one after another.
bool settle_areas(ImportRun &run) {
    auto &areas = run.open_areas;
    std::vector<char> ok(areas.size(), 1);
    if (!sync_resumes(run))
        for (std::size_t i = 0; i < areas.size(); ++i)
            if (areas[i].batch.held_count != 0) {
                msgbase::batch_drop_held(areas[i].batch);
                ok[i] = 0;
            }
    platform::parallel_for(areas.size(), [&](std::size_t i) {
        ok[i] = ok[i] && msgbase::batch_sync_texts(areas[i].batch);
    });
    for (std::size_t i = 0; i < areas.size(); ++i)
        ok[i] = ok[i] && msgbase::batch_write_held(areas[i].batch);
    platform::parallel_for(areas.size(), [&](std::size_t i) {
        ok[i] = ok[i] && msgbase::batch_sync_headers(areas[i].batch);
    });
    // The areas share one folder: one sync puts every new file's entry on disk.
    int folder = -1; // 1 synced, 0 failed
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (!ok[i] || !areas[i].batch.created)
            continue;
        if (folder < 0)
            folder = msgbase::batch_sync_folder(areas[i].batch) ? 1 : 0;
        else if (folder == 1)
            msgbase::batch_folder_synced(areas[i].batch);
        ok[i] = folder == 1;
    }
    bool all = true;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        count_settled(run, areas[i], ok[i]);
        all = all && ok[i];
    }
    return all;
}

// Puts every area file and the duplicate record written since the last call on disk, the
// record after the headers it names.
bool sync_written(ImportRun &run) {
    bool ok = settle_areas(run);
    dupe_save(run.dupes, run.settings);
    if (!dupe_sync(run.dupes)) {
        say(run, "\nCan't sync " + console_safe(run.dupes.file) + "\n");
        ok = false;
    }
    ok = ok && !run.held_failed;
    run.held_failed = false;
    return ok;
}

// Writes every queued message: first the record counts of the areas about to be written
// into the resume file, then the areas, then (when all of this packet so far is stored)
// the offset pos, when given. False when something was not stored.
bool checkpoint(ImportRun &run, std::optional<std::size_t> pos) {
    // The packets deleted last are gone before anything of this one is written; their
    // delete only overlapped the reading of this one.
    wait_for_deletes(run);
    PacketResume &r = run.resume;
    std::string lines;
    if (!r.started)
        lines = r.identity + "\n";
    for (auto &a : run.open_areas) {
        if (a.batch.head_count == 0 || a.journaled)
            continue;
        auto count = msgbase::batch_record_count(a.batch);
        lines += format("A %u %lu\n", unsigned{a.batch.area},
                        static_cast<unsigned long>(count.value_or(0)));
        a.journaled = true;
    }
    // Nothing is written that the resume file does not know of.
    bool journal_ok = true;
    if (!lines.empty() && !r.name.empty()) {
        journal_ok = append_resume(run, lines);
        r.started = r.started || journal_ok;
    }
    bool ok = journal_ok;
    for (auto &a : run.open_areas) {
        if (!journal_ok) {
            a.journaled = false;
            msgbase::batch_drop(a.batch);
            dupe_batch_written(run.dupes, a.batch.area, false);
            a.pending_slots.clear();
            continue;
        }
        int n = msgbase::batch_flush(a.batch);
        for (; a.batch.pack_failures > 0; --a.batch.pack_failures)
            say(run, "\nCompression failed\n");
        const bool flushed = n >= 0 && !a.batch.failed;
        if (flushed && a.batch.hold_headers)
            dupe_batch_held(run.dupes, a.batch.area);
        else
            dupe_batch_written(run.dupes, a.batch.area, flushed);
        if (!flushed) {
            if (a.batch.full)
                say_area_full(run, a.batch.area); // other programs filled it meanwhile
            else
                r.write_failed = true;
            ok = false;
            a.batch.failed = false;
        } else if (a.batch.hold_headers) {
            a.held_slots.insert(a.held_slots.end(), a.pending_slots.begin(), a.pending_slots.end());
        } else {
            for (std::uint16_t slot : a.pending_slots) {
                if (slot < mail_counter_slots)
                    ++run.counters[slot];
            }
            run.total += static_cast<std::uint32_t>(n);
        }
        a.pending_slots.clear();
    }
    dupe_save(run.dupes, run.settings);
    if (!ok)
        r.broken = true;
    if (r.broken || r.name.empty())
        return false;
    // Without an offset the counts stay: they still describe what follows the last one.
    if (!pos)
        return true;
    // What the offset says is stored must be on disk before the offset is.
    if (!sync_written(run)) {
        r.broken = true;
        return false;
    }
    if (!append_resume(run, format("P %zu\n", *pos))) {
        r.broken = true;
        return false;
    }
    for (auto &a : run.open_areas)
        a.journaled = false;
    return true;
}

void write_summary(const ImportRun &run) {
    say(run, "\n");
    if (run.total == 0) {
        say(run, "No messages imported.\n");
        dupe_summary(run.dupes, run.settings);
        return;
    }
    const auto &areas = run.settings.areas;
    for (std::size_t i = 0; i < areas.size() && i < mail_counter_slots; ++i) {
        if (run.counters[i] != 0)
            say(run, format("Imported %u msgs to area #%u %s.\n", unsigned{run.counters[i]},
                            unsigned{areas[i].number}, areas[i].name.c_str()));
    }
    say(run, format("\nTotal msgs imported: %lu\n", static_cast<unsigned long>(run.total)));
    dupe_summary(run.dupes, run.settings);
}

// A resume file whose packet is gone (the sysop or another tosser removed it) would only
// lie there; it is removed.
void drop_stale_resume_files(ImportRun &run) {
    const std::string &in = run.settings.inbound;
    for (const auto &e : platform::dir_search(in + "*.PKT.RSM")) {
        std::string packet = in + e.name.substr(0, e.name.size() - 4);
        if (!platform::file_exists(platform::resolve_name(packet)) &&
            !platform::file_delete(in + e.name)) {
            say(run, "\nCan't delete resume file " + console_safe(in + e.name) + "\n");
            ++run.problems;
        }
    }
}

void import_all_packets(ImportRun &run) {
    // A packet still being deleted would be listed again.
    import_finish_delete(run);
    for (const auto &e : platform::dir_search(run.settings.inbound + "*.PKT")) {
        std::string path = run.settings.inbound + e.name;
        int r = import_packet(run, path);
        if (r < 0) {
            say(run, format(r == -2 ? "\nNot enough memory for packet %s; packet kept\n"
                                    : "\nCan't read packet %s; packet kept\n",
                            console_safe(path).c_str()));
            ++run.problems;
        }
    }
}

void import_bundles(ImportRun &run) {
    static const char *const days[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    const std::string &in = run.settings.inbound;
    std::string dir = in.substr(0, in.size() - 1);
    for (const char *day : days) {
        for (const auto &bundle : platform::dir_search(in + "*." + day + "?")) {
            // The bundle name is its own argument: it never becomes part of a command line.
            import_finish_delete(run); // the bundle may hold a packet of the same name
            // An archiver would take a name starting with "-" for an option.
            std::string name = bundle.name.starts_with('-') ? "./" + bundle.name : bundle.name;
            int code = io_run_batch(run.settings.io, "UNARC.BAT", {name, dir});
            if (code != 0) {
                std::string shown = console_safe(bundle.name);
                say(run, code < 0 ? format("\nCan't run UNARC.BAT for %s\n", shown.c_str())
                                  : format("\nUNARC.BAT failed for %s (exit code %d)\n",
                                           shown.c_str(), code));
                ++run.problems;
            }
            import_all_packets(run);
        }
    }
}

} // namespace

namespace {

constexpr std::size_t most_text_bytes = 65534; // text_length counts one more in 16 bits

// The first table entry of an area number, or -1.
int table_position(const MailSettings &s, std::uint16_t number) {
    for (std::size_t i = 0; i < s.areas.size(); ++i)
        if (s.areas[i].number == number)
            return static_cast<int>(i);
    return -1;
}

// A listed link's packets must carry its password (compared ignoring case); others may
// carry any. False after saying why the packet is refused.
bool password_matches(ImportRun &run, const PacketHeader &h) {
    NetAddress from{h.orig_zone, h.orig_net, h.orig_node, h.orig_point, {}};
    const std::string *want = packet_password(run.settings, from);
    if (!want)
        return true;
    std::string_view got(h.password.data(), h.password.size());
    got = got.substr(0, got.find('\0'));
    if (platform::equal_nocase(got, *want))
        return true;
    say(run, format("Packet from %u:%u/%u.%u has %s password; refused\n", unsigned{from.zone},
                    unsigned{from.net}, unsigned{from.node}, unsigned{from.point},
                    got.empty() ? "no" : "a wrong"));
    return false;
}

// Without the area table every echo message would be unknown, and without the inbound
// folder there is nothing to look at: either is said and fails the pass.
bool can_import(const MailSettings &s) {
    if (!s.areas_problem.empty()) {
        io_console(s.io, "\n" + s.areas_problem + "; nothing imported, every packet kept\n");
        return false;
    }
    if (!platform::dir_exists(s.inbound)) {
        io_console(s.io, "\nInbound directory " + s.inbound + " not found; nothing imported\n");
        return false;
    }
    return true;
}

// A folder (or a device) named like a packet is no packet: it is said and left alone.
void say_odd_packet_names(ImportRun &run) {
    for (const auto &e : platform::dir_search_others(run.settings.inbound + "*.PKT")) {
        say(run, "\n" + console_safe(run.settings.inbound + e.name) +
                     " is not a packet file; left alone\n");
        ++run.problems;
    }
}

// Echomail for a tag no echo area has goes to the BADAREA area with its AREA line in
// front, where a later pass can find its tag; without one the packet stays. False when
// the message is not stored.
bool keep_as_bad_mail(ImportRun &run, PackedMessage &msg) {
    if (run.settings.badarea == 0) {
        ++run.problems;
        say(run, format("\nMsg in unknown area \"%s\"; packet kept\n",
                        console_safe(msg.area_tag).c_str()));
        run.resume.broken = true;
        run.resume.said = true;
        return false;
    }
    say(run, format("\nMsg in unknown area \"%s\" kept in area #%u\n",
                    console_safe(msg.area_tag).c_str(), unsigned{run.settings.badarea}));
    msg.text.insert(0, "AREA:" + msg.area_tag + "\r");
    if (msg.text.size() > most_text_bytes)
        msg.text.resize(most_text_bytes);
    msg.text_length = static_cast<std::uint16_t>(msg.text.size() + 1);
    return true;
}

// An area takes at most most_area_messages; what does not fit stays in its packet.
bool area_has_room(ImportRun &run, ImportArea &a) {
    constexpr std::uint32_t margin = 1024;
    const std::uint32_t most = msgbase::most_area_messages;
    if (a.records + a.queued_since + margin < most)
        return true;
    a.records = msgbase::batch_record_count(a.batch).value_or(most);
    a.queued_since = static_cast<std::uint32_t>(a.batch.head_count + a.batch.held_count);
    if (a.records + a.queued_since < most)
        return true;
    say_area_full(run, a.batch.area);
    return false;
}

} // namespace

int import_mail(MailSettings &settings) {
    io_console(settings.io, "\x1b[2J");
    if (settings.inbound.empty()) {
        io_console(settings.io, "\aI don't know where your Inbound directory is!\n");
        return 1;
    }
    ImportRun run(settings);
    io_console(settings.io, "\nImporting mail...");
    if (!can_import(settings))
        return 1;
    platform::OwnedFile pass_lock;
    if (!lock_mail_pass(settings, pass_lock))
        return 1;
    if (settings.netboard == 0)
        settings.netboard = 1;
    drop_stale_resume_files(run);
    dupe_load(run.dupes, settings);
    run.problems += retoss_bad_mail(settings);
    say_odd_packet_names(run);
    import_all_packets(run);
    import_bundles(run);
    import_finish_delete(run);
    import_close_area(run);
    if (run.dupes.failure_said)
        ++run.problems;
    write_summary(run);
    if (mail_pass_waits(settings.domail))
        io_wait_key(settings.io);
    return run.problems;
}

namespace {

void delete_or_say(ImportRun &run, const std::string &path, const char *what) {
    if (!platform::file_delete(path)) {
        say(run, format("\nCan't delete %s %s\n", what, console_safe(path).c_str()));
        ++run.problems;
    }
}

constexpr std::size_t most_tossed = 64;
constexpr std::size_t most_tossed_bytes = 256u << 20;

void start_deletes(ImportRun &run);

} // namespace

std::string resume_file_name(const std::string &packet) {
    return packet + ".RSM";
}

int import_packet(ImportRun &run, const std::string &path) {
    run.packet_message_number = 0;
    std::string_view packet;
    if (int r = load_packet(path, run, packet); r < 0)
        return r;
    if (packet.size() <= packet_header_size) {
        say(run, "\nShort packet discarded.\n");
        delete_or_say(run, path, "packet");
        return 0;
    }
    std::size_t buffer_size = std::min(packet.size() - (packet_header_size - 1), packet_buffer_max);
    PacketHeader h = decode_packet_header(reinterpret_cast<const unsigned char *>(packet.data()));
    std::string domain = packet_domain(h);
    say(run, format("\nPacket `%s' is from address %u:%u/%u.%u@%s\n", console_safe(path).c_str(),
                    unsigned{h.orig_zone}, unsigned{h.orig_net}, unsigned{h.orig_node},
                    unsigned{h.orig_point}, console_safe(domain).c_str()));
    run.mailerless = domain == mailerless_domain;
    if (run.mailerless)
        say(run, "Mailerless point packet.\n");
    const NetAddress *own = packet_address(run.settings, h);
    if (!own) {
        say(run, format("Packet isn't ours; addressed to %u:%u/%u.%u\n", unsigned{h.dest_zone},
                        unsigned{h.dest_net}, unsigned{h.dest_node}, unsigned{h.dest_point}));
        (void)set_packet_aside(run.settings, path);
        ++run.problems;
        return 0;
    }
    if (!password_matches(run, h)) {
        (void)set_packet_aside(run.settings, path);
        ++run.problems;
        return 0;
    }
    run.settings.current_address = *own;
    run.resume.name = resume_file_name(path);
    load_resume(run, packet);
    run.area = nullptr;
    for (auto &a : run.open_areas) {
        a.journaled = false;
        a.resuming = false;
    }
    if (run.resume.start > packet_header_size)
        say(run, format("Resuming the packet at byte %zu\n", run.resume.start));
    PacketStream stream{packet, run.resume.start, false};
    import_messages(run, stream, buffer_size);
    // Everything of this packet is written; it goes once that is on disk. A packet whose
    // messages could not all be written stays for the next run, which resumes where this
    // one ended.
    bool stored = checkpoint(run, std::nullopt);
    run.resume.name.clear();
    if (!stored) {
        if (run.resume.write_failed || !run.resume.said) {
            say(run, "\nCan't write message base file(s); packet kept\n");
            ++run.problems;
        }
        return 0;
    }
    run.tossed.push_back({path, run.resume.identity, packet.size()});
    run.tossed_bytes += packet.size();
    // Without syncs a group saves nothing: the packet goes at once, its delete overlapping
    // the reading of the next one, instead of all the deletes waiting for the disk at the end.
    if (!platform::syncing() || run.tossed.size() >= most_tossed ||
        run.tossed_bytes >= most_tossed_bytes) {
        wait_for_deletes(run);
        start_deletes(run);
    }
    return 0;
}

namespace {

// Syncs what the tossed packets stored, then deletes them on the second thread. The
// deletes are on disk before the resume files go, so that a packet back after a power
// cut is never tossed again without its resume file.
void start_deletes(ImportRun &run) {
    if (run.tossed.empty())
        return;
    if (!sync_written(run)) {
        for (const auto &t : run.tossed)
            say(run, "\nPacket " + console_safe(t.path) + " kept\n");
        run.problems += static_cast<int>(run.tossed.size());
        run.tossed.clear();
        run.tossed_bytes = 0;
        return;
    }
    run.deleting = std::move(run.tossed);
    run.tossed.clear();
    run.tossed_bytes = 0;
    run.delete_job.start([&run] {
        bool any = false;
        for (auto &t : run.deleting)
            any = (t.deleted = platform::file_delete(t.path)) || any;
        bool listed = !any || platform::folder_sync(run.deleting.front().path);
        for (auto &t : run.deleting)
            t.resume_deleted =
                t.deleted && listed && platform::file_delete(resume_file_name(t.path));
    });
}

void wait_for_deletes(ImportRun &run) {
    run.delete_job.wait();
    for (const auto &t : run.deleting) {
        if (!t.deleted) {
            // Its resume file says it is done, so it is not stored again.
            (void)platform::file_replace(resume_file_name(t.path),
                                         t.identity + "\nP " + std::to_string(t.size) + "\n");
            say(run, format("\nCan't delete packet %s\n", console_safe(t.path).c_str()));
            ++run.problems;
        } else if (!t.resume_deleted) {
            say(run, format("\nCan't delete resume file %s\n",
                            console_safe(resume_file_name(t.path)).c_str()));
            ++run.problems;
        }
    }
    run.deleting.clear();
}

} // namespace

void import_finish_delete(ImportRun &run) {
    wait_for_deletes(run);
    start_deletes(run);
    wait_for_deletes(run);
}

int store_imported_message(ImportRun &run, PackedMessage &msg) {
    const auto &areas = run.settings.areas;
    int index = target_of(run, msg, run.last_tag, run.last_tag_index);
    std::uint16_t number = run.settings.netboard;
    if (msg.echomail) {
        if (index < 0 || areas[static_cast<std::size_t>(index)].number == 0) {
            if (!keep_as_bad_mail(run, msg))
                return 1;
            index = table_position(run.settings, run.settings.badarea);
            number = run.settings.badarea;
        } else {
            number = areas[static_cast<std::size_t>(index)].number;
            clean_soft_returns(msg, number);
        }
    } else {
        clean_soft_returns(msg, number);
    }
    // Bad mail keeps its bytes 141: the pass that tosses it into its area decides.
    if (open_target(run, number) != 0)
        return 2;
    auto slot = static_cast<std::uint16_t>(
        index >= 0 && static_cast<std::size_t>(index) < mail_counter_slots ? index
                                                                           : mail_counter_slots);
    // An echo message already stored is skipped; while resuming, the interrupted run may
    // have stored it itself, which the check below the header tells.
    std::string_view msgid =
        msg.echomail && run.dupes.limit != 0 ? dupe_msgid(msg.text) : std::string_view{};
    bool seen = dupe_seen(run.dupes, number, msgid);
    if (seen && !run.area->resuming) {
        dupe_skipped(run.dupes, index);
        return 0;
    }
    std::uint16_t count = slot < mail_counter_slots ? ++run.shown[slot] : 0;
    ++run.packet_message_number;
    say_progress(run, msg.echomail ? std::string_view(msg.area_tag) : "NETMAIL", number, count);
    msgbase::MessageHeader &h = run.header;
    fill_stored_header(msg, h);
    bool comp_ok =
        index >= 0 && (areas[static_cast<std::size_t>(index)].attr & msgbase::area_comp_ok);
    std::string stored;
    ImportArea &a = *run.area;
    // Texts are packed when their run is written, on every core; a rerun compares each
    // message with what is stored, packed as stored, so it packs at once.
    bool pack =
        comp_ok && msg.text.size() > run.settings.compress && ready_for_packing(run, h, msg.text);
    const bool pack_now = pack && a.resuming;
    const bool packed = pack_now && compress_for_area(run, h, msg.text, stored);
    if (a.resuming) {
        if (msgbase::batch_find_stored(a.batch, a.resume_from, a.resume_to, h)) {
            dupe_stored(run.dupes);
            return 0; // an interrupted run stored it
        }
        if (seen) {
            dupe_skipped(run.dupes, index);
            return 0;
        }
        // The interrupted run stored a prefix of this area's messages, and not this one.
        a.resuming = false;
    }
    if (!area_has_room(run, a))
        return 2;
    ++a.queued_since;
    if (pack && !pack_now)
        msgbase::batch_add_packing(a.batch, h, msg.text);
    else
        msgbase::batch_add(a.batch, h,
                           packed ? std::string_view(stored) : std::string_view(msg.text));
    a.pending_slots.push_back(slot);
    dupe_queued(run.dupes, number);
    return 0;
}

bool set_packet_aside(const MailSettings &settings, const std::string &path) {
    std::size_t name_start = path.find_last_of("/\\:");
    name_start = name_start == std::string::npos ? 0 : name_start + 1;
    std::size_t dot = path.rfind('.');
    std::string stem = dot != std::string::npos && dot >= name_start ? path.substr(0, dot) : path;
    static constexpr std::string_view lasts = "T123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char last : lasts) {
        std::string aside = stem + ".BK" + last;
        if (platform::file_exists(platform::resolve_name(aside)))
            continue;
        if (platform::file_rename(path, aside)) {
            io_console(settings.io, "\nPacket set aside as " + console_safe(aside) + "\n");
            return true;
        }
        io_console(settings.io, "\nCan't set packet aside as " + console_safe(aside) + "\n");
        return false;
    }
    io_console(settings.io,
               "\nCan't set packet aside: " + console_safe(stem) + ".BK? are all taken\n");
    return false;
}

void import_close_area(ImportRun &run) {
    // Mid-packet (too many areas open at once) the queues are written as at a checkpoint,
    // without an offset to resume at.
    bool any = false;
    for (auto &a : run.open_areas)
        any = any || a.batch.head_count != 0;
    if (any && !checkpoint(run, std::nullopt) && run.resume.name.empty())
        ++run.problems;
    const bool resumes = sync_resumes(run);
    for (auto &a : run.open_areas) {
        // Its held headers are written first, as at the end of a group; a failure is said.
        bool dropped = !resumes && a.batch.held_count != 0;
        if (dropped)
            msgbase::batch_drop_held(a.batch);
        bool ok = settle_area(run, a) && !dropped;
        bool closed = msgbase::batch_close(a.batch) == 0;
        if (!closed)
            say(run,
                format("\nCan't close message base file(s) of area #%u\n", unsigned{a.batch.area}));
        if (!closed || !ok) {
            ++run.problems;
            run.resume.broken = true;
        }
    }
    dupe_save(run.dupes, run.settings);
    if (!dupe_sync(run.dupes)) {
        say(run, "\nCan't sync " + console_safe(run.dupes.file) + "\n");
        ++run.problems;
    }
    run.open_areas.clear();
    run.area = nullptr;
}

} // namespace mail
