// The scanner pages by message numbers, not by screens drawn, so the last screen is
// always full and ends with the area's last message.
#include "reader/message_scanner.h"

#include "ui/form.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace reader {

namespace {

// Asks for a starting message, then shows full screens of three-row message entries until Escape
// or Space. Each key is turned by scanner_next_screen into the number of the next first message,
// with 0 meaning that the key does nothing and the wait goes on. That calculation needs the count
// draw_screen really drew as well as the count that fits, and neither touches the current message.
// A change of terminal size reopens the window and draws again from the same first message.
int upper(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// Reads leading digits after any spaces and gives 0 for an empty field or a number above 65535.
// Capping at 100000 keeps a long run of digits from overflowing while still counting as too large.
std::uint16_t parse_number(const char *text) {
    while (*text == ' ')
        ++text;
    unsigned long n = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        n = std::min<unsigned long>(n * 10 + static_cast<unsigned long>(*text - '0'), 100000);
    return n > 0xffff ? 0 : static_cast<std::uint16_t>(n);
}

// The first message to show, or 0 on Escape.
std::uint16_t ask_first_message(Session &s) {
    const msgbase::MessageBaseState &b = *s.base;
    ui::OwnedWindow owned = ui::open_window(3, screen_height() - 7, 5, 32);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return 0;
    ui::set_frame_style(w, 1);
    ui::set_window_title(w, " Message Scanner ");
    ui::show_window(w);
    ui::window_gotoxy(w, 0, 0);
    ui::window_puts(w, " F10 to scan or ESC to abort");
    char label[32];
    std::snprintf(label, sizeof label, "From (1-%05u):", static_cast<unsigned>(b.message_count));
    ui::put_label(w, 1, 2, label);
    // The last-read pointer is offered as the start only when messages follow it: in an area of
    // 500, a pointer of 120 offers 120, but 500 or 0 offers 1.
    const std::uint16_t pointer = msgbase::lastread_get(*s.lastread, b.current_area);
    char number[6];
    std::snprintf(number, sizeof number, "%u",
                  static_cast<unsigned>(pointer > 0 && pointer < b.message_count ? pointer : 1));
    ui::FormField *f = ui::add_field(w, 17, 2, "_____", number, 'N');
    ui::set_field_help(f, "low       ", 40, 6);
    ui::pad_fields(w);
    std::uint16_t chosen = 0;
    for (;;) {
        const int key = ui::run_form(w);
        if (key == ui::key_escape)
            break;
        if (key != ui::key_f10)
            continue;
        // The form edits the number buffer in place; its six bytes hold five digits and the
        // terminator.
        chosen = parse_number(number);
        if (chosen >= 1 && chosen <= b.message_count)
            break;
        // Cleared so that Escape after a refused number returns 0 and not that number.
        chosen = 0;
        ui::show_error(" Invalid. ");
        ui::wait_input_and_dismiss();
    }
    return chosen;
}

// Draws the messages from `first`; how many fit.
int draw_screen(Session &s, ui::PopupWindow *w, std::uint16_t first, int per_screen) {
    const msgbase::MessageBaseState &b = *s.base;
    // Takes away the key note left over from the previous screen before the window is redrawn.
    ui::close_pending_popup();
    ui::clear_window(w);
    ui::window_gotoxy(w, 0, 0);
    auto scan = msgbase::header_scan_open(b.current_path, b.current_area);
    if (!scan)
        return 0;
    msgbase::MessageHeader h;
    int shown = 0;
    // Counts in unsigned because a 16-bit number would wrap to 0 after message 65535 and the end
    // test would never fail.
    for (unsigned n = first; shown < per_screen && n <= b.message_count; ++n) {
        if (!msgbase::header_scan_read(*scan, static_cast<std::uint16_t>(n), h))
            break;
        ui::window_printf(w, "%s%05u Subj: ", shown ? "\n" : "", n);
        window_put_header_field(w, h.subj, b.current_area, 63);
        ui::window_puts(w, "\nFm: ");
        window_put_header_field(w, h.from, b.current_area, 32);
        ui::window_puts(w, " To: ");
        window_put_header_field(w, h.to, b.current_area, -1, false);
        ui::window_putc(w, '\n');
        ui::window_printf(w, "%s %s", h.date.c_str(), msgbase::header_attribute_picture(h).c_str());
        ++shown;
    }
    msgbase::header_scan_close(*scan);
    return shown;
}

// With 100 messages and 7 to a screen this gives 94, so 94 to 100 are shown; an area of 5 gives 1.
std::uint16_t last_screen(std::uint16_t count, int per_screen) {
    return static_cast<std::uint16_t>(std::max(1, count - per_screen + 1));
}

} // namespace

std::uint16_t scanner_next_screen(int key, std::uint16_t first, int shown, int per_screen,
                                  std::uint16_t count) {
    const int next = first + shown;
    switch (key) {
    case ui::key_enter:
    case ui::key_page_down:
        if (next > count)
            return 1;
        // When what remains fits on one screen, the screen is moved back to be full: after 88 to
        // 94 of 100, the next starts at 94 and not 95.
        if (count - next + 1 <= per_screen)
            return last_screen(count, per_screen);
        return static_cast<std::uint16_t>(next);
    case '-':
    case ui::key_page_up:
        // True on a full screen starting at message 1, so paging up from there wraps to the end.
        if (next <= per_screen + 1)
            return last_screen(count, per_screen);
        // On a full screen next is one screen past first, so two screens are taken off: from 20
        // with 7 shown, 27 - 14 gives 13. Near the start the result is held at 1.
        return static_cast<std::uint16_t>(std::max(1, next - 2 * per_screen));
    case ui::key_home:
        return 1;
    case ui::key_end:
        return last_screen(count, per_screen);
    default:
        return 0;
    }
}

void message_scanner(Session &s) {
    const msgbase::MessageBaseState &b = *s.base;
    std::uint16_t first = ask_first_message(s);
    if (first == 0)
        return;
    char title[32];
    std::snprintf(title, sizeof title, " Scanning Area#%u ", static_cast<unsigned>(b.current_area));
    // The whole screen, taken again when the terminal changes size.
    const auto open = [&title] {
        ui::OwnedWindow owned = ui::open_window(0, 0, screen_height(), screen_width());
        if (ui::PopupWindow *w = owned.get()) {
            ui::set_frame_style(w, 1);
            ui::set_window_title(w, title);
            ui::show_window(w);
        }
        return owned;
    };
    ui::OwnedWindow owned = open();
    unsigned laid_out = ui::screen_size_serial();
    for (;;) {
        ui::PopupWindow *w = owned.get();
        if (!w)
            return;
        // Two rows go to the frame and three to each message, so 25 rows hold 7 messages; a very
        // low screen still tries one.
        const int per_screen = std::max(1, (screen_height() - 2) / 3);
        const int shown = draw_screen(s, w, first, per_screen);
        std::uint16_t next = 0;
        while (next == 0) {
            ui::show_note(" PageUp/Dn, Home, End, ESC ");
            int key = 0;
            {
                const ui::ResizeKeyScope follow_size(laid_out);
                key = upper(ui::wait_prompt_key(ui::pending_popup()));
            }
            if (key == ui::key_resized) {
                ui::close_pending_popup();
                laid_out = ui::screen_size_serial();
                // The old window is closed before the new one opens, so the two never overlap on
                // the screen.
                owned.reset();
                owned = open();
                // A nonzero next also serves as the redraw request, keeping the same first message
                // at the new size.
                next = first;
                break;
            }
            if (key == ui::key_escape || key == ' ') {
                ui::close_pending_popup();
                return;
            }
            next = scanner_next_screen(key, first, shown, per_screen, b.message_count);
            if (next == 0)
                ui::beep();
        }
        first = next;
    }
}

} // namespace reader
