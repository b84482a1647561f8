// The sender's name is stored in UTF-8, turned from the set the message is shown in, so a
// name in Cyrillic letters stays one in every area it is later written to.
#include "reader/address_book_keys.h"

#include "msgbase/charset.h"
#include "platform/ascii.h"
#include "platform/charset.h"
#include "reader/session.h"
#include "tools/address_book_ui.h"
#include "ui/keys.h"

namespace reader {

Outcome add_sender_to_book(Viewer &v, int) {
    const Session &s = v.s;
    const msgbase::MessageHeader &h = s.base->current_header;
    static const platform::Charset utf8 = *platform::charset_named("UTF-8");
    msgbase::AddressEntry e;
    e.name = std::string(
        platform::trim_blanks(platform::charset_convert(s.shown_charset, utf8, h.from)));
    if (e.name.empty() || s.base->message_count == 0) {
        ui::beep();
        return Outcome::stay;
    }
    e.address = {h.orig_zone, h.orig_net, h.orig_node, h.orig_point, ""};
    // A set the message names for itself is the sender's; the area's needs no entry.
    if (s.shown_charset.name != msgbase::area_charset(s.base->current_area).name)
        e.charset = s.shown_charset.name;
    tools::add_to_address_book(tools::address_book_path(s.base->current_path), e);
    return Outcome::stay;
}

Outcome open_address_book(Viewer &v, int) {
    tools::edit_address_book(tools::address_book_path(v.s.base->current_path));
    return Outcome::stay;
}

} // namespace reader
