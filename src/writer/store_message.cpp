// The text goes in before any header and every header is written under its own lock, so
// the BBS or a tosser reading meanwhile never finds a header whose text is incomplete.
// Any failure before the first header leaves no header at all and keeps the work file:
// what the user typed is never lost.
#include "writer/store_message.h"

#include "msgbase/charset.h"
#include "msgbase/compression.h"
#include "msgbase/new_message.h"
#include "msgbase/reporter.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "writer/msgid_serial.h"
#include "writer/origins.h"
#include "writer/stored_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace writer {

namespace {

// text_length is 16 bits and counts the NUL and one byte more.
constexpr std::size_t max_stored_bytes = 65535 - 2;

void error_and_wait(std::string_view text) {
    msgbase::report_error(text);
    msgbase::report_wait();
}

std::string full_name(const std::string &name) {
    return platform::name_has_path(name) ? name : platform::current_directory() + "/" + name;
}

// The next posting starts by deleting the work files, so what the user typed is also
// copied to a name of its own (MSGSAVE.001 and up), beside the work file or, when that
// disk is full, in the next place that takes it.
void tell_kept(const WriterContext &c, const std::string &work) {
    std::string kept = work;
    if (auto bytes = platform::read_whole_file(work)) {
        const std::size_t slash = work.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "" : work.substr(0, slash + 1);
        if (auto copy = keep_text_copy(*bytes, dir, c.base->current_path))
            kept = *copy;
    }
    const std::string text = " Your text is kept in " + full_name(kept) + " ";
    msgbase::report_note(text);
    msgbase::report_wait();
}

std::optional<std::string> read_work_file(const std::string &name) {
    const std::uint64_t size = platform::file_size(name).value_or(0);
    auto r = platform::file_open_owned(name, platform::Access::read, platform::Share::deny_none);
    if (!r.ok())
        return std::nullopt;
    // Another program writing the file meanwhile (an editor left running) waits for us.
    const bool locked = size > 0 && platform::file_lock(r.file.get(), 0, size);
    std::string bytes;
    char buf[8192];
    long n = 0;
    while ((n = platform::file_read(r.file.get(), buf, sizeof buf)) > 0)
        bytes.append(buf, static_cast<std::size_t>(n));
    if (locked)
        platform::file_unlock(r.file.get(), 0, size);
    if (n < 0)
        return std::nullopt;
    return bytes;
}

std::string compose_text(WriterContext &c, const msgbase::MessageHeader &h, std::string_view body,
                         const CarbonList &carbons, bool bomb) {
    const msgbase::AreaEntry &area = c.base->current_area_entry;
    ControlLineInput in;
    in.area = area;
    in.own_domain = c.identity->current_address.domain;
    in.destination_domain = *c.destination_domain;
    in.reply_id = *c.pending_reply_id;
    in.assoc_name = *c.pending_assoc_name;
    in.no_point = c.settings.no_point;
    in.no_intl = c.settings.no_intl;
    in.has_carbons = !carbons.empty();
    in.has_bomb = bomb;
    in.serial = msgid_serial(c);
    c.pending_reply_id->clear();
    c.pending_assoc_name->clear();

    const platform::Charset &set = msgbase::area_charset(c.base->current_area);
    std::string text = control_lines(h, in) + charset_line(set);
    std::size_t running = text.size();
    (void)append_clean_body(body, text, running, platform::charset_is_cp437(set));
    if (area.attr & msgbase::area_ansi)
        text += "\x1b[23;1H\r\n";
    if (is_echo_area(area) && !(area.attr & msgbase::area_no_origins)) {
        std::optional<AreaOrigin> origin;
        if (!c.toggles->always_default_origin)
            origin =
                lookup_area_origin(c.base->current_path, area.number, c.settings.random_origins);
        text +=
            tear_and_origin(h, origin, *c.default_origin, random_tagline(c.settings.tagline_file));
    } else {
        text += '\r';
    }
    text += carbon_lines(h, carbons);
    return text;
}

void compress_stored(WriterContext &c, msgbase::NewMessage &m, msgbase::MessageHeader &h) {
    if (!(c.base->current_area_entry.attr & msgbase::area_comp_ok) ||
        h.text_length <= c.settings.compress)
        return;
    auto stored = msgbase::new_message_read_back(m, h);
    if (!stored) {
        error_and_wait(" Can't compress ");
        return;
    }
    const std::size_t length = std::strlen(stored->c_str());
    if (length <= c.settings.compress)
        return;
    auto packed = msgbase::compress_text(std::string_view(stored->data(), length));
    if (!packed) {
        error_and_wait(" Compression failed ");
        return;
    }
    // A failed overwrite has said so; the header then keeps describing the plain text,
    // which may be partly overwritten, so it is not written at all.
    if (msgbase::new_message_overwrite_text(m, std::string_view(packed->data.get(), packed->size),
                                            h) < 0)
        h.text_length = 0;
}

// One more header at the header file's end, under its own lock, for the same text.
bool append_copy(const std::string &path, std::uint16_t area, msgbase::MessageHeader h,
                 const platform::LocalTime &now) {
    auto m = msgbase::new_message_open(path, area);
    if (!m)
        return false;
    return msgbase::new_message_finish(*m, h, now) > 0;
}

void note_carbon(const CarbonEntry &cc, bool net) {
    char buf[128];
    if (net)
        std::snprintf(buf, sizeof buf, " CC: %s (%u:%u/%u.%u)", cc.name.c_str(), cc.zone, cc.net,
                      cc.node, cc.point);
    else
        std::snprintf(buf, sizeof buf, " CC: %s ", cc.name.c_str());
    msgbase::report_note(buf);
}

std::vector<nodelist::IndexRecord> bombed_nodes(const nodelist::NodelistIndex *index,
                                                const BombTarget &t) {
    std::vector<nodelist::IndexRecord> nodes;
    if (index == nullptr)
        return nodes;
    std::uint32_t i = 0;
    while (i < index->count) {
        const auto r = nodelist::index_record(*index, i);
        if (r.zone == t.zone && r.net == t.net)
            break;
        ++i;
    }
    for (; i < index->count; ++i) {
        const auto r = nodelist::index_record(*index, i);
        if (r.zone != t.zone || r.net != t.net)
            break;
        nodes.push_back(r);
    }
    return nodes;
}

int write_bomb_headers(WriterContext &c, msgbase::NewMessage &m, msgbase::MessageHeader &h,
                       const BombTarget &t, const platform::LocalTime &now) {
    const auto nodes = bombed_nodes(c.nodelist, t);
    if (nodes.empty()) {
        msgbase::new_message_abandon(m);
        error_and_wait(" Lost it in the sun... ");
        return -1;
    }
    msgbase::new_message_abandon(m); // the text is complete; each header locks its own record
    for (const auto &node : nodes) {
        h.dest_zone = node.zone;
        h.dest_net = node.net;
        h.dest_node = node.node;
        char buf[64];
        std::snprintf(buf, sizeof buf, " Bombing %u:%u/%u... ", node.zone, node.net, node.node);
        msgbase::report_note(buf);
        if (!append_copy(c.base->current_path, c.base->current_area, h, now))
            return -1;
    }
    return 0;
}

int write_headers(WriterContext &c, msgbase::NewMessage &m, msgbase::MessageHeader &h,
                  const CarbonList &carbons, const platform::LocalTime &now) {
    // The first copy's number: the limit counts every copy, and deletes none of them.
    const auto first_new =
        static_cast<std::uint16_t>(m.header_lock_start / msgbase::header_record_size + 1);
    if (msgbase::new_message_finish(m, h, now) < 0)
        return -1;
    const msgbase::AreaEntry &area = c.base->current_area_entry;
    const bool net = is_net_area(area);
    for (const CarbonEntry &cc : carbons) {
        msgbase::MessageHeader copy = h;
        copy.to = cc.name;
        if (net) {
            copy.dest_zone = cc.zone;
            copy.dest_net = cc.net;
            copy.dest_node = cc.node;
            copy.dest_point = cc.point;
            copy.cost = cc.cost;
        }
        note_carbon(cc, net);
        if (!append_copy(c.base->current_path, c.base->current_area, copy, now))
            break; // the first addressee has the message; the failure was shown
    }
    limit_area_messages(c.base->current_path, c.base->current_area, area.max_msgs, first_new);
    return 0;
}

} // namespace

void limit_area_messages(const std::string &path, std::uint16_t area, std::uint16_t max_msgs,
                         std::uint16_t first_new) {
    if (max_msgs == 0)
        return;
    const std::uint16_t count = msgbase::count_messages_quietly(path, area);
    if (count <= max_msgs)
        return;
    if (first_new == 0 || first_new > count)
        first_new = count;
    auto scan = msgbase::header_scan_open(path, area);
    if (!scan)
        return;
    std::vector<std::uint16_t> candidates;
    std::size_t undeleted = 0;
    msgbase::MessageHeader h;
    for (std::uint16_t n = 1; n <= count; ++n) {
        if (!msgbase::header_scan_read(*scan, n, h) || (h.attr2 & msgbase::attr2_deleted))
            continue;
        ++undeleted;
        if (!(h.attr2 & msgbase::attr2_keep) && n < first_new)
            candidates.push_back(n);
    }
    msgbase::header_scan_close(*scan);
    for (std::uint16_t n : candidates) {
        if (undeleted <= max_msgs)
            break;
        // Read again just before the rewrite: another program may have changed it.
        if (!msgbase::header_read(path, area, n, h) ||
            (h.attr2 & (msgbase::attr2_deleted | msgbase::attr2_keep)))
            continue;
        auto change = msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0);
        change.unless_attr2 = msgbase::attr2_keep;
        // Deleted meanwhile by another program counts as well; Keep set meanwhile wins.
        auto stored = msgbase::change_header(path, area, n, change);
        if (stored && (stored->attr2 & msgbase::attr2_deleted))
            --undeleted;
    }
}

int store_message(WriterContext &c, const std::string &work_file, const CarbonList &carbons,
                  const std::optional<BombTarget> &bomb) {
    const std::string work = work_file.empty() ? work_file_name(c) : work_file;
    msgbase::MessageBaseState &base = *c.base;
    auto m = msgbase::new_message_open(base.current_path, base.current_area);
    if (!m) {
        tell_kept(c, work);
        return -1;
    }
    auto body = read_work_file(work);
    if (!body) {
        msgbase::new_message_abandon(*m);
        error_and_wait(" Read error...lost ");
        return -1;
    }
    msgbase::MessageHeader &h = base.current_header;
    const std::string text = compose_text(c, h, *body, carbons, bomb.has_value());
    if (text.size() > max_stored_bytes) {
        msgbase::new_message_abandon(*m);
        error_and_wait(" Message too long to store ");
        tell_kept(c, work);
        return -1;
    }
    // The text is written clean and plain; Packed comes back only if it is compressed now.
    h.attr2 =
        static_cast<std::uint16_t>((h.attr2 | msgbase::attr2_treated) & ~msgbase::attr2_packed);
    if (msgbase::new_message_write(*m, text) < 0 || msgbase::new_message_end_text(*m, h) < 0) {
        msgbase::new_message_abandon(*m);
        msgbase::report_wait();
        tell_kept(c, work);
        return -1;
    }
    const platform::LocalTime now = platform::clock().local_time();
    compress_stored(c, *m, h);
    if (h.text_length == 0) {
        msgbase::new_message_abandon(*m);
        msgbase::report_wait();
        tell_kept(c, work);
        return -1;
    }
    const int result =
        bomb ? write_bomb_headers(c, *m, h, *bomb, now) : write_headers(c, *m, h, carbons, now);
    base.message_count = msgbase::count_messages(base.current_path, base.current_area);
    base.current_message = base.message_count;
    if (result < 0) {
        tell_kept(c, work);
        return -1;
    }
    delete_work_files(c);
    return result;
}

} // namespace writer
