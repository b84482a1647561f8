// The program's entry: builds ProgramState in its fixed order, runs the optional mail
// pass and the main menu, and gives the exit code. The screen and the commands it calls
// come in through StartupHooks so tests run it without a terminal.
#pragma once

#include "state/program_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace app {

enum ExitCode : int {
    exit_normal = 0, // also after Ctrl-Break
    exit_missing_identity = 1,
    exit_no_line_table = 1,
    exit_unusable_terminal = 1,
    exit_config_failed = 3,
    exit_lastread_unsaved = 1,
    exit_no_lastread_memory = 254,
};

struct ScreenSize {
    std::uint16_t columns = 80;
    std::uint16_t rows = 25;
};

// The smallest screen everything is drawn on in full.
inline constexpr std::uint16_t min_screen_columns = 80;
inline constexpr std::uint16_t min_screen_rows = 20;

struct StartupHooks {
    // Handed to every hook as its first argument: what the caller runs them over.
    void *context = nullptr;
    // Before anything else: why the terminal cannot show the screen, or null. Runs
    // without a terminal (from cron) are never refused.
    const char *(*terminal_problem)(void *context) = nullptr;
    // After the screen is sized: why it is too small to draw, or null.
    const char *(*screen_size_problem)(void *context, ScreenSize size) = nullptr;
    bool (*open_screen)(void *context);   // takes the terminal; true when it is monochrome
    void (*install_break)(void *context); // Ctrl-Break ends the program at once with exit code 0
    void (*load_help)(void *context);     // finds and loads brevora.hlp
    bool (*detect_mouse)(void *context);  // unless NOMOUSE
    ScreenSize (*screen_size)(void *context);                // what the terminal reports
    void (*set_screen_size)(void *context, ScreenSize size); // as configured or detected
    // No size configured: the screen follows the terminal from now on (null: it keeps it).
    void (*follow_terminal_size)(void *context, ScreenSize started) = nullptr;
    void (*wait_key)(void *context); // a key or click, after the fatal messages
    void (*close_pending_popup)(void *context);
    void (*main_menu)(void *context, ProgramState &state);
    void (*import_mail)(void *context, ProgramState &state, bool pause_after_totals);
    void (*export_mail)(void *context, ProgramState &state, bool pause_after_totals);
    void (*close_screen)(void *context); // on every end but Ctrl-Break: gives the terminal back
};

// The real screen, help, menu and mail passes.
[[nodiscard]] StartupHooks default_startup_hooks();

// Everything from the command-line arguments (after the program name) to the end of the
// run. Returns the exit code; Ctrl-Break ends the process on its own.
[[nodiscard]] int run_brevora(const std::vector<std::string> &args, ProgramState &state,
                              const StartupHooks &hooks);

} // namespace app
