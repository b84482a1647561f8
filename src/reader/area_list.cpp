// Each line names an area by its table entry; the line map turns the line the user
// picks back into that area, and lines without an area answer with a beep.
#include "reader/area_list.h"

#include "reader/selection_dialogs.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace reader {

namespace {

// Lets the user pick a message area from a paged light-bar list. The loop in area_list draws one
// screen, waits for a line or key and acts on it, until an area is taken or the list is left.
// AreaScreen carries the state between the steps: drawing fills its line map and end position, and
// picking and paging read them, so a draw has to come before either.
constexpr std::uint16_t highest_listed_area = 4096;

struct AreaScreen {
    int first = 0; // P: the table position of the first line
    int after = 0; // S: the position after the last line drawn
    // Indexed by screen line counted from 1, so it holds one slot more than there are lines and
    // slot 0 stays unused; the value 0 marks a line without an area.
    std::vector<std::uint16_t> line_map;
};

// The last-read pointer is the highest number read, so with 120 messages and a pointer of 100 the
// line says "--New @ 101". The three column texts are all 14 wide for numbers up to five digits,
// which keeps the attributes aligned. The newline goes before a line, not after it, so none
// follows the last one.
void draw_area_line(Session &s, ui::PopupWindow *w, const msgbase::AreaEntry &e, bool first) {
    const std::uint16_t count = msgbase::count_messages_quietly(s.base->current_path, e.number);
    const std::uint16_t pointer = msgbase::lastread_get(*s.lastread, e.number);
    char column[24];
    if (pointer < count)
        std::snprintf(column, sizeof column, " --New @ %-5u", static_cast<unsigned>(pointer + 1));
    else
        std::snprintf(column, sizeof column, "%s", count ? " (None New)   " : "              ");
    ui::window_printf(w, "%sArea#%-4u %-16.16s %-5u message(s) %s%s", first ? "" : "\n",
                      static_cast<unsigned>(e.number), e.name.c_str(), static_cast<unsigned>(count),
                      column, area_attribute_string(e.attr).c_str());
}

void draw_areas(Session &s, ui::PopupWindow *w, AreaScreen &sc, int lines) {
    const std::vector<msgbase::AreaEntry> &entries = s.areas->entries;
    ui::close_pending_popup();
    ui::clear_window(w);
    ui::window_gotoxy(w, 0, 0);
    std::fill(sc.line_map.begin(), sc.line_map.end(), 0);
    int drawn = 0;
    int at = sc.first;
    for (; drawn < lines && at < static_cast<int>(entries.size()); ++at) {
        const msgbase::AreaEntry &e = entries[static_cast<std::size_t>(at)];
        if (e.number == 0 || e.number > highest_listed_area)
            break;
        draw_area_line(s, w, e, drawn == 0);
        // Raised before use because the map counts lines from 1.
        sc.line_map[static_cast<std::size_t>(++drawn)] = e.number;
    }
    sc.after = at;
}

// The next screen's first position for a paging key; -1 for a key that does nothing.
int paged(int key, const AreaScreen &sc, int areas, int lines) {
    // The position that puts the final entry on the bottom line: 50 areas on 23 lines give 27, and
    // a table that fits gives 0.
    const int last = std::max(0, areas - lines);
    switch (key) {
    case ui::key_page_up:
    case ui::key_left:
        if (sc.first == 0)
            return areas > lines - 1 ? last : 0;
        // Going back moves one line less than a screen, so one entry stays in view: from 27 with
        // 23 lines to 5.
        return std::max(0, sc.first - (lines - 1));
    case ui::key_page_down:
    case ui::key_right:
        if (sc.after >= areas)
            return 0;
        // With 50 areas on 23 lines the first screen ends at 23 and 27 remain, so the next starts
        // there; that one ends at 46 with 4 left, so the start becomes 27 and the screen stays
        // full. A further key wraps to the top.
        return areas - sc.after >= lines ? sc.after : last;
    case ui::key_home:
        return 0;
    case ui::key_end:
        return last;
    default:
        return -1;
    }
}

std::uint16_t make_current(Session &s, std::uint16_t area) {
    msgbase::MessageBaseState &b = *s.base;
    b.current_area = area;
    b.message_count = msgbase::count_messages(b.current_path, area);
    // Takes the identity select_area works on when the session has none, and is then dropped.
    msgbase::Identity scratch;
    (void)msgbase::select_area(*s.areas, s.area_settings, area, b.current_area_entry,
                               s.identity ? *s.identity : scratch);
    return area;
}

} // namespace

std::uint16_t area_list(Session &s, bool *picked) {
    msgbase::MessageBaseState &b = *s.base;
    if (picked)
        *picked = false;
    ui::set_help_topic("arealist  ", 18, 0);
    ListWindow owned = open_list_window(" Listing areas for selection -- F10 to jump ");
    ui::PopupWindow *w = owned.get();
    if (!w)
        return b.current_area;
    const std::uint16_t remembered = b.current_area;
    const int areas = static_cast<int>(s.areas->entries.size());
    // At least two, because paging back moves by lines - 1 and would stand still with one.
    int lines = std::max(2, screen_height() - 2);
    AreaScreen sc{0, 0, std::vector<std::uint16_t>(static_cast<std::size_t>(lines) + 1)};
    unsigned laid_out = ui::screen_size_serial();
    for (;;) {
        // A resize can replace the window and change the line count, so the pointer and the map
        // are renewed before the next draw uses them.
        if (list_window_resized(owned, laid_out)) {
            w = owned.get();
            if (!w)
                return b.current_area = remembered;
            lines = std::max(2, screen_height() - 2);
            sc.line_map.assign(static_cast<std::size_t>(lines) + 1, 0);
        }
        draw_areas(s, w, sc, lines);
        int r = select_list_line(w, 1, laid_out);
        while (r >= 1 && r <= lines && sc.line_map[static_cast<std::size_t>(r)] == 0) {
            ui::beep();
            r = select_list_line(w, r, laid_out);
        }
        // Has to come before the paging step, which would treat it as an unknown key.
        if (r == ui::key_resized)
            continue;
        if (r >= 1 && r <= lines) {
            const std::uint16_t area = make_current(s, sc.line_map[static_cast<std::size_t>(r)]);
            if (picked)
                *picked = true;
            return area;
        }
        if (r == 0) {
            b.current_area = remembered;
            return remembered;
        }
        if (r == ui::key_f10) {
            // The dialog makes its choice current itself; when it is left without one, the list is
            // drawn again.
            if (area_number_dialog(s).chosen) {
                if (picked)
                    *picked = true;
                return b.current_area;
            }
            continue;
        }
        if (const int first = paged(r, sc, areas, lines); first >= 0)
            sc.first = first;
        else
            ui::beep();
    }
}

} // namespace reader
