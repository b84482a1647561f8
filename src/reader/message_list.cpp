// Screens are placed by their first message: near the end they are moved back so the
// last screen is always full.
#include "reader/message_list.h"

#include "msgbase/charset.h"
#include "reader/marked.h"
#include "reader/selection_dialogs.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/select_line.h"

#include <algorithm>
#include <cstdio>

namespace reader {

namespace {

// Runs the list as a loop that places a screen, draws it, waits for a line or key and acts on it.
// Paging and the F10 jump only propose a first message; placed then corrects it before the next
// drawing, so they may ask for a number too near the end. The count of lines really drawn decides
// which picks are valid and where the next page starts. Marking a line redraws the same screen,
// while a pick or Escape sets the current message and leaves.
struct ListScreen {
    int first = 1; // F
    int drawn = 0;
};

int placed(int first, int count, int lines) {
    if (count <= lines - 1)
        return 1;
    // With 100 messages and 23 lines, a first of 90 leaves only 11 to show, so the screen starts
    // at 78 and ends at 100.
    if (count - first < lines)
        return count - lines + 1;
    return std::max(first, 1);
}

int draw_messages(Session &s, ui::PopupWindow *w, int first, int lines) {
    const msgbase::MessageBaseState &b = *s.base;
    ui::close_pending_popup();
    ui::clear_window(w);
    ui::window_gotoxy(w, 0, 0);
    auto scan = msgbase::header_scan_open(b.current_path, b.current_area);
    if (!scan)
        return 0;
    msgbase::MessageHeader h;
    int drawn = 0;
    for (int n = first; drawn < lines && n <= b.message_count; ++n) {
        // A failed read ends the screen early; the lines already drawn stay and can still be
        // picked.
        if (!msgbase::header_scan_read(*scan, static_cast<std::uint16_t>(n), h))
            break;
        const bool marked =
            s.marks && is_marked(*s.marks, b.current_area, static_cast<std::uint16_t>(n));
        // The newline goes before each line but the first, so none follows the bottom row.
        ui::window_printf(w, "%s%05u%c", drawn ? "\n" : "", n, marked ? '*' : ' ');
        window_put_header_field(w, h.from, b.current_area, 17);
        ui::window_putc(w, ' ');
        window_put_header_field(w, h.to, b.current_area, 17);
        ui::window_puts(w, "  ");
        window_put_header_field(w, h.subj, b.current_area, 34, false);
        ++drawn;
    }
    msgbase::header_scan_close(*scan);
    return drawn;
}

// The next screen's first message for a paging key; 0 for a key that does nothing.
int paged(int key, const ListScreen &sc, int count, int lines) {
    switch (key) {
    case ui::key_page_up:
    case ui::key_left:
        // From the first screen this wraps to the last one, unless all messages fit on one screen.
        if (sc.first == 1 && count > lines - 1)
            return count; // placed on the last screen
        // Two lines stay in view: with 23 lines, going back from 78 gives 57 to 79. Paging down
        // has no such overlap.
        return std::max(1, sc.first - (lines - 2));
    case ui::key_page_down:
    case ui::key_right:
        if (sc.first + sc.drawn - 1 >= count)
            return 1;
        return sc.first + sc.drawn;
    case ui::key_home:
        return 1;
    case ui::key_end:
        return count;
    default:
        return 0;
    }
}

// Keys that mark or unmark the lit message and keep the list open.
constexpr int marking_keys[] = {ui::key_insert, ui::key_space, 'M', 'm'};

} // namespace

std::uint16_t message_list(Session &s) {
    msgbase::MessageBaseState &b = *s.base;
    ui::set_help_topic("messlist  ", 18, 0);
    char title[64];
    std::snprintf(title, sizeof title, " Listing Area#%u for selection -- F10 to jump ",
                  static_cast<unsigned>(b.current_area));
    ListWindow owned = open_list_window(title);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return b.current_message;
    const std::uint16_t remembered = b.current_message;
    const int count = b.message_count;
    int lines = std::max(2, screen_height() - 2);
    ListScreen sc{b.current_message, 0};
    unsigned laid_out = ui::screen_size_serial();
    int lit = 1;
    for (;;) {
        // Reopening replaces the window, so the pointer and the line count must be taken again
        // before anything is drawn.
        if (list_window_resized(owned, laid_out)) {
            w = owned.get();
            if (!w)
                return b.current_message = remembered;
            lines = std::max(2, screen_height() - 2);
        }
        sc.first = placed(sc.first, count, lines);
        sc.drawn = draw_messages(s, w, sc.first, lines);
        int acting = 0;
        int r = 0;
        {
            const ui::ResizeKeyScope follow_size(laid_out);
            // Without a set of marks the marking keys are not offered, so acting stays 0 and the
            // marking branch below never touches a null s.marks.
            r = s.marks ? ui::select_line_acting(w, lit, nullptr, marking_keys, acting)
                        : ui::select_line(w, lit, nullptr);
        }
        // Goes round before the bar is reset, so a resize leaves lit as it was.
        if (r == ui::key_resized)
            continue;
        lit = 1;
        if (acting != 0 && r >= 1 && r <= sc.drawn) {
            const auto n = static_cast<std::uint16_t>(sc.first + r - 1);
            // The mark is set before the file is noted, because an area without marks has no entry
            // to hold the file.
            set_mark(*s.marks, b.current_area, n, !is_marked(*s.marks, b.current_area, n));
            note_marks_file(s);
            lit = std::min(r + 1, sc.drawn); // on to the next line, as a reader marks down a list
            continue;
        }
        if (r == 0 || (r >= 1 && r <= sc.drawn)) {
            b.current_message =
                r == 0 ? remembered : static_cast<std::uint16_t>(std::min(sc.first + r - 1, count));
            return b.current_message;
        }
        if (r == ui::key_f10) {
            const DialogChoice d = message_number_dialog(s);
            if (d.chosen)
                sc.first = d.number;
            continue;
        }
        if (const int first = paged(r, sc, count, lines); first != 0)
            sc.first = first;
        else
            ui::beep();
    }
}

} // namespace reader
