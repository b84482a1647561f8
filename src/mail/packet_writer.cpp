// Outbound packets stay complete at every moment: new messages and their end zeros are
// written beyond the old end zeros first, and only then do the first two bytes of the
// new messages replace them, so a full disk or a kill never leaves a broken packet.
#include "mail/packet_writer.h"

#include "mail/packet.h"
#include "platform/clock.h"

#include <cstring>
#include <optional>
#include <vector>

namespace mail {
namespace {

// Builds a run's outbound packets and flow files in staging files. open_outbound_packet stages a
// packet, write_packed_message adds any request or attach lines to a staged flow file and encodes
// the message into the packet's pending bytes, and flush_outbound_packet writes those bytes to the
// file. Both kinds of file share the rule that the recorded end offset moves on only after a
// successful write. A failed flush marks the packet failed, and later messages for it are turned
// down until it is opened again.
void append16(std::string &out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

// Makes the 20-byte date field of 19 blank-padded characters and a NUL. Inner NULs become blanks,
// because a reader looking for the first NUL would end the date there and take the rest for the
// next string.
std::string padded_date(std::string_view date) {
    std::string out(20, ' ');
    for (std::size_t i = 0; i < 19 && i < date.size(); ++i)
        out[i] = date[i] == '\0' ? ' ' : date[i];
    out[19] = '\0';
    return out;
}

// Splits at blanks only, so no word is empty and callers may use front() unchecked. Other control
// characters stay inside a word, where unsafe_flow_word finds them. The views point into s, which
// must outlive them.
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

// Appends lines to the run's staged copy of a flow file, staging it on first use.
bool append_flow_lines(Outbound &out, const std::string &name, std::string_view lines) {
    StagedFile *flow = nullptr;
    for (StagedFile &f : out.flows)
        if (f.target == name)
            flow = &f;
    if (!flow) {
        StagedFile fresh;
        fresh.target = name;
        fresh.staging = staging_name(name);
        fresh.packet = false;
        platform::OwnedFile file;
        bool ok = stage_open(fresh, file, {});
        // The file is closed even when staging worked, since the append below opens it anew. A
        // failed stage is not entered in flows, so the next call for this name starts over.
        if (!file.close() || !ok) {
            (void)platform::file_delete(fresh.staging);
            return false;
        }
        out.flows.push_back(std::move(fresh));
        // Taken after the push_back, which may move the elements.
        flow = &out.flows.back();
    }
    auto f = platform::file_open_owned(flow->staging, platform::Access::write,
                                       platform::Share::deny_none);
    // Writes at the recorded end, not at the file's physical end: after a partial write the end
    // has not moved, and the next append goes over the remains.
    bool ok = f.ok() && platform::file_pwrite(f.file.get(), lines.data(), lines.size(),
                                              flow->end) == static_cast<long>(lines.size());
    // close() stands before ok so that the file is closed after a failed write as well, and a
    // failing close counts as a failure.
    ok = f.ok() && f.file.close() && ok;
    if (ok)
        flow->end += lines.size();
    return ok;
}

// Reads a packet in blocks for find_packet_end.
struct BlockReader {
    platform::File &file;
    std::uint64_t size;
    std::string block;
    // Packet offset of the block's first byte; the block covers first up to, but not including,
    // first + block.size().
    std::uint64_t first = 0;

    // The byte at pos, or -1 past the end or on a read error.
    int at(std::uint64_t pos) {
        if (pos >= size)
            return -1;
        if (pos < first || pos >= first + block.size()) {
            block.resize(1 << 20);
            long got = platform::file_pread(file, block.data(), block.size(), pos);
            // A read may come up short or fail. Shrinking the block to what arrived keeps the
            // range test above and the search in after_nul within bytes really read.
            block.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            first = pos;
            if (block.empty())
                return -1;
        }
        return static_cast<unsigned char>(block[static_cast<std::size_t>(pos - first)]);
    }
    // The position after the next NUL from pos, or none.
    std::optional<std::uint64_t> after_nul(std::uint64_t pos) {
        for (;;) {
            if (at(pos) < 0)
                return std::nullopt;
            // The call to at() has loaded the block holding pos, so this offset lies inside it. A
            // string running over the block's end is followed by moving pos to the next block.
            std::size_t from = static_cast<std::size_t>(pos - first);
            const void *nul = std::memchr(block.data() + from, 0, block.size() - from);
            if (nul)
                return first +
                       static_cast<std::uint64_t>(static_cast<const char *>(nul) - block.data()) +
                       1;
            pos = first + block.size();
        }
    }
};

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
    // The packet counts months from 0, so a clock month of 7 is stored as 6.
    h.month = static_cast<std::uint16_t>(t.month - 1);
    h.day = static_cast<std::uint16_t>(t.day);
    h.hour = static_cast<std::uint16_t>(t.hour);
    h.minute = static_cast<std::uint16_t>(t.minute);
    h.second = static_cast<std::uint16_t>(t.second);
    h.orig_net = own.net;
    h.dest_net = to.net;
    h.revision = 2;
    // The zones go into both places, so a reader finds them whichever pair it uses.
    h.orig_zone_copy = h.orig_zone = own.zone;
    h.dest_zone_copy = h.dest_zone = to.zone;
    // The field starts as zeros: a shorter domain stays NUL-padded, a longer one is cut at 8
    // characters.
    std::memcpy(h.domain.data(), to.domain.data(), std::min<std::size_t>(to.domain.size(), 8));
    h.orig_point = own.point;
    h.dest_point = to.point;
    return h;
}

// Why a subject word may not become an attach line, or none.
const char *unsafe_flow_word(std::string_view w) {
    static constexpr std::string_view directives = "^#~!-";
    if (directives.find(w.front()) != std::string_view::npos)
        return "it starts with a mailer directive";
    for (char c : w)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "it holds a control character";
    return nullptr;
}

// The message base folder as an absolute prefix: the mailer resolves a relative line
// against its own directory.
std::string absolute_folder(const std::string &folder) {
    // With the current directory "/bbs", "./msg/" becomes "/bbs/msg/", and an empty folder becomes
    // "/bbs/".
    if (!folder.empty() && folder.front() == '/')
        return folder;
    std::string cwd = platform::current_directory();
    if (cwd.empty() || cwd.back() != '/')
        cwd += '/';
    return folder.starts_with("./") ? cwd + folder.substr(2) : cwd + folder;
}

// The first own address decides the zone that outbound names are built against; without any
// address it is 0.
std::uint16_t primary_zone(const MailSettings &s) {
    return s.own_addresses.empty() ? 0 : s.own_addresses.front().zone;
}

} // namespace

// Leaves cost, text_length, echomail, area_tag and text at their defaults; the text and the area
// tag are passed to encode_packed_message separately.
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

std::string encode_packed_message(PackedMessage &msg, std::string_view text,
                                  const std::string *area_tag) {
    msg.date = padded_date(msg.date);
    // The 4 stands for the NULs after to, from, subj and the text. With lengths 3, 3, 2 and 10 the
    // count is 22; the area tag "GEN" adds 3 + 7 for the line "AREA: GEN" and its CR, giving 32.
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
    // Sent and Local are this system's own; a packer clears them.
    append16(out,
             static_cast<std::uint16_t>(msg.attr & ~(msgbase::attr_sent | msgbase::attr_local)));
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
    // The first NUL ends the text and the other two end the packet; write_packed_message drops
    // those two again, as more messages may follow.
    out.append(3, '\0');
    return out;
}

// Uses the same calls as open_outbound_packet, so equal arguments give the name stored in the
// packet.
std::string outbound_packet_name(const MailSettings &settings, const NetAddress &to,
                                 std::uint16_t attr, std::uint16_t attr2) {
    return with_flavour(outbound_name(settings.outbound, primary_zone(settings), to, "OUT"), attr,
                        attr2);
}

// Walks from message to message. A packet of 60 bytes with no message has its zeros right after
// the header, and the result is 58.
std::uint64_t find_packet_end(platform::File &f, std::uint64_t size) {
    BlockReader r{f, size, {}, 0};
    std::uint64_t pos = packet_header_size;
    for (;;) {
        int lo = r.at(pos), hi = r.at(pos + 1);
        if (lo == 0 && hi == 0)
            return pos;
        // at() gives -1 past the end or on a read error, so that case leaves the loop here too.
        if (lo != 2 || hi != 0)
            break;
        // The five strings after the fixed part are date, to, from, subj and text; the position
        // after the fifth NUL is the next message.
        std::optional<std::uint64_t> next = pos + packed_fixed_size;
        for (int s = 0; s < 5 && next; ++s)
            next = r.after_nul(*next);
        if (!next)
            return pos; // a message cut short: the end goes where it began
        pos = *next;
    }
    // Not a packet this program wrote: append where its end zeros are, as they stand.
    return size >= 2 ? size - 2 : size;
}

int open_outbound_packet(const MailSettings &settings, const NetAddress &to, std::uint16_t attr,
                         std::uint16_t attr2, OutboundPacket &packet) {
    // Another zone's folder is made beside OUTBOUND as the mailer expects; OUTBOUND itself
    // is the mailer's, and a missing one is an error.
    std::string dir = outbound_directory(settings.outbound, primary_zone(settings), to.zone);
    // The last character of dir is cut off for the sync, which runs only for a folder just made.
    if (!platform::dir_exists(dir) && (dir == settings.outbound || !platform::make_directory(dir) ||
                                       !platform::folder_sync(dir.substr(0, dir.size() - 1)))) {
        io_console(settings.io, "\nCan't make outbound directory " + dir + "\n");
        return -1;
    }
    std::string name = with_flavour(
        outbound_name(settings.outbound, primary_zone(settings), to, "OUT"), attr, attr2);
    PacketHeader fresh_header = new_packet_header(settings.current_address, to);
    // At most 8 bytes are copied; a shorter password leaves zeros behind it, and without one the
    // field stays all zeros.
    if (const std::string *password = packet_password(settings, to))
        std::memcpy(fresh_header.password.data(), password->data(),
                    std::min<std::size_t>(password->size(), fresh_header.password.size()));
    auto header = encode_packet_header(fresh_header);
    packet.stage = {};
    packet.stage.target = name;
    packet.stage.staging = staging_name(name);
    // A file too short to hold a header and the end bytes is started afresh.
    if (!stage_open(
            packet.stage, packet.file,
            std::string_view(reinterpret_cast<const char *>(header.data()), header.size()))) {
        io_console(settings.io, "\nCan't open packet " + name + "\n");
        (void)packet.file.close();
        (void)platform::file_delete(packet.stage.staging);
        return -1;
    }
    packet.address = to;
    packet.name = name;
    packet.open = true;
    packet.pending.clear();
    packet.failed = false;
    if (!packet.stage.copied)
        io_console(settings.io, "\nCreated packet " + name + "\n");
    return 0;
}

int flush_outbound_packet(OutboundPacket &packet) {
    // A failure is remembered: each later flush gives -1 without touching the file. A packet that
    // is not open has nothing to write and counts as success.
    if (!packet.open || packet.failed)
        return packet.failed ? -1 : 0;
    if (packet.pending.empty())
        return 0;
    std::string &p = packet.pending;
    p.append(2, '\0');
    platform::File &f = packet.file.get();
    std::uint64_t &end = packet.stage.end;
    // With end at 58 and 100 pending message bytes, p holds 102 bytes. The last 100 go to offsets
    // 60 to 159, so the new end zeros lie at 158 and 159 while the old ones at 58 still close the
    // packet.
    bool ok = platform::file_pwrite(f, p.data() + 2, p.size() - 2, end + 2) ==
              static_cast<long>(p.size() - 2);
    if (packet_after_write)
        packet_after_write();
    // These two bytes make the new messages part of the packet, so they are written only if
    // everything behind them was.
    ok = ok && platform::file_pwrite(f, p.data(), 2, end) == 2;
    if (packet_after_write)
        packet_after_write();
    // Without the two zeros p is as long as the messages, so end moves from 58 to 158 in the
    // example above.
    if (ok)
        end += p.size() - 2;
    p.clear();
    packet.failed = !ok;
    return ok ? 0 : -1;
}

int write_packed_message(const MailSettings &settings, Outbound &out, OutboundPacket &packet,
                         PackedMessage &msg, std::string_view text, const std::string *area_tag,
                         std::string_view label, int &refused) {
    if (packet.failed)
        return -1;
    NetAddress to{msg.dest_zone, msg.dest_net, msg.dest_node, msg.dest_point, {}};
    std::uint16_t zone0 = primary_zone(settings);
    std::string flow;
    bool flow_ok = true;
    // The request bit is tested first, so a message with both bits set gets request lines and no
    // attach lines.
    if (msg.attr & msgbase::attr_freq) {
        flow = outbound_name(settings.outbound, zone0, to, "REQ");
        flow_ok = append_flow_lines(out, flow, request_lines(msg.subj));
    } else if (msg.attr & msgbase::attr_file) {
        flow =
            with_flavour(outbound_name(settings.outbound, zone0, to, "FLO"), msg.attr, msg.attr2);
        AttachLines a = attach_lines(msg.subj, absolute_folder(settings.message_path));
        for (const auto &[word, why] : a.refused)
            io_console(settings.io, "\nAttach \"" + console_safe(word) + "\" of " +
                                        std::string(label) + " refused: " + why + "\n");
        refused += static_cast<int>(a.refused.size());
        // With no word left to attach, no flow file is staged and the message is still queued.
        flow_ok = a.lines.empty() || append_flow_lines(out, flow, a.lines);
    }
    if (!flow_ok) {
        io_console(settings.io, "\nCan't write flow file " + flow + "\n");
        return -1;
    }
    std::string bytes = encode_packed_message(msg, text, area_tag);
    // The text's own NUL stays; the flush adds one pair of end zeros behind all pending messages.
    packet.pending.append(bytes, 0, bytes.size() - 2);
    return 0;
}

std::string request_lines(std::string_view subject) {
    std::string lines;
    for (std::string_view w : words(subject)) {
        lines += w;
        lines += '\n';
    }
    return lines;
}

AttachLines attach_lines(std::string_view subject, const std::string &base) {
    AttachLines out;
    for (std::string_view w : words(subject)) {
        // The reason is a string literal, so storing the bare pointer is enough. A refused word
        // does not stop the others.
        if (const char *why = unsafe_flow_word(w)) {
            out.refused.emplace_back(w, why);
            continue;
        }
        bool relative = w.front() != '/';
        // The two are joined as they stand, so base must end with a separator.
        std::string path = relative ? base + std::string(w) : std::string(w);
        std::string dir = directory_part(path);
        auto found = platform::dir_search(path);
        if (found.empty() && relative)
            out.refused.emplace_back(w, "no such file in the message base folder");
        else if (found.empty())
            out.lines += path + "\r\n";
        // The matches carry names only, so the directory is put back: "*.zip" with base
        // "/bbs/msg/" may give "/bbs/msg/a.zip" and "/bbs/msg/b.zip".
        for (const auto &f : found)
            out.lines += dir + f.name + "\r\n";
    }
    return out;
}

} // namespace mail
