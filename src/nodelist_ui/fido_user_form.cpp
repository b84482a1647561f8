// The form side of the FidoUser.LST search: the destination fields filled from the name
// found and the node checked.
#include "nodelist/fido_user.h"
#include "nodelist_ui/lookup.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <cstdio>
#include <cstring>

namespace nodelist {

void find_fido_user(NodelistSession &s, std::string_view name, AddressFields &destination) {
    std::string key = user_search_key(name);
    if (key.empty())
        return;
    std::uint16_t home_zone = s.current_address ? s.current_address->zone : 0;
    // The note shows while the list is read; a missing list replaces it at once.
    ui::show_note(" Searching... ");
    UserFound f = search_user_list(s.dir, key, home_zone);
    if (f.result == UserSearch::no_list) {
        ui::show_note(" No FidoUser.Lst available ");
        ui::wait_key_and_dismiss();
        return;
    }
    if (f.result == UserSearch::not_found) {
        ui::show_note(" Unsuccessful search ");
        return;
    }
    auto put = [](char *buffer, unsigned v) {
        char text[16];
        std::snprintf(text, sizeof text, "%-5u", v);
        if (buffer)
            std::snprintf(buffer, 6, "%.5s", text);
    };
    put(destination.zone, f.address.zone);
    put(destination.net, f.address.net);
    put(destination.node, f.address.node);
    if (destination.point)
        std::memcpy(destination.point, "0    ", 6);
    ui::close_pending_popup();
    if (destination.form)
        ui::draw_fields(destination.form);
    check_destination(s, "", destination);
}

} // namespace nodelist
