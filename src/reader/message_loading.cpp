// Message texts are outside input: plain texts go into cells through the write
// primitives, and ANSI and MCI texts through the console interpreter, never to the
// terminal itself.
#include "reader/message_loading.h"

#include "layout/display_codes.h"
#include "layout/text_prepare.h"
#include "msgbase/charset.h"
#include "platform/clock.h"
#include "reader/header_rows.h"
#include "ui/ansi_console.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace reader {

namespace {

// A key typed while a page is written slowly ends the slow writing for the rest of the
// page; the next page is slow again.
bool slow_cut = false;

int text_rows_bottom() {
    return screen_height() - 1;
}

const Session &session_of(void *context) {
    return *static_cast<const Session *>(context);
}

void sink_clear(void *c) {
    slow_cut = false;
    clear_text_rows(session_of(c), first_text_row, text_rows_bottom());
}

// MCI pages keep their last text row empty, so they scroll one row less.
void sink_scroll(void *c, bool up) {
    const Session &s = session_of(c);
    const std::uint8_t saved = ui::screen().text_attribute;
    ui::screen().text_attribute = text_attribute(s);
    const int bottom =
        text_rows_bottom() - ((s.base->current_area_entry.attr & msgbase::area_mci) ? 1 : 0);
    if (up)
        ui::scroll_rect_up(1, first_text_row, screen_width(), bottom);
    else
        ui::scroll_rect_down(1, first_text_row, screen_width(), bottom);
    ui::screen().text_attribute = saved;
}

void sink_up(void *c) {
    sink_scroll(c, true);
}

void sink_down(void *c) {
    sink_scroll(c, false);
}

int draw_plain(const Session &s, int row, std::string_view line, std::uint8_t attr) {
    if (!platform::charset_is_cp437(s.shown_charset)) {
        // One cell per character of the text's own set; the screen shows the first W.
        static std::vector<platform::Cell> cells;
        platform::charset_decode_cells(s.shown_charset, line, attr, cells);
        platform::cells_cut(cells, static_cast<std::size_t>(screen_width()));
        (void)ui::put_cells_at(1, row, cells.data(), static_cast<int>(cells.size()));
        return 1;
    }
    const std::uint8_t saved = ui::screen().text_attribute;
    ui::screen().text_attribute = attr;
    const std::size_t shown =
        std::min<std::size_t>(line.size(), static_cast<std::size_t>(screen_width()));
    (void)ui::put_string_at(1, row, line.substr(0, shown));
    ui::screen().text_attribute = saved;
    return 1;
}

DisplayCodeContext code_context(const Session &s) {
    const platform::LocalTime t = platform::clock().local_time();
    DisplayCodeContext c;
    c.user_name = s.identity ? std::string_view(s.identity->current_user_name) : "";
    c.bell = s.bell;
    c.year = t.year;
    c.month = t.month;
    c.day = t.day;
    c.hour = t.hour;
    c.minute = t.minute;
    c.second = t.second;
    return c;
}

// Writes each character after the next tick of the clock, as the BBS shows such lines.
void write_slowly(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!slow_cut && ui::key_waiting())
            slow_cut = true;
        if (slow_cut) {
            ui::console_write(text.substr(i));
            return;
        }
        ui::console_write(text.substr(i, 1));
        ui::screen_refresh();
        const std::uint32_t start = platform::clock().ticks();
        while (platform::clock().ticks() == start)
            platform::clock().sleep_ms(5);
    }
}

int draw_mci(const Session &s, int row, std::string_view line, LineKind kind) {
    const std::uint8_t attr = line_attribute(kind, s.colours.text);
    const int fore = attr & 0x0F, back = attr >> 4;
    const ExpandedLine e = expand_display_codes(line, code_context(s));
    char at[24];
    std::snprintf(at, sizeof at, "\x1b[%d;1H", row);
    ui::console_write(std::string(at) + console_colour_prefix(fore, back));
    if (e.slow_from == std::string::npos) {
        ui::console_write(e.text);
    } else {
        ui::console_write(std::string_view(e.text).substr(0, e.slow_from));
        write_slowly(std::string_view(e.text).substr(e.slow_from));
    }
    const int width = screen_width();
    return static_cast<int>(e.text.size()) > width ? static_cast<int>(e.text.size()) / width + 1
                                                   : 1;
}

int sink_draw(void *c, int row, std::string_view line, LineKind kind) {
    const Session &s = session_of(c);
    if ((s.base->current_area_entry.attr & msgbase::area_mci) && line.find('^') != line.npos)
        return draw_mci(s, row, line, kind);
    return draw_plain(s, row, line, line_attribute(kind, s.colours.text));
}

bool is_pause_key(int key) {
    return key == 'p' || key == 'P';
}

// ANSI texts: written whole; Space stops, P pauses until another key.
void write_ansi_text(const Session &s, std::string_view text) {
    ui::console_write("\x1b[6;1H");
    const bool show = s.toggles->show_control_lines;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!show && text[i] == '\x01' && (i == 0 || text[i - 1] == '\r')) {
            const std::size_t end = text.find('\r', i);
            i = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        std::size_t end = text.find('\r', i);
        end = end == std::string_view::npos ? text.size() : end + 1;
        ui::console_write(text.substr(i, end - i));
        // FidoNet lines end with a carriage return alone (the import drops line feeds):
        // it ends the line, or every line would be drawn over the one before.
        if (text[end - 1] == '\r' && (end == text.size() || text[end] != '\n'))
            ui::console_write("\n");
        i = end;
        if (ui::key_waiting()) {
            const int key = ui::get_key();
            if (key == ' ')
                break;
            if (is_pause_key(key))
                while (is_pause_key(ui::get_key())) {
                }
        }
    }
    ui::console_write("\r" +
                      console_colour_prefix(s.colours.text.text_fore, s.colours.text.text_back));
}

} // namespace

void load_message(Session &s, ShownMessage &m, std::uint16_t &highest_read) {
    ui::screen().text_attribute = text_attribute(s);
    ui::close_pending_popup();
    clear_text_rows(s, first_text_row, screen_height() - 1);
    // A message without a text, or whose text cannot be read (the read said why), is shown
    // with its header and no lines, so the reader can move past it.
    auto text = msgbase::read_text(*s.base);
    m.text = text ? std::move(*text) : std::string();
    cut_at_text_end(m.text);
    const bool was_cp437 = platform::charset_is_cp437(s.shown_charset);
    s.shown_charset = msgbase::text_charset(m.text, s.base->current_area);
    if (!was_cp437 || !platform::charset_is_cp437(s.shown_charset))
        show_header_fields(s);
    m.urgent = urgent_notice(m.text);
    if (s.thread_anchor == 0) {
        s.msgid = msgid_value(m.text);
        s.reply = reply_value(m.text);
    }
    if (s.pending_assoc_name)
        *s.pending_assoc_name = assoc_value(m.text);
    if (!s.toggles->show_control_lines)
        cut_seen_by(m.text);
    remove_trailing_returns(m.text);
    if (s.base->current_message > highest_read)
        highest_read = s.base->current_message;
    m.ansi = (s.base->current_area_entry.attr & msgbase::area_ansi) != 0;
    m.pager = Pager{};
    m.pager.text = m.text;
    m.pager.table = &s.line_table;
    m.pager.geometry.width = screen_width();
    m.pager.geometry.height = screen_height();
    m.pager.geometry.mci = (s.base->current_area_entry.attr & msgbase::area_mci) != 0;
    m.pager.geometry.echo_area =
        (s.base->current_area_entry.attr & (msgbase::area_echo | msgbase::area_alt_echo)) != 0;
    m.pager.geometry.show_control_lines = s.toggles->show_control_lines;
    m.pager.geometry.coding = {s.shown_charset.kind == platform::CharsetKind::utf8,
                               platform::charset_is_cp437(s.shown_charset)};
    m.pager.sink = {&s, sink_clear, sink_up, sink_down, sink_draw};
}

void show_first_page(Session &s, ShownMessage &m) {
    if (m.ansi) {
        write_ansi_text(s, m.text);
        m.pager.position = m.text.size(); // nothing to page
        return;
    }
    pager_start(m.pager);
}

void show_position_of(const Session &s, const ShownMessage &m) {
    show_position(s, pager_position_text(m.pager), m.pager.index);
}

void after_layout(const Session &s, const ShownMessage &m) {
    while (ui::key_waiting())
        (void)ui::get_key();
    ui::console_write("\r\x1b[0m");
    show_position_of(s, m);
}

} // namespace reader
