// Node lookups over the in-memory index, one data record read per node shown, and the
// nodelist scanner that lists a net's nodes or a zone's nets page by page.
#include "nodelist_ui/lookup.h"

#include "msgbase/charset.h"

#include "nodelist/node_record.h"
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace nodelist {
namespace {

const char no_nodelist_text[] = " No nodelist available. ";

bool matches(const IndexRecord &r, const NodeQuery &q) {
    return r.zone == q.zone && r.net == q.net && r.node == q.node;
}

bool is_zone_net(const IndexRecord &r, const NodeQuery &q) {
    return r.zone == q.zone && r.node == 0;
}

ui::OwnedWindow open_info_window(int rows) {
    const ui::Screen &s = ui::screen();
    ui::OwnedWindow w = ui::open_window(3, s.height - 5, rows, s.width - 6);
    ui::set_window_title(w.get(), " Node Info ");
    ui::show_window(w.get());
    return w;
}

std::string masked(const std::string &password) {
    return std::string(password.size(), '*');
}

void write_node(ui::PopupWindow *w, const NodeRecord &r) {
    static const char *const flag_words[] = {"Hub  ", "Host  ", "RC  ", "ZC  ", "CM"};
    ui::window_puts(w, "\n");
    // The nodelist is written in the sysop's own set, CHARSET.
    const platform::Charset &set = msgbase::default_charset();
    ui::window_printf(w, "Type:%hd * %u:%u/%u (", static_cast<short>(r.type), r.zone, r.net,
                      r.node);
    ui::window_put_text(w, set, r.name);
    ui::window_puts(w, ", ");
    ui::window_put_text(w, set, r.place);
    ui::window_puts(w, ")\n");
    ui::window_printf(w, "%s * %s * %u baud * %d cost * ", r.phone.c_str(),
                      masked(r.password).c_str(), r.baud, r.cost);
    for (unsigned bit = 0; bit < 5; ++bit)
        if (r.flags & (1u << bit))
            ui::window_puts(w, flag_words[bit]);
}

// Reads record i; a failure has been shown and waited for.
std::optional<NodeRecord> read_shown_record(NodelistSession &s, std::uint32_t i) {
    NodeBytes bytes{};
    switch (read_indexed_node(s.dir, *s.index, i, bytes)) {
    case NodeIo::ok:
        return node_decode(bytes);
    case NodeIo::cannot_open:
        ui::show_error(" Can't open QNL_DAT.BBS ");
        break;
    case NodeIo::failed:
        ui::show_error(" Error reading record ");
        break;
    case NodeIo::other_node:
        // Replaced between the check and the read: the next lookup uses the new files.
        ui::show_error(node_mismatch_text);
        refresh_nodelist(s);
        break;
    }
    ui::wait_key_and_dismiss();
    return std::nullopt;
}

std::uint16_t field_number(const char *text) {
    return text ? static_cast<std::uint16_t>(ui::leading_number(text)) : 0;
}

} // namespace

void refresh_nodelist(NodelistSession &s) {
    if (s.index && s.reload && refresh_nodelist_index(*s.index, s.dir))
        s.walk_position = 0;
}

bool nodelist_available(const NodelistSession &s) {
    return s.index && s.index->count > 0 && s.index->records;
}

bool nodelist_ready_or_say(NodelistSession &s) {
    refresh_nodelist(s);
    if (nodelist_available(s))
        return true;
    ui::show_note(no_nodelist_text);
    ui::wait_key_and_dismiss();
    return false;
}

std::optional<std::uint32_t> find_node(const NodelistIndex &index, const NodeQuery &q, int mode,
                                       std::uint32_t walk_position, std::uint32_t &stopped) {
    const std::uint64_t count = index.count;
    std::uint64_t i = 0;
    if (mode == lookup_net_next || mode == lookup_zone_next)
        i = std::uint64_t{walk_position} + 1;
    for (; i < count; ++i) {
        IndexRecord r = index_record(index, static_cast<std::uint32_t>(i));
        bool hit = mode == lookup_zone_nets || mode == lookup_zone_next ? is_zone_net(r, q)
                   : mode == lookup_net_next ? r.zone == q.zone && r.net == q.net
                                             : matches(r, q);
        if (hit) {
            stopped = static_cast<std::uint32_t>(i);
            return stopped;
        }
        if (mode == lookup_net_next) // only the one record after the position counts
            break;
    }
    stopped = static_cast<std::uint32_t>(i < count ? i : count);
    return std::nullopt;
}

int lookup_node(NodelistSession &s, NodeQuery &q, int mode, ui::OwnedWindow *info_window) {
    if (info_window)
        info_window->reset();
    // A walk goes on over the index it started on; a new search sees a recompiled one.
    if (mode != lookup_net_next && mode != lookup_zone_next)
        refresh_nodelist(s);
    if (!nodelist_available(s)) {
        ui::show_note(no_nodelist_text);
        return -1;
    }
    if (q.zone == 0 && s.current_address)
        q.zone = s.current_address->zone;
    auto found = find_node(*s.index, q, mode, s.walk_position, s.walk_position);
    if (!found) {
        if (mode == lookup_show) {
            ui::OwnedWindow w = open_info_window(4);
            ui::window_puts(w.get(), "\t\t\t\tRequested Node not found. ");
            if (info_window)
                *info_window = std::move(w);
        }
        return -1;
    }
    auto record = read_shown_record(s, *found);
    if (!record)
        return -1;
    ui::PopupWindow *w = s.list_window;
    ui::OwnedWindow shown;
    if (mode == lookup_show) {
        shown = open_info_window(5);
        w = shown.get();
    }
    write_node(w, *record);
    if (info_window)
        *info_window = std::move(shown);
    return record->cost;
}

int show_node_info(NodelistSession &s, NodeQuery q) {
    ui::OwnedWindow w;
    int cost = lookup_node(s, q, lookup_show, &w);
    // A failure that has been waited for leaves nothing to wait for again.
    if (w || ui::pending_popup())
        ui::wait_key_and_dismiss();
    return cost;
}

NodeQuery address_query(const AddressFields &f) {
    return NodeQuery{field_number(f.zone), field_number(f.net), field_number(f.node)};
}

namespace {

bool is_net_area(const NodelistSession &s) {
    const msgbase::AreaEntry *a = s.current_area;
    return a && (a->attr & (msgbase::area_net | msgbase::area_alternate)) != 0;
}

// A number into a 5-character field; a longer text is cut to the field.
void put_field(char *buffer, const char *format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    std::snprintf(buffer, 6, "%.5s", text);
}

// The Node Info shown and waited for; the cost into the cost field when there is one.
void check_node(NodelistSession &s, const AddressFields &fields) {
    int cost = show_node_info(s, address_query(fields));
    if (fields.cost) {
        if (cost < 0)
            std::memcpy(fields.cost, "0    ", 6);
        else
            put_field(fields.cost, "%-5d", cost);
    }
    if (fields.form)
        ui::draw_fields(fields.form);
}

} // namespace

void check_destination(NodelistSession &s, std::string_view text, AddressFields &destination) {
    if (!is_net_area(s))
        return;
    if (!s.check && !text.empty())
        return;
    check_node(s, destination);
}

void show_origin_node(NodelistSession &s, const AddressFields &origin) {
    if (!s.check || !is_net_area(s))
        return;
    AddressFields no_cost = origin;
    no_cost.cost = nullptr;
    check_node(s, no_cost);
}

} // namespace nodelist
