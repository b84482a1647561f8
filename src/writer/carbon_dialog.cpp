// Carbon and bomb-run dialogs. Their address fields are the nodelist lookups' form fields,
// so a look-up from the name fills them and the point check fills the cost.
#include "writer/carbon_dialog.h"

#include "nodelist_ui/lookup.h"
#include "platform/clock.h"
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "writer/form_text.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace writer {
namespace {

// Runs two form dialogs in pop-up windows: one asks for a carbon's recipient, with an address when
// the current area is a net area, the other for the zone and net of a bomb run. Each opens its
// window, ties the fields to character buffers, pads them and repeats run_form until the entry
// passes or Escape is pressed. The caller's result is written only on acceptance, and the owned
// window closes on every way out. The carbon texts last for one call, while the bomb texts are
// static and reappear in the next.
constexpr char name_mask[] = "___________________________________"; // 35
// The buffers are one byte longer than their masks, for the ending null; change both together.
constexpr char number_mask[] = "_____";

ui::OwnedWindow open_dialog(int height, int width, const char *title, const char *keys_line) {
    ui::OwnedWindow w = ui::open_window(4, ui::screen().height - 7, height, width);
    if (!w)
        return w;
    ui::set_window_title(w.get(), title);
    ui::show_window(w.get());
    // A key line as wide as the window starts at its edge rather than lose its end.
    const int column = static_cast<int>(std::strlen(keys_line)) + 1 <= width - 2 ? 1 : 0;
    ui::put_label(w.get(), column, height - 3, keys_line);
    return w;
}

// Null when the field could not be added, which the callers treat as failure of the whole dialog.
ui::FormField *labelled(ui::PopupWindow *w, int row, const char *label, const char *mask,
                        char *buffer, char type, const char *topic) {
    ui::put_label(w, 2, row, label);
    ui::FormField *f = ui::add_field(w, 10, row, mask, buffer, type);
    if (f && topic)
        ui::set_field_help(f, topic, 10, 3);
    return f;
}

struct CarbonForm {
    char name[71] = ""; // 35 bytes of UTF-8 and a blank per position besides
    char zone[6] = "";
    char net[6] = "";
    char node[6] = "";
    char point[6] = "0";
    char cost[6] = "0";
    nodelist::AddressFields address;
    nodelist::NodelistSession *nodelist = nullptr;
};

void look_up_name(ui::FormField &field) {
    auto *form = static_cast<CarbonForm *>(field.context);
    std::string name = form->name;
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    nodelist::find_fido_user(*form->nodelist, name, form->address);
}

int check_point(ui::FormField &field) {
    auto *form = static_cast<CarbonForm *>(field.context);
    nodelist::check_destination(*form->nodelist, form->cost, form->address);
    return 0;
}

bool build_carbon_form(ui::PopupWindow *w, CarbonForm &f, bool net, const platform::Charset *set) {
    ui::FormField *name = labelled(w, 1, "Name:", name_mask, f.name, 'a', nullptr);
    if (!name)
        return false;
    // The name goes into the copy's header and its CC line: in the message's set.
    name->charset = set;
    name->capacity = 35;
    name->help_function = look_up_name;
    name->context = &f;
    if (!net)
        return true;
    ui::FormField *fields[] = {
        labelled(w, 2, "Zone:", number_mask, f.zone, 'N', "carbzone  "),
        labelled(w, 3, "Net:", number_mask, f.net, 'N', "carbnet   "),
        labelled(w, 4, "Node:", number_mask, f.node, 'N', "carbnode  "),
        labelled(w, 5, "Point:", number_mask, f.point, 'N', "carbpoint "),
        labelled(w, 6, "Cost:", number_mask, f.cost, 'N', "carbcost  "),
    };
    for (ui::FormField *field : fields)
        if (!field)
            return false;
    fields[3]->validate = check_point;
    fields[3]->context = &f;
    return true;
}

void fill_entry(CarbonEntry &entry, const CarbonForm &f, bool net) {
    entry.name = f.name;
    // Outside a net area the entry's address members keep what the caller had in them.
    if (!net)
        return;
    entry.zone = field_number(f.zone);
    entry.net = field_number(f.net);
    entry.node = field_number(f.node);
    entry.point = field_number(f.point);
    entry.cost = field_number(f.cost);
}

void show_error_and_wait(const char *text) {
    ui::show_error(text);
    ui::wait_key_and_dismiss();
}

void start_from_own_address(char *field, std::uint16_t own) {
    // A number left from an earlier run wins over the own address. The 6 is the buffer size: five
    // digits for 65535 and the null.
    if (field_number(field) == 0)
        std::snprintf(field, 6, "%u", own);
}

} // namespace

// Scans from the start to the first match. Records with node 0 do not count, so a net listed only
// by such a record gives false.
bool net_has_nodes(const nodelist::NodelistIndex &index, std::uint16_t zone, std::uint16_t net) {
    for (std::uint32_t i = 0; i < index.count; ++i) {
        nodelist::IndexRecord r = nodelist::index_record(index, i);
        if (r.zone == zone && r.net == net && r.node != 0)
            return true;
    }
    return false;
}

bool carbon_dialog(nodelist::NodelistSession &nodelist, CarbonEntry &entry,
                   const msgbase::AreaEntry &area, const platform::Charset *set) {
    const bool net = is_net_area(area);
    ui::OwnedWindow w =
        open_dialog(net ? 12 : 6, 55, " Who gets this carbon? ", " F10 to accept or ESC to abort");
    if (!w)
        return false;
    auto form = std::make_unique<CarbonForm>();
    form->nodelist = &nodelist;
    form->address = {form->zone, form->net, form->node, form->point, form->cost, w.get()};
    if (!build_carbon_form(w.get(), *form, net, set))
        return false;
    ui::pad_fields(w.get());
    for (;;) {
        if (ui::run_form(w.get()) == ui::key_escape)
            return false;
        cut_trailing_blanks(form->name);
        if (!net)
            break;
        if (field_number(form->zone) != 0 && field_number(form->net) != 0)
            break;
        show_error_and_wait(" You must fill in all fields! ");
    }
    if (!net && form->name[0] == '\0')
        return false;
    fill_entry(entry, *form, net);
    return true;
}

bool bomb_run_dialog(nodelist::NodelistSession &nodelist, BombFields &fields, BombTarget &target,
                     const msgbase::NetAddress &own) {
    ui::OwnedWindow w = open_dialog(8, 40, " Bomb Run ", " F10 to bomb net shown or ESC to abort");
    if (!w)
        return false;
    start_from_own_address(fields.zone, own.zone);
    start_from_own_address(fields.net, own.net);
    if (!labelled(w.get(), 1, "Zone:", number_mask, fields.zone, 'N', "bombzone  ") ||
        !labelled(w.get(), 2, "Net:", number_mask, fields.net, 'N', "bombnet   "))
        return false;
    ui::pad_fields(w.get());
    for (;;) {
        if (ui::run_form(w.get()) == ui::key_escape)
            return false;
        std::uint16_t zone = field_number(fields.zone), net = field_number(fields.net);
        nodelist::refresh_nodelist(nodelist); // the nodes bombed are those of the index now
        if (zone == 0 || net == 0) {
            show_error_and_wait(" You must fill in all fields! ");
        } else if (!nodelist.index || !net_has_nodes(*nodelist.index, zone, net)) {
            show_error_and_wait(" Unknown net--can't bomb ");
        } else {
            target = BombTarget{zone, net};
            break;
        }
    }
    ui::show_note(" I sure hope you know what you're doing... ");
    platform::clock().sleep_one_second();
    ui::close_pending_popup();
    return true;
}

} // namespace writer
