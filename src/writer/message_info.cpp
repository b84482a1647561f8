// Editors made for the BBS read these lines by their keywords, in this order.
#include "writer/message_info.h"

#include "platform/files.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <cstdio>

namespace writer {

namespace {

// Builds the keyword lines that describe the current message and its area, and puts them into a
// file for an external editor. Address lines come first and only for net areas, then the parent's
// lines for replies, then the lines that go out for every message. The write path deletes the old
// file, stops there if the setting is off, and otherwise builds the whole text before a single
// write.
std::string address(const char *keyword, std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                    std::uint16_t point, const std::string &domain) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %u:%u/%u.%u@%s\r\n", keyword, zone, net, node, point,
                  domain.c_str());
    return buf;
}

// Names and subjects come from other systems' packets; a line end inside one would add a
// line of its own (a false DEST, say) for the editor to act on.
std::string one_line(std::string_view value) {
    // Characters are replaced one for one, so the length stays the same and a CR LF becomes two
    // blanks.
    std::string out(value);
    for (char &ch : out)
        if (ch == '\r' || ch == '\n')
            ch = ' ';
    return out;
}

} // namespace

std::string message_info_text(const WriterContext &c, ComposeMode mode, const ParentTexts &parent) {
    const msgbase::MessageHeader &h = c.base->current_header;
    const msgbase::AreaEntry &area = c.base->current_area_entry;
    std::string out;
    if (is_net_area(area)) {
        out += "NET\r\n";
        out += address("ORIG", h.orig_zone, h.orig_net, h.orig_node, h.orig_point,
                       c.identity->current_address.domain);
        out += address("DEST", h.dest_zone, h.dest_net, h.dest_node, h.dest_point,
                       one_line(*c.destination_domain));
    }
    if (mode != ComposeMode::new_message) {
        out += "REPLY\r\n";
        out += "FROM " + one_line(parent.from) + "\r\n";
        out += "DATE " + one_line(parent.date) + "\r\n";
        out += "WASTO " + one_line(parent.to) + "\r\n";
    }
    // The mode is asked before the area, so a net reply gets ECHO2NET even in an echo area and the
    // two keywords never appear together.
    if (mode == ComposeMode::net_reply)
        out += "ECHO2NET\r\n";
    else if (is_echo_area(area))
        out += "ECHO\r\n";
    out += "TO " + one_line(h.to) + "\r\n";
    out += "SUBJ " + one_line(h.subj) + "\r\n";
    out += "WRITER " + one_line(h.from) + "\r\n";
    out += "AREANAME " + one_line(area.name) + "\r\n";
    out += "AREA# " + std::to_string(area.number) + "\r\n";
    out += "AREAATTRIB " + std::to_string(area.attr) + "\r\n";
    out += "MSGATTRIB " + std::to_string(h.attr) + "\r\n";
    out += "MSGATTRIB2 " + std::to_string(h.attr2) + "\r\n";
    out += "READER Brevora 1.16\r\n";
    return out;
}

void write_message_info(const WriterContext &c, ComposeMode mode, const ParentTexts &parent) {
    // Deleting comes before the setting is looked at, so that with the setting off an editor does
    // not find the lines of an earlier message.
    const std::string name = info_file_name(c);
    (void)platform::file_delete(name);
    if (!c.settings.make_info)
        return;
    auto r = platform::file_open_owned(name, platform::Access::read_write,
                                       platform::Share::deny_write, platform::open_create);
    const std::string text = message_info_text(c, mode, parent);
    // A file that did not open, a short write and a failing close end in the same message. The
    // tests run in this order, so nothing is written to a file that failed to open.
    if (!r.ok() ||
        platform::file_write(r.file.get(), text.data(), text.size()) !=
            static_cast<long>(text.size()) ||
        !r.file.close()) {
        ui::show_error(" Cannot open info file... ");
        ui::wait_key_and_dismiss();
    }
}

} // namespace writer
