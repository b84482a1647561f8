// Paging forward lays out lines lazily and records each line start, so paging back is a
// table lookup and never re-reads the text.
#include "layout/pager.h"

#include <algorithm>
#include <cstring>

namespace layout {

namespace {

int page_capacity(const PageGeometry &g) {
    return page_rows(g) - (g.mci ? 1 : 0);
}

int draw(Pager &p, int row, std::string_view line) {
    const LineKind kind = classify_line(line, p.geometry.echo_area, p.geometry.coding.utf8);
    return p.sink.draw_line ? p.sink.draw_line(p.sink.context, row, line, kind) : 1;
}

void clear_rows(Pager &p) {
    if (p.sink.clear_text_rows)
        p.sink.clear_text_rows(p.sink.context);
}

// Lays out one display line; drawn at row unless row is 0.
int take_line(Pager &p, int row) {
    const DisplayLine line = next_line(p.text, p.position, p.geometry.width,
                                       p.geometry.show_control_lines, p.geometry.coding);
    const int used = row > 0 ? std::max(1, draw(p, row, line.text)) : 1;
    p.position = line.next;
    p.index = line_index_after(*p.table, p.index);
    line_table_set(*p.table, p.index, static_cast<std::uint32_t>(p.position));
    return used;
}

void fill_page(Pager &p) {
    clear_rows(p);
    p.row = first_text_row;
    p.lines_on_page = 0;
    while (p.lines_on_page < page_capacity(p.geometry) && !pager_exhausted(p)) {
        const int used = take_line(p, p.row);
        p.row += used;
        p.lines_on_page += used;
    }
}

void restart_at(Pager &p, unsigned index) {
    p.index = index;
    p.position = line_table_get(*p.table, index);
}

// The text is laid out to its end at entry `end`: draw the full page that ends with the
// last line. A page holds page_capacity lines; when some of them take more than one row
// (long MCI lines), start later until the page reaches the end.
void lay_out_last_page(Pager &p, unsigned end) {
    const unsigned capacity = static_cast<unsigned>(page_capacity(p.geometry));
    for (unsigned back = std::min(capacity, end); back > 0; --back) {
        restart_at(p, end - back);
        fill_page(p);
        if (pager_exhausted(p))
            return;
    }
}

} // namespace

std::uint32_t line_table_get(const LineTable &t, unsigned index) {
    std::uint32_t v = 0;
    if (index < t.entries)
        std::memcpy(&v, t.bytes + std::size_t{index} * 4, 4);
    return v;
}

void line_table_set(LineTable &t, unsigned index, std::uint32_t position) {
    if (index < t.entries)
        std::memcpy(t.bytes + std::size_t{index} * 4, &position, 4);
}

OwnedLineTable make_line_table(unsigned lines) {
    OwnedLineTable t;
    const std::size_t entries = std::max(lines, 3u) + 1;
    t.storage.assign(entries * 4, 0);
    t.table = {t.storage.data(), entries};
    return t;
}

unsigned line_index_after(const LineTable &table, unsigned index) {
    const unsigned lines = static_cast<unsigned>(table.entries) - 1;
    return index + 1 > lines - 2 ? 0 : index + 1;
}

int page_rows(const PageGeometry &g) {
    return g.height - 6;
}

namespace {

// Hidden control lines at the end of a text (a PATH line after the origin) would make an
// empty display line: the text ends before them.
bool only_hidden_lines_left(const Pager &p) {
    if (p.geometry.show_control_lines)
        return false;
    std::size_t pos = p.position;
    while (!is_text_end(p.text, pos)) {
        if (p.text[pos] != '\x01')
            return false;
        const std::size_t cr = p.text.find('\r', pos);
        pos = cr == std::string_view::npos ? p.text.size() : cr + 1;
    }
    return true;
}

} // namespace

bool pager_exhausted(const Pager &p) {
    return is_text_end(p.text, p.position) || only_hidden_lines_left(p);
}

void pager_start(Pager &p) {
    line_table_set(*p.table, 0, 0);
    restart_at(p, 0);
    pager_lay_out_page(p);
}

void pager_lay_out_page(Pager &p) {
    fill_page(p);
    const int capacity = page_capacity(p.geometry);
    // The last page is always a full one: lay it out again from earlier.
    if (pager_exhausted(p) && p.lines_on_page < capacity &&
        p.index > static_cast<unsigned>(capacity))
        lay_out_last_page(p, p.index);
}

PageResult pager_page_down(Pager &p) {
    if (pager_exhausted(p))
        return PageResult::next_message;
    pager_lay_out_page(p);
    return PageResult::stayed;
}

PageResult pager_page_up(Pager &p) {
    const unsigned rows = static_cast<unsigned>(page_rows(p.geometry));
    if (p.index <= rows)
        return PageResult::previous_message;
    const unsigned h = static_cast<unsigned>(p.geometry.height);
    restart_at(p, p.index < 2 * h - 13 ? 0 : p.index - (2 * h - 14));
    pager_lay_out_page(p);
    return PageResult::stayed;
}

void pager_line_down(Pager &p) {
    if (pager_exhausted(p))
        return;
    if (p.sink.scroll_up)
        p.sink.scroll_up(p.sink.context);
    (void)take_line(p, first_text_row + page_capacity(p.geometry) - 1);
}

void pager_line_up(Pager &p) {
    const unsigned rows = static_cast<unsigned>(page_capacity(p.geometry));
    if (p.index <= rows)
        return;
    if (p.sink.scroll_down)
        p.sink.scroll_down(p.sink.context);
    const std::size_t top = line_table_get(*p.table, p.index - 1 - rows);
    const DisplayLine line =
        next_line(p.text, top, p.geometry.width, p.geometry.show_control_lines, p.geometry.coding);
    (void)draw(p, first_text_row, line.text);
    restart_at(p, p.index - 1);
}

void pager_home(Pager &p) {
    restart_at(p, 0);
    pager_lay_out_page(p);
}

void pager_end(Pager &p) {
    if (pager_exhausted(p))
        return;
    while (!pager_exhausted(p))
        (void)take_line(p, 0);
    if (p.index > static_cast<unsigned>(page_capacity(p.geometry))) {
        lay_out_last_page(p, p.index);
    } else {
        restart_at(p, 0);
        pager_lay_out_page(p);
    }
}

const char *pager_position_text(const Pager &p) {
    if (pager_exhausted(p))
        return " END";
    if (p.index <= static_cast<unsigned>(page_rows(p.geometry)))
        return " TOP";
    return "MORE";
}

} // namespace layout
