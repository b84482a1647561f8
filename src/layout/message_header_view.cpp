// Header rows at their fixed columns; everything is cut to its field so a long name never
// pushes the next field along.
#include "layout/message_header_view.h"

#include "msgbase/charset.h"
#include "msgbase/message_header.h"
#include "platform/charset.h"
#include "platform/text_format.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace layout {

namespace {

// Asked anew at each call rather than kept, so drawing follows the screen's current size.
int screen_width() {
    return ui::screen().width;
}

int screen_height() {
    return ui::screen().height;
}

std::uint8_t head_attr(const HeaderView &s) {
    return colour_attribute(s.colours.head_fore, s.colours.head_back);
}

std::uint8_t stat_attr(const HeaderView &s) {
    return colour_attribute(s.colours.stat_fore, s.colours.stat_back);
}

// Borrows the screen's shared text attribute for one write and puts it back, so callers never find
// their own colour changed. Columns count from 1: on an 80-column screen, column 75 leaves room
// for 6 bytes and the rest is cut.
void put_in(std::uint8_t attr, int column, int row, std::string_view text) {
    const std::uint8_t saved = ui::screen().text_attribute;
    ui::screen().text_attribute = attr;
    const int room = screen_width() - column + 1;
    // A column past the right edge draws nothing; without this test a negative room would turn
    // into a huge unsigned length and cut nothing.
    if (room > 0)
        (void)ui::put_string_at(column, row, text.substr(0, static_cast<std::size_t>(room)));
    ui::screen().text_attribute = saved;
}

void clear_rows_in(std::uint8_t attr, int first, int last) {
    const std::uint8_t saved = ui::screen().text_attribute;
    ui::screen().text_attribute = attr;
    ui::clear_rect(1, first, screen_width(), last);
    ui::screen().text_attribute = saved;
}

// One name or the subject in the text's own set, cut or padded to its field.
void put_field(const HeaderView &s, std::uint8_t attr, int column, int row, std::string_view field,
               int width) {
    // Static so the storage is reused from call to call, which means two threads must not draw
    // fields at once.
    static std::vector<platform::Cell> cells;
    platform::charset_decode_cells(msgbase::header_field_charset(field, s.shown_charset), field,
                                   attr, cells);
    platform::cells_cut(cells, static_cast<std::size_t>(width));
    // Exactly width cells come out, so the blanks also cover whatever was drawn in the field
    // before.
    cells.resize(static_cast<std::size_t>(width), platform::Cell{' ', attr});
    (void)ui::put_cells_at(column, row, cells.data(), std::min(width, screen_width() - column + 1));
}

} // namespace

void window_put_header_field(ui::PopupWindow *w, std::string_view field, std::uint16_t area,
                             int columns, bool pad) {
    ui::window_put_text(w, msgbase::header_field_charset(field, area), field, columns, pad);
}

namespace {

// Overwrites in place from a 1-based column and drops what would pass the end, so the line keeps
// its length whatever is put in it.
void place(std::string &line, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(column - 1) + i;
        if (at < line.size())
            line[at] = text[i];
    }
}

using platform::format;

} // namespace

bool is_net_area(const msgbase::AreaEntry &a) {
    return (a.attr & (msgbase::area_net | msgbase::area_alternate)) != 0;
}

std::uint8_t text_attribute(const MessageColours &colours) {
    return colour_attribute(colours.text.text_fore, colours.text.text_back);
}

void clear_text_rows(const MessageColours &colours, int first, int last) {
    clear_rows_in(text_attribute(colours), first, last);
}

// Draws the rows as plain bytes first; when the text's set is not code page 437, the names and
// subject are then drawn over in that set. s.base must be set.
void show_header(const HeaderView &s, bool with_flags) {
    const msgbase::MessageBaseState &b = *s.base;
    const msgbase::MessageHeader &h = b.current_header;
    const std::uint8_t attr = head_attr(s);
    clear_rows_in(attr, 1, 4);
    put_in(attr, 1, 1, format("Fm: %-35.35s To: %-35.35s", h.from.c_str(), h.to.c_str()));
    // Any one of the three bits changes the label. The subject is printed after it either way,
    // from column 8.
    const bool file =
        (h.attr & (msgbase::attr_file | msgbase::attr_freq | msgbase::attr_update_rq));
    put_in(attr, 1, 2, file ? "File: " : "Subj: ");
    put_in(attr, 8, 2, format("%-63.63s", h.subj.c_str()));
    // With three five-digit numbers this ends at column 59, clear of columns 70 to 79, where
    // show_position writes.
    put_in(attr, 1, 3,
           format("Date: %-20.20s | #%u of %u in Area #%u", h.date.c_str(), b.current_message,
                  b.message_count, b.current_area));
    put_in(attr, 1, 4, "Attr:  ");
    put_in(attr, 8, 4, msgbase::header_attribute_picture(h));
    // Written after the attribute picture, so a picture longer than 54 columns is overwritten from
    // column 62 on.
    put_in(attr, 62, 4, format("Area: %1.12s", b.current_area_entry.name.c_str()));
    if (!platform::charset_is_cp437(s.shown_charset))
        show_header_fields(s);
    if (with_flags)
        show_flags_line(s);
}

// Writes the fields without their labels, so columns and widths must match show_header: "Fm: "
// puts the first name at 5, and 35 columns plus " To: " put the second at 45.
void show_header_fields(const HeaderView &s) {
    const msgbase::MessageHeader &h = s.base->current_header;
    const std::uint8_t attr = head_attr(s);
    put_field(s, attr, 5, 1, h.from, 35);
    put_field(s, attr, 45, 1, h.to, 35);
    put_field(s, attr, 8, 2, h.subj, 63);
}

std::string flags_line_text(const HeaderView &s, int width) {
    const msgbase::MessageBaseState &b = *s.base;
    const msgbase::MessageHeader &h = b.current_header;
    // The fill byte shows wherever no flag or address is placed. width must not be negative, as it
    // becomes an unsigned length.
    std::string line(static_cast<std::size_t>(width), '\xf0');
    struct Flag {
        int column;
        const char *text;
        bool on;
    };
    // The order of the tests matters: the table is used only when there is one, and the last-read
    // number only for a tracked area. With 10 read, message 11 is new and message 10 is not.
    const bool is_new = s.lastread && msgbase::is_tracked(*s.lastread, b.current_area) &&
                        msgbase::lastread_get(*s.lastread, b.current_area) < b.current_message;
    // Later entries overwrite earlier ones: N and E share column 41, so E shows when both bits are
    // set.
    const Flag flags[] = {
        {1, "=", s.thread_anchor != 0},
        {2, "Prv", (h.attr & msgbase::attr_private) != 0},
        {7, "Del", (h.attr2 & msgbase::attr2_deleted) != 0},
        {12, "Snt", (h.attr & msgbase::attr_sent) != 0},
        {17, "Crsh", (h.attr & msgbase::attr_crash) != 0},
        {23, "Rd", (h.attr & msgbase::attr_read) != 0},
        {27, "Anon", (h.attr2 & msgbase::attr2_anonymous) != 0},
        {33, "New", is_new},
        {37, "Kp", (h.attr2 & msgbase::attr2_keep) != 0},
        {41, "N", (h.attr2 & msgbase::attr2_net) != 0},
        {41, "E", (h.attr2 & msgbase::attr2_echo) != 0},
    };
    for (const Flag &f : flags)
        if (f.on)
            place(line, f.column, f.text);
    // The last column taken so far. Addresses start at column 43, so 15 bytes of them, as in
    // 1:2/3.4 to 5:6/7.8, raise it to 57.
    std::size_t used = 42;
    if (is_net_area(b.current_area_entry)) {
        const std::string addresses =
            format("%u:%u/%u.%01u\x1a%u:%u/%u.%01u", h.orig_zone, h.orig_net, h.orig_node,
                   h.orig_point, h.dest_zone, h.dest_net, h.dest_node, h.dest_point);
        place(line, 43, addresses);
        used += addresses.size();
    }
    // The marks at the far end, where the mouse's status line leaves no room for them;
    // they give way to long addresses.
    if (s.marked_count) {
        const std::string marks =
            (s.marked ? "Mrk " : "") + format("%u marked", unsigned{s.marked_count});
        // A 0-based index that leaves the last column as fill: at width 80, "3 marked" gets 71 and
        // covers columns 72 to 79. A line too short gives 0, which never exceeds used, so the
        // marks are left out.
        const std::size_t at = line.size() > marks.size() + 1 ? line.size() - marks.size() - 1 : 0;
        if (at > used)
            place(line, static_cast<int>(at) + 1, marks);
    }
    return line;
}

// Row 5 needs no clearing first, since the text is built to the full screen width.
void show_flags_line(const HeaderView &s) {
    put_in(stat_attr(s), 1, 5, flags_line_text(s, screen_width()));
}

// The indicator is not padded: one shorter than the last would leave old characters behind. The
// pager's position texts are all four characters long, which keeps column 74 free.
void show_position(const HeaderView &s, const char *indicator, unsigned index) {
    put_in(head_attr(s), 70, 3, indicator);
    // Padded so a shorter number leaves no digits of the last one behind.
    put_in(head_attr(s), 75, 3, format("%-5u", index));
}

// With a mouse the text is fixed and highest_read plays no part. Otherwise 41 read of 50 gives
// "New @ #00042 -- 00050", and a highest_read at or above the count gives "No New msgs".
std::string status_line_text(const HeaderView &s, std::uint16_t highest_read) {
    const msgbase::MessageBaseState &b = *s.base;
    if (ui::mouse_present())
        return " ? \x1b \x1a \x19 \x18 \x11 \x10 \x13 \xad \x1d \x12 \xf3 \xf2 \xed \xfb \xa8 \xf7 "
               "Click at top of screen for menu ";
    // With marks the count of them joins, in the room a shorter word leaves.
    const char *messages = s.marked_count ? "msgs" : "messages";
    const std::string marked = s.marked_count ? format("-- %u marked ", s.marked_count) : "";
    if (highest_read < b.message_count)
        return format(" F1=help /=menu -- New @ #%05u -- %05u %s -- Area #%04u ", highest_read + 1u,
                      b.message_count, messages, b.current_area) +
               marked;
    return format(" F1=help /=menu -- No New msgs -- %05u %s -- Area #%04u ", b.message_count,
                  messages, b.current_area) +
           marked;
}

void show_status_line(const HeaderView &s, std::uint16_t highest_read) {
    const int row = screen_height();
    // The text may be shorter than the row, so the whole bottom row is blanked before it is
    // written.
    clear_rows_in(stat_attr(s), row, row);
    put_in(stat_attr(s), ui::mouse_present() ? 3 : 2, row, status_line_text(s, highest_read));
}

} // namespace layout
