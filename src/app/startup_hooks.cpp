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

void load_help_file(void *) {
    ui::load_help(ui::find_help_file(help_data_dirs()));
}

bool terminal_mouse(void *) {
    bool present = ui::terminal().has_mouse();
    ui::set_mouse_present(present);
    if (present)
        ui::hide_pointer();
    return present;
}

ScreenSize terminal_size(void *) {
    ScreenSize size;
    screen_detected_size(size.columns, size.rows);
    return size;
}

void set_size(void *, ScreenSize size) {
    screen_set_size(size.columns, size.rows);
}

void follow_size(void *, ScreenSize started) {
    ui::screen_follow_terminal(started.columns, started.rows);
}

const char *terminal_problem(void *) {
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

const char *screen_size_problem(void *, ScreenSize size) {
    if (!ui::screen_interactive() ||
        (size.columns >= min_screen_columns && size.rows >= min_screen_rows))
        return nullptr;
    static std::string line;
    line = "brevora: the screen is " + std::to_string(size.columns) + "x" +
           std::to_string(size.rows) + "; it needs at least " + std::to_string(min_screen_columns) +
           " columns and " + std::to_string(min_screen_rows) + " rows\n";
    return line.c_str();
}

bool open_screen(void *) {
    return screen_start();
}

void install_break(void *) {
    screen_install_break();
}

void wait_key(void *) {
    ui::wait_key_and_dismiss();
}

void close_pending_popup(void *) {
    ui::close_pending_popup();
}

void run_main_menu(void *, ProgramState &state) {
    main_menu(state);
}

void import_mail(void *, ProgramState &state, bool pause_after_totals) {
    run_mail_import(state, pause_after_totals);
}

void export_mail(void *, ProgramState &state, bool pause_after_totals) {
    run_mail_export(state, pause_after_totals);
}

void close_screen(void *) {
    screen_finish();
}

} // namespace

StartupHooks default_startup_hooks() {
    StartupHooks h{};
    h.terminal_problem = terminal_problem;
    h.screen_size_problem = screen_size_problem;
    h.open_screen = open_screen;
    h.install_break = install_break;
    h.load_help = load_help_file;
    h.detect_mouse = terminal_mouse;
    h.screen_size = terminal_size;
    h.set_screen_size = set_size;
    h.follow_terminal_size = follow_size;
    h.wait_key = wait_key;
    h.close_pending_popup = close_pending_popup;
    h.main_menu = run_main_menu;
    h.import_mail = import_mail;
    h.export_mail = export_mail;
    h.close_screen = close_screen;
    return h;
}

} // namespace app
