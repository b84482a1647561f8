// The message is stored by the one append: the text goes in before the headers (the first
// addressee's, carbons or bomb copies, all under one lock), so the BBS or a tosser reading
// meanwhile never finds a header whose text is incomplete. Any failure leaves no header
// at all and keeps the work file: what the user typed is never lost.
#include "writer/store_message.h"

#include "msgbase/charset.h"
#include "msgbase/new_message.h"
#include "msgbase/reporter.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "writer/message_set.h"
#include "writer/msgid_serial.h"
#include "writer/origins.h"
#include "writer/stored_text.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace writer {

namespace {

void error_and_wait(std::string_view text) {
    msgbase::report_error(text);
    msgbase::report_wait();
}

// Only a bare name gets the current directory put in front, so the user reads where to look; a
// name that already has a path is returned unchanged.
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
    // The size is asked for before the file is opened because the lock covers exactly that many
    // bytes. A size that can't be had counts as 0, and then no lock is tried.
    const std::uint64_t size = platform::file_size(name).value_or(0);
    auto r = platform::file_open_owned(name, platform::Access::read, platform::Share::deny_none);
    if (!r.ok())
        return std::nullopt;
    // Another program writing the file meanwhile (an editor left running) waits for us.
    const bool locked = size > 0 && platform::file_lock(r.file.get(), 0, size);
    std::string bytes;
    char buf[8192];
    long n = 0;
    // `n` lives outside the loop because its last value tells the end of the file (0) from a
    // failed read (negative).
    while ((n = platform::file_read(r.file.get(), buf, sizeof buf)) > 0)
        bytes.append(buf, static_cast<std::size_t>(n));
    // Unlocking comes before the check of `n`, so the failure path releases the range too.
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

    // The work file is in the set it was written in; a set chosen since takes it over.
    const platform::Charset &set = c.text_set;
    std::string converted;
    if (!platform::charset_same(c.work_set, set)) {
        converted = platform::charset_convert(c.work_set, set, body);
        body = converted;
    }
    std::string text =
        control_lines(h, in) + charset_line(set, msgbase::area_charset(c.base->current_area));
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

void note_carbon(const CarbonEntry &cc, bool net) {
    char buf[128];
    if (net)
        std::snprintf(buf, sizeof buf, " CC: %s (%u:%u/%u.%u)", cc.name.c_str(), cc.zone, cc.net,
                      cc.node, cc.point);
    else
        std::snprintf(buf, sizeof buf, " CC: %s ", cc.name.c_str());
    msgbase::report_note(buf);
}

// Relies on the nodes of a net standing together in the index. The first loop looks for the net's
// first record, the second collects until a record of another net comes. If the net isn't listed,
// `i` ends at the count and the second loop does nothing; a null index gives the same empty list.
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

// Every listed node of the net gets a header of its own over the one text.
std::vector<msgbase::MessageHeader> bomb_headers(WriterContext &c, const msgbase::MessageHeader &h,
                                                 const BombTarget &t) {
    std::vector<msgbase::MessageHeader> headers;
    for (const auto &node : bombed_nodes(c.nodelist, t)) {
        msgbase::MessageHeader copy = h;
        copy.dest_zone = node.zone;
        copy.dest_net = node.net;
        copy.dest_node = node.node;
        char buf[64];
        std::snprintf(buf, sizeof buf, " Bombing %u:%u/%u... ", node.zone, node.net, node.node);
        msgbase::report_note(buf);
        headers.push_back(std::move(copy));
    }
    return headers;
}

// The first addressee's header, then one per carbon copy over the same text.
std::vector<msgbase::MessageHeader>
carbon_headers(WriterContext &c, const msgbase::MessageHeader &h, const CarbonList &carbons) {
    std::vector<msgbase::MessageHeader> headers{h};
    const bool net = is_net_area(c.base->current_area_entry);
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
        headers.push_back(std::move(copy));
    }
    return headers;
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
    auto body = read_work_file(work);
    if (!body) {
        error_and_wait(" Read error...lost ");
        return -1;
    }
    msgbase::MessageHeader &h = base.current_header;
    if (!platform::charset_same(c.work_set, c.text_set))
        message_set_make_room(c, platform::charset_decode(c.work_set, *body));
    // Composing takes the reply's ids; they stay for the next try when nothing is stored.
    const std::string reply_id = *c.pending_reply_id;
    const std::string assoc_name = *c.pending_assoc_name;
    const std::string text = compose_text(c, h, *body, carbons, bomb.has_value());
    std::vector<msgbase::MessageHeader> headers =
        bomb ? bomb_headers(c, h, *bomb) : carbon_headers(c, h, carbons);
    int first = -1;
    if (headers.empty()) {
        error_and_wait(" Lost it in the sun... ");
    } else {
        msgbase::AppendOptions o;
        if (base.current_area_entry.attr & msgbase::area_comp_ok)
            o.pack_over = c.settings.compress;
        o.dated = platform::clock().local_time();
        // The text is written clean; Packed comes back only if it is compressed now.
        for (msgbase::MessageHeader &each : headers)
            each.attr2 = static_cast<std::uint16_t>(each.attr2 & ~msgbase::attr2_packed);
        first = msgbase::append_message(base.current_path, base.current_area, headers, text, o);
        h = bomb ? headers.back() : headers.front();
    }
    if (first > 0 && !bomb)
        // The limit counts every copy, and deletes none of them.
        limit_area_messages(base.current_path, base.current_area, base.current_area_entry.max_msgs,
                            static_cast<std::uint16_t>(first));
    base.message_count = msgbase::count_messages(base.current_path, base.current_area);
    base.current_message = base.message_count;
    if (first < 0) {
        *c.pending_reply_id = reply_id;
        *c.pending_assoc_name = assoc_name;
        tell_kept(c, work);
        return -1;
    }
    delete_work_files(c);
    return 0;
}

} // namespace writer
