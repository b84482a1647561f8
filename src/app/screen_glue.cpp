// Connecting start-up's console and reports to the screen toolkit.
#include "app/screen_glue.h"

#include "app/console.h"
#include "app/ui_reporter.h"
#include "msgbase/reporter.h"
#include "platform/break_exit.h"
#include "platform/terminal.h"
#include "ui/ansi_console.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <string>

namespace app {
namespace {

void screen_out(std::string_view text) {
    ui::console_write(text, platform::OutputStream::out);
}
void screen_err(std::string_view text) {
    ui::console_write(text, platform::OutputStream::err);
}

} // namespace

bool screen_start() {
    ui::screen_open(platform::open_terminal());
    // The console interpreter also serves without a terminal: it prints plain text with
    // the screen sequences removed. The pop-ups then stay plain lines.
    console() = Console{screen_out, screen_err};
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
    console() = standard_console();
    msgbase::reporter() = msgbase::console_reporter();
}

} // namespace app
