// Re-tossing bad mail in three steps that a rerun can finish: the packet is written and
// synced as BADTOSS.TMP with the record numbers it holds in BADTOSS.IDX, renamed to
// BADTOSS.RDY, the records are marked, and the packet is renamed to a free *.PKT name. A
// TMP or IDX without RDY is of no use and goes; an RDY gets its marks and its name.
#include "mail/bad_mail.h"

#include "mail/packet.h"
#include "mail/packet_writer.h"
#include "msgbase/area_scan.h"
#include "msgbase/header_change.h"
#include "platform/ascii.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace mail {
namespace {

void stepped() {
    if (bad_mail_after_step)
        bad_mail_after_step();
}

struct Names {
    std::string tmp, ready, index;
};

Names names_in(const std::string &inbound) {
    return {inbound + "BADTOSS.TMP", inbound + "BADTOSS.RDY", inbound + "BADTOSS.IDX"};
}

bool is_echo(const msgbase::AreaEntry &a) {
    return a.attr & (msgbase::area_echo | msgbase::area_alt_echo);
}

// The tag of a stored bad-mail text, when an echo area other than BADAREA has it now.
std::string_view retossable_tag(const MailSettings &s, std::string_view text) {
    if (text.size() < 5 || !platform::equal_nocase(text.substr(0, 5), "AREA:"))
        return {};
    std::string_view tag = platform::trim_blanks(text.substr(5, text.find('\r') - 5));
    for (const auto &a : s.areas)
        if (is_echo(a) && a.number != 0 && a.number != s.badarea &&
            platform::equal_nocase(a.name, tag))
            return tag;
    return {};
}

std::string packet_start(const MailSettings &s) {
    PacketHeader p;
    const NetAddress &own = s.own_addresses.front();
    p.orig_zone = p.orig_zone_copy = p.dest_zone = p.dest_zone_copy = own.zone;
    p.orig_net = p.dest_net = own.net;
    p.orig_node = p.dest_node = own.node;
    p.orig_point = p.dest_point = own.point;
    auto bytes = encode_packet_header(p);
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

bool write_synced(const std::string &name, std::string_view data) {
    auto f = platform::file_open_owned(name, platform::Access::write, platform::Share::deny_write,
                                       platform::open_create | platform::open_truncate);
    if (!f.ok())
        return false;
    bool ok = platform::file_write(f.file.get(), data.data(), data.size()) ==
              static_cast<long>(data.size());
    ok = ok && platform::file_sync(f.file.get());
    return f.file.close() && ok;
}

// Marks the listed records Deleted; the change reads each record again under its lock.
bool mark_deleted(const MailSettings &s, std::string_view index_text) {
    msgbase::AreaScan scan;
    if (msgbase::area_scan_open(scan, s.message_path, s.badarea) != msgbase::AreaScanOpen::ok)
        return false;
    const msgbase::HeaderChange deleted =
        msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0);
    const msgbase::HeaderChange *changes[] = {&deleted};
    bool ok = true;
    for (std::size_t at = 0; at < index_text.size();) {
        std::size_t nl = index_text.find('\n', at);
        std::string_view line = index_text.substr(at, nl - at);
        at = nl == std::string_view::npos ? index_text.size() : nl + 1;
        std::uint32_t i = 0;
        if (std::from_chars(line.data(), line.data() + line.size(), i).ec == std::errc{}) {
            ok = msgbase::area_scan_change(scan, i, changes) && ok;
            stepped();
        }
    }
    return msgbase::area_scan_close(scan) && ok;
}

// Gives a ready packet its marks and a free packet name.
bool finish_ready(const MailSettings &s, const Names &n) {
    auto index_text = platform::read_whole_file(n.index);
    if (!index_text || !mark_deleted(s, *index_text))
        return false;
    for (int k = 0; k < 100000; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "BAD%05d.PKT", k);
        std::string target = s.inbound + name;
        if (platform::file_exists(platform::resolve_name(target)))
            continue;
        if (!platform::file_rename(n.ready, target))
            return false;
        stepped();
        (void)platform::file_delete(n.index);
        return true;
    }
    return false;
}

// The packet of the retossable messages and their record numbers; empty when none.
void collect(const MailSettings &s, std::string &packet, std::string &index_text) {
    msgbase::AreaScan scan;
    if (msgbase::area_scan_open(scan, s.message_path, s.badarea) != msgbase::AreaScanOpen::ok)
        return;
    std::uint32_t count = msgbase::area_scan_count(scan);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto h = msgbase::area_scan_read(scan, i);
        if (!h)
            break;
        if (h->attr2 & msgbase::attr2_deleted)
            continue;
        auto text = msgbase::area_scan_text(scan, *h);
        if (!text)
            continue;
        std::string tag(retossable_tag(s, *text));
        if (tag.empty())
            continue;
        std::size_t body = text->find('\r');
        body = body == std::string::npos ? text->size() : body + 1;
        PackedMessage m = packed_from_header(*h);
        std::string bytes = encode_packed_message(m, std::string_view(*text).substr(body), &tag);
        if (packet.empty())
            packet = packet_start(s);
        packet.append(bytes, 0, bytes.size() - 2);
        index_text += std::to_string(i) + "\n";
    }
    (void)msgbase::area_scan_close(scan);
    if (!packet.empty())
        packet.append(2, '\0');
}

} // namespace

int retoss_bad_mail(const MailSettings &s) {
    if (s.badarea == 0 || s.own_addresses.empty())
        return 0;
    const Names n = names_in(s.inbound);
    auto fail = [&](const std::string &what) {
        io_console(s.io, "\nCan't toss the bad mail again: " + what + "\n");
        return 1;
    };
    if (platform::file_exists(n.ready) && !finish_ready(s, n))
        return fail("can't finish " + n.ready);
    // Without a ready packet, what a stopped pass left is of no use.
    for (const std::string &left : {n.tmp, n.index})
        if (platform::file_exists(left) && !platform::file_delete(left))
            return fail("can't delete " + left);
    std::string packet, index_text;
    collect(s, packet, index_text);
    if (packet.empty())
        return 0;
    bool written = write_synced(n.index, index_text);
    stepped();
    written = written && write_synced(n.tmp, packet);
    stepped();
    written = written && platform::file_rename(n.tmp, n.ready);
    stepped();
    if (!written)
        return fail("can't write " + n.tmp);
    if (!finish_ready(s, n))
        return fail("can't finish " + n.ready);
    io_console(s.io, "\nBad mail of area #" + std::to_string(s.badarea) + " tossed again\n");
    return 0;
}

} // namespace mail
