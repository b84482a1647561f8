// The sender's name is stored in UTF-8, turned from the set the message is shown in, so a
// name in Cyrillic letters stays one in every area it is later written to.
#include "reader/address_book_keys.h"

#include "msgbase/charset.h"
#include "msgbase/message_base.h"
#include "platform/ascii.h"
#include "platform/charset.h"
#include "reader/session.h"
#include "tools/address_book_ui.h"
#include "ui/keys.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace reader {

namespace {

// Lines of a stored text end in CR, in LF once cleaned.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// An echomail header names the node that passed the message on, not its writer: the
// writer's address is the MSGID line's, else the origin line's.
std::optional<msgbase::NetAddress> echo_writer_address(std::string_view text) {
    std::optional<msgbase::NetAddress> origin;
    for (std::string_view line : text_lines(text)) {
        constexpr std::string_view msgid = "\x01MSGID:", origin_label = " * Origin: ";
        if (line.starts_with(msgid)) {
            std::string_view v = platform::trim_blanks(line.substr(msgid.size()));
            v = v.substr(0, v.find(' '));
            if (const std::size_t hash = v.find('#'); hash != std::string_view::npos)
                v.remove_prefix(hash + 1); // "domain#zone:net/node"
            if (auto a = msgbase::parse_net_address(v))
                return a;
        } else if (line.starts_with(origin_label)) {
            const std::string_view v = platform::trim_blanks(line);
            const std::size_t open = v.rfind('(');
            if (open != std::string_view::npos && v.ends_with(')'))
                origin = msgbase::parse_net_address(v.substr(open + 1, v.size() - open - 2));
        }
    }
    return origin;
}

} // namespace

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
    if (s.base->current_area_entry.attr & (msgbase::area_echo | msgbase::area_alt_echo)) {
        msgbase::MessageBaseState at = *s.base;
        if (const auto text = msgbase::read_text(at))
            if (const auto a = echo_writer_address(*text))
                e.address = *a;
    }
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
