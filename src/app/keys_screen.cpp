// The key screen of brevutil keys: shows the key code and name of every key pressed, and
// the button and cell of mouse presses, so a user can see what their terminal sends. Esc
// twice leaves. It lives in brevora, which links the terminal library; brevutil hands over.
#include "app/keys_screen.h"

#include "terminal/terminal_ncurses.h"
#include "ui/ansi_console.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <algorithm>
#include <cstdio>

namespace {

const char *const button_names[] = {"left", "right", "middle"};

ui::OwnedWindow open_key_window() {
    const ui::Screen &s = ui::screen();
    int width = std::min(64, s.width);
    ui::OwnedWindow owned = ui::open_window((s.width - width) / 2, 1, s.height - 3, width);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return owned;
    ui::set_frame_style(w, 1);
    ui::set_window_colours(w, ui::slot_all, 1, 15, 0);
    ui::set_window_colours(w, ui::slot_title, 1, 14, 0);
    ui::set_window_title(w, " brevutil keys ");
    ui::show_window(w);
    ui::window_printf(w, " Press keys or click; Esc twice leaves. %s: Scroll Lock.",
                      platform::keys::key_name(ui::scroll_lock_key).c_str());
    return owned;
}

void show_status() {
    ui::Screen &s = ui::screen();
    std::uint8_t saved = s.text_attribute;
    s.text_attribute = 0x70;
    char line[48];
    std::snprintf(line, sizeof line, " Scroll Lock %-3s ", ui::scroll_lock_on() ? "on" : "off");
    static_cast<void>(ui::put_string_at(2, s.height, line));
    s.text_attribute = saved;
}

void show_input(ui::PopupWindow *w, const ui::KeyOrPress &in) {
    if (in.press) {
        const auto &p = *in.press;
        ui::window_printf(w, "\n mouse %-6s  column %3d  row %3d", button_names[p.button % 3],
                          p.column, p.row);
    } else {
        ui::window_printf(w, "\n key %5d  %s", in.key, platform::keys::key_name(in.key).c_str());
    }
}

} // namespace

namespace app {

int run_keys_screen() {
    platform::Terminal t = platform::open_terminal();
    if (!t.interactive) {
        std::fprintf(stderr, "brevutil keys: standard input and output must be a terminal\n");
        return 1;
    }
    ui::screen_open(t);
    ui::set_mouse_present(t.has_mouse());
    ui::screen().text_attribute = 0x17;
    ui::clear_screen();
    ui::OwnedWindow window = open_key_window();
    ui::set_idle_hook(show_status); // the Scroll Lock key itself never reaches us
    int escapes = 0;
    while (escapes < 2) {
        ui::KeyOrPress in = ui::wait_key_or_press();
        show_input(window.get(), in);
        escapes = !in.press && in.key == ui::key_escape ? escapes + 1 : 0;
    }
    ui::set_idle_hook(nullptr);
    window.reset();
    ui::screen_close();
    return 0;
}

} // namespace app
