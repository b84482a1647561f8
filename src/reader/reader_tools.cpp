// Reader commands that run a utility over the area being read.
#include "reader/reader_tools.h"
#include "reader/line_layout.h"
#include "reader/reader_loop.h"
#include "reader/text_prepare.h"
#include "tools/kill_junk.h"
#include "tools/message_out.h"

namespace reader {
namespace {

std::size_t layout_line(std::string_view text, std::size_t pos, int width, bool show_control_lines,
                        std::string &line) {
    if (is_text_end(text, pos))
        return std::string_view::npos;
    DisplayLine d = next_line(text, pos, width, show_control_lines);
    // Only hidden control lines were left: the display shows nothing more.
    if (d.text.empty() && !show_control_lines && text[pos] == '\x01' && is_text_end(text, d.next))
        return std::string_view::npos;
    line = std::move(d.text);
    return d.next;
}

} // namespace

tools::TextLayout display_layout() {
    return tools::TextLayout{layout_line, cut_seen_by};
}

Next kill_junk(ReaderRun &r, int) {
    Session &s = r.s;
    tools::JunkBase b{*s.base, *s.areas, s.area_settings, *s.identity};
    tools::kill_junk(b);
    return Next::show; // the message shown may have been marked
}

Next export_message(ReaderRun &r, int) {
    tools::MessageOut m{*r.s.base, *r.s.show_control_lines, display_layout()};
    tools::export_message_dialog(m);
    return Next::show;
}

} // namespace reader
