// The nodelist scanner: a zone and a net asked for in a small form, then the net's nodes
// (or, for net 0, the zone's nets) listed in a full-screen window, a page at a time.
#include "nodelist_ui/lookup.h"

#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>

namespace nodelist {
namespace {

void put_number(std::array<char, 6> &text, unsigned value) {
    std::snprintf(text.data(), text.size(), "%u", value);
}

// The zone and net to list, or nothing on Escape.
std::optional<NodeQuery> ask_zone_and_net(NodelistSession &s) {
    if (ui::leading_number(s.scan_zone.data()) == 0 && s.current_address) {
        put_number(s.scan_zone, s.current_address->zone);
        put_number(s.scan_net, s.current_address->net);
    }
    ui::OwnedWindow owned = ui::open_window(4, ui::screen().height - 7, 5, 31);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return std::nullopt;
    ui::set_window_title(w, " Nodelist Scanner ");
    ui::show_window(w);
    ui::put_label(w, 0, 0, " F10 to list or ESC to abort");
    ui::put_label(w, 1, 1, "Zone:");
    ui::put_label(w, 1, 2, "Net:");
    ui::set_field_help(ui::add_field(w, 7, 1, "_____", s.scan_zone.data(), 'N'), "zone      ", 0,
                       0);
    ui::set_field_help(ui::add_field(w, 7, 2, "_____", s.scan_net.data(), 'N'), "net       ", 0, 0);
    ui::pad_fields(w);
    std::optional<NodeQuery> result;
    for (;;) {
        int key = ui::run_form(w);
        if (key == ui::key_escape)
            break;
        if (key != ui::key_f10)
            continue;
        long zone = ui::leading_number(s.scan_zone.data());
        long net = ui::leading_number(s.scan_net.data());
        if (zone < 1 || zone > 65535 || net < 0 || net > 65535) {
            ui::show_error(" Invalid value(s)...zone=1-65535, net=0-65535 ");
            ui::wait_key_and_dismiss();
            continue;
        }
        result = NodeQuery{static_cast<std::uint16_t>(zone), static_cast<std::uint16_t>(net), 0};
        break;
    }
    return result;
}

// Counts the two lines of a node; at a full page asks whether to go on.
bool next_page_wanted(int &lines) {
    lines += 2;
    if (lines < ui::screen().height - 3)
        return true;
    ui::show_note("More? (Y-n)");
    int key = ui::get_key();
    ui::close_pending_popup();
    if (key == 'n' || key == 'N' || key == 's' || key == 'S' || key == ui::key_escape)
        return false;
    lines = 0;
    return true;
}

// Lists from the first record on; true when the walk ran to its end.
bool list_walk(NodelistSession &s, NodeQuery q, int first_mode, int next_mode) {
    // The note goes before the first node is written: closing it puts back what it covered.
    if (!find_node(*s.index, q, first_mode, s.walk_position, s.walk_position))
        return true;
    ui::close_pending_popup();
    if (lookup_node(s, q, first_mode) < 0)
        return true;
    int lines = 0;
    if (!next_page_wanted(lines))
        return false;
    while (lookup_node(s, q, next_mode) >= 0)
        if (!next_page_wanted(lines))
            return false;
    return true;
}

} // namespace

void scan_nodelist(NodelistSession &s) {
    if (!nodelist_ready_or_say(s))
        return;
    auto q = ask_zone_and_net(s);
    if (!q)
        return;
    const ui::Screen &screen = ui::screen();
    ui::OwnedWindow owned = ui::open_window(0, 0, screen.height, screen.width);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return;
    ui::set_window_title(w, " NodeList ");
    ui::show_window(w);
    s.list_window = w;
    ui::show_note(" Searching ");
    bool complete = q->net != 0 ? list_walk(s, *q, lookup_list, lookup_net_next)
                                : list_walk(s, *q, lookup_zone_nets, lookup_zone_next);
    if (complete) {
        ui::show_note(" Complete ");
        ui::wait_key_and_dismiss();
    }
    ui::close_pending_popup();
    s.list_window = nullptr;
}

} // namespace nodelist
