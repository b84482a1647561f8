// The program's entry: builds ProgramState in its fixed order, runs the optional mail
// pass and the main menu, and gives the exit code. The screen and the commands it calls
// come in through StartupHooks so tests run it without a terminal.
#pragma once

#include "app/program_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace app {

enum ExitCode : int {
    exit_normal = 0, // also after Ctrl-Break
    exit_missing_identity = 1,
    exit_no_line_table = 1,
    exit_config_failed = 3,
    exit_no_lastread_memory = 254,
};

struct ScreenSize {
    std::uint16_t columns = 80;
    std::uint16_t rows = 25;
};

struct StartupHooks {
    bool (*open_screen)();       // takes the terminal; true when it is monochrome
    void (*install_break)();     // Ctrl-Break ends the program at once with exit code 0
    void (*load_help)();         // finds and loads brevora.hlp
    bool (*detect_mouse)();      // unless NOMOUSE
    ScreenSize (*screen_size)(); // what the terminal reports
    void (*set_screen_size)(ScreenSize size); // as configured or detected
    void (*wait_key)();                       // a key or click, after the fatal messages
    void (*close_pending_popup)();
    void (*main_menu)(ProgramState &state);
    void (*import_mail)(ProgramState &state, bool pause_after_totals);
    void (*export_mail)(ProgramState &state, bool pause_after_totals);
    void (*close_screen)(); // on every end but Ctrl-Break: gives the terminal back
};

// The real screen, help, menu and mail passes.
[[nodiscard]] StartupHooks default_startup_hooks();

// Everything from the command-line arguments (after the program name) to the end of the
// run. Returns the exit code; Ctrl-Break ends the process on its own.
[[nodiscard]] int run_brevora(const std::vector<std::string> &args, ProgramState &state,
                              const StartupHooks &hooks);

} // namespace app
