// The loop keeps the highest message read and the bookmarks; the viewer shows each
// message and hands back the key that moves on. Pointers are stored in memory only:
// the main menu decides whether they reach LASTREAD.BBS.
#include "reader/read_area.h"

#include "reader/display_codes.h"
#include "reader/message_header_view.h"
#include "reader/message_view.h"
#include "reader/reader_moves.h"
#include "ui/ansi_console.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <array>

namespace reader {

namespace {

using namespace ui; // key codes

constexpr int ctrl(char c) {
    return c - 'A' + 1;
}

void show_screen(Session &s, std::uint16_t highest) {
    ui::set_help_topic("readkeys  ", 10, 2);
    ui::close_pending_popup();
    const int h = screen_height();
    clear_text_rows(s, first_text_row, h);
    show_status_line(s, highest);
    clear_text_rows(s, first_text_row, h - 1);
    show_header(s, true);
    const TextColours &c = s.colours.text;
    ui::console_write("\r" + console_colour_prefix(c.text_fore, c.text_back));
}

void mark_read_if_for_user(Session &s) {
    msgbase::MessageHeader &h = s.base->current_header;
    if ((h.attr & msgbase::attr_read) || !s.hooks.is_addressed_to_user ||
        !s.hooks.is_addressed_to_user(h, s.area_settings.user_names, s.user_number))
        return;
    const msgbase::MessageHeader before = h;
    h.attr |= msgbase::attr_read;
    ++h.timesread;
    if (!msgbase::write_header(*s.base))
        h = before; // what is shown stays what is stored
}

void cycle(std::uint8_t &colour, int top) {
    colour = static_cast<std::uint8_t>(colour >= top ? 0 : colour + 1);
}

// Ctrl-F1 .. Ctrl-F7 step a colour of the reader; false for any other key.
bool step_colour(Session &s, int key) {
    ReaderColours &c = s.colours;
    switch (key - key_ctrl_f1 + 1) {
    case 1:
        cycle(c.text.text_fore, 15);
        return true;
    case 2:
        cycle(c.text.text_back, 7);
        return true;
    case 3:
        cycle(c.head_fore, 15);
        return true;
    case 4:
        cycle(c.head_back, 7);
        return true;
    case 5:
        cycle(c.stat_fore, 15);
        return true;
    case 7:
        cycle(c.stat_back, 7);
        return true;
    default:
        return false;
    }
}

int bookmark_slot(int key) {
    if (key == key_alt_0)
        return 0;
    if (key == key_alt_9)
        return 9;
    if (key >= key_alt_1 && key <= key_alt_1 + 7)
        return key - key_alt_1 + 1;
    return -1;
}

enum class Next { show, show_in_place, leave, leave_unsaved };

Next not_yet_here() {
    not_available_yet();
    ui::wait_key_and_dismiss();
    return Next::show;
}

Next act(ReaderRun &r, int key) {
    Session &s = r.s;
    if (key == key_right || key == key_ctrl_page_down)
        return next_message(r) ? Next::show : Next::leave;
    if (key == key_left || key == key_ctrl_page_up)
        return previous_message(r) ? Next::show : Next::leave;
    if (key == key_ctrl_home || key == key_ctrl_end)
        return Next::show;
    if (key >= '0' && key <= '9') {
        const std::uint16_t mark = r.bookmarks[static_cast<std::size_t>(key - '0')];
        if (mark == 0)
            return Next::show_in_place;
        s.base->current_message = mark;
        return Next::show;
    }
    if (const int slot = bookmark_slot(key); slot >= 0) {
        r.bookmarks[static_cast<std::size_t>(slot)] = s.base->current_message;
        return Next::show_in_place;
    }
    if (key == key_escape || key == 'Q')
        return Next::leave;
    if (key == '<' || key == '>')
        return change_area(r, key == '<' ? -1 : 1) ? Next::show : Next::leave;
    if (key == 144) { // Alt-Q: back where the thread started
        if (s.thread_anchor)
            s.base->current_message = s.thread_anchor;
        s.thread_anchor = 0;
        return Next::show;
    }
    if (key == ctrl('R') &&
        !(s.base->current_area_entry.attr & (msgbase::area_echo | msgbase::area_alt_echo))) {
        ui::show_note(" Not an echo message ");
        ui::wait_key_and_dismiss();
        return Next::show;
    }
    if (step_colour(s, key))
        return Next::show;
    if (key == 0)
        return Next::leave_unsaved;
    static const int later[] = {
        key_f8,    158,       key_f9, 166,     key_f2,    key_f6,   ctrl('L'), key_ctrl_f1 + 5,
        ctrl('F'), ctrl('B'), 161,    176,     'R',       key_f5,   'W',       key_f4,
        ctrl('R'), key_f3,    key_f7, key_f10, ctrl('E'), ctrl('K')};
    for (int k : later)
        if (k == key) {
            // Until threads can be followed, their keys start none.
            if (key == ctrl('F') || key == ctrl('B') || key == 161 || key == 176)
                s.thread_anchor = 0;
            return not_yet_here();
        }
    return Next::leave_unsaved;
}

bool keeps_thread(int key) {
    return key == ctrl('F') || key == ctrl('B') || key == 161 || key == 176 || key == 144;
}

} // namespace

void read_area(Session &s, bool personal, bool tour) {
    ReaderRun r{s, personal, tour};
    if (!enter_area(r))
        return;
    bool in_place = false;
    for (;;) {
        if (!in_place)
            show_screen(s, r.highest);
        in_place = false;
        mark_read_if_for_user(s);
        const int key = view_message(s, r.highest, personal);
        if (!keeps_thread(key))
            s.thread_anchor = 0;
        const Next next = act(r, key);
        if (next == Next::leave) {
            store_highest(r);
            return;
        }
        if (next == Next::leave_unsaved)
            return;
        in_place = next == Next::show_in_place;
        (void)msgbase::read_header(*s.base, false);
    }
}

} // namespace reader
