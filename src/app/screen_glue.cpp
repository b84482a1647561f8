// Connecting start-up's console and reports to the screen toolkit.
#include "app/screen_glue.h"

#include "app/ui_reporter.h"
#include "msgbase/reporter.h"
#include "platform/break_exit.h"
#include "terminal/terminal_ncurses.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace app {

bool screen_start() {
    // The open screen takes the output road: the console interpreter on a terminal, plain
    // text with the screen sequences removed without one. The pop-ups then stay lines.
    ui::screen_open(platform::open_terminal());
    if (!ui::screen_interactive())
        return false;
    install_ui_reporter();
    return ui::screen().monochrome;
}

void screen_detected_size(std::uint16_t &columns, std::uint16_t &rows) {
    columns = static_cast<std::uint16_t>(ui::screen().width);
    rows = static_cast<std::uint16_t>(ui::screen().height);
}

void screen_set_size(std::uint16_t columns, std::uint16_t rows) {
    const ui::Screen &s = ui::screen();
    // Resizing keeps the start-up lines already on the screen.
    if (s.width != columns || s.height != rows)
        ui::screen_resize(columns, rows);
}

void screen_install_break() {
    if (!ui::screen_interactive())
        platform::install_break_exit("\x1b[2J", 0);
}

void screen_finish() {
    ui::screen_close();
    msgbase::reporter() = msgbase::console_reporter();
}

} // namespace app
