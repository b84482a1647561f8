// The hooks of a real run: the screen toolkit, the help file, the menu and the mail passes.
#include "app/mail_pass.h"
#include "app/main_menu.h"
#include "app/screen_glue.h"
#include "app/startup.h"
#include "config/help_location.h"
#include "platform/environment.h"
#include "terminal/terminal_ncurses.h"
#include "ui/help.h"
#include "ui/help_file.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <string>

namespace app {
namespace {

void load_help_file() {
    ui::load_help(ui::find_help_file(help_data_dirs()));
}

bool terminal_mouse() {
    bool present = ui::terminal().has_mouse();
    ui::set_mouse_present(present);
    if (present)
        ui::hide_pointer();
    return present;
}

ScreenSize terminal_size() {
    ScreenSize size;
    screen_detected_size(size.columns, size.rows);
    return size;
}

void set_size(ScreenSize size) {
    screen_set_size(size.columns, size.rows);
}

void follow_size(ScreenSize started) {
    ui::screen_follow_terminal(started.columns, started.rows);
}

const char *terminal_problem() {
    if (!platform::standard_streams_are_terminals())
        return nullptr;
    const platform::TerminalType type = platform::terminal_type_check();
    if (type == platform::TerminalType::usable)
        return nullptr;
    static std::string line;
    const auto term = platform::env_get("TERM");
    const std::string named = term && !term->empty() ? "TERM=" + *term : "TERM (not set)";
    line = "brevora: the terminal type " + named +
           (type == platform::TerminalType::unknown ? " is unknown" : " cannot move the cursor") +
           "; run it in a full-screen terminal, for example with TERM=xterm-256color\n";
    return line.c_str();
}

const char *screen_size_problem(ScreenSize size) {
    if (!ui::screen_interactive() ||
        (size.columns >= min_screen_columns && size.rows >= min_screen_rows))
        return nullptr;
    static std::string line;
    line = "brevora: the screen is " + std::to_string(size.columns) + "x" +
           std::to_string(size.rows) + "; it needs at least " + std::to_string(min_screen_columns) +
           " columns and " + std::to_string(min_screen_rows) + " rows\n";
    return line.c_str();
}

} // namespace

StartupHooks default_startup_hooks() {
    StartupHooks h{};
    h.terminal_problem = terminal_problem;
    h.screen_size_problem = screen_size_problem;
    h.open_screen = screen_start;
    h.install_break = screen_install_break;
    h.load_help = load_help_file;
    h.detect_mouse = terminal_mouse;
    h.screen_size = terminal_size;
    h.set_screen_size = set_size;
    h.follow_terminal_size = follow_size;
    h.wait_key = ui::wait_key_and_dismiss;
    h.close_pending_popup = ui::close_pending_popup;
    h.main_menu = main_menu;
    h.import_mail = run_mail_import;
    h.export_mail = run_mail_export;
    h.close_screen = screen_finish;
    return h;
}

} // namespace app
