// The session's view of the header rows, and the screen size and the note of a command
// that has no implementation in this program.
#include "reader/header_rows.h"

#include "ui/popup.h"
#include "ui/screen.h"

namespace reader {

// Draws the header and status rows by handing the layout functions a view of the session. The view
// is built again for each call, so the mark of the current message and the area's count are those
// of the moment; a session without a marks table leaves both at their defaults. Functions that
// need nothing but colours skip the view.
HeaderView header_view(const Session &s) {
    HeaderView v{s.base, s.lastread, s.colours, s.thread_anchor, s.shown_charset};
    if (s.marks) {
        v.marked = is_marked(*s.marks, s.base->current_area, s.base->current_message);
        v.marked_count = marked_count(*s.marks, s.base->current_area);
    }
    return v;
}

void show_header(const Session &s, bool with_flags) {
    layout::show_header(header_view(s), with_flags);
}

void show_flags_line(const Session &s) {
    layout::show_flags_line(header_view(s));
}

void show_header_fields(const Session &s) {
    layout::show_header_fields(header_view(s));
}

std::string flags_line_text(const Session &s, int width) {
    return layout::flags_line_text(header_view(s), width);
}

void show_position(const Session &s, const char *indicator, unsigned index) {
    layout::show_position(header_view(s), indicator, index);
}

void show_status_line(const Session &s, std::uint16_t highest_read) {
    layout::show_status_line(header_view(s), highest_read);
}

std::string status_line_text(const Session &s, std::uint16_t highest_read) {
    return layout::status_line_text(header_view(s), highest_read);
}

void clear_text_rows(const Session &s, int first, int last) {
    layout::clear_text_rows(s.colours, first, last);
}

std::uint8_t text_attribute(const Session &s) {
    return layout::text_attribute(s.colours);
}

// Read from the screen on each call, so a caller that keeps the value across a resize has to ask
// again.
int screen_width() {
    return ui::screen().width;
}

int screen_height() {
    return ui::screen().height;
}

// Does not wait for a key; a caller that wants the note read waits and dismisses it.
void not_available_yet() {
    ui::show_note(" Not available yet ");
}

void not_available_yet(std::string_view command) {
    ui::show_note(" Not available yet: " + std::string(command) + " ");
}

} // namespace reader
