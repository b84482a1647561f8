// Running other programs with the terminal handed over: the screen, cursor and working
// directory are exactly as before when the child ends. With SWAP on, the child runs after
// the program's memory is "swapped out": on Linux nothing needs freeing, so only the swap
// file is made and removed around the child, with the messages and results users know.
#pragma once

#include "platform/shell_command.h"

#include <string>
#include <vector>

namespace app {

struct Settings;

struct SwapSettings {
    bool swap = false;
    bool use_ems = false;
    char drive = 'C';                  // kept from the configuration; Linux has no drives
    std::string file = "BrevSwap.$#$"; // made in the current directory unless it holds a path
};

// What apply_configuration set from SWAP, USEEMS, SWAPDRIVE and SWAPFILE.
SwapSettings &swap_settings();
[[nodiscard]] SwapSettings swap_settings_from(const Settings &settings);

// Runs a command line through the command interpreter; an empty command starts the
// interactive interpreter. Shows " Not enough memory " and runs nothing when the screen
// cannot be saved.
void ShellOut(const platform::ShellCommand &command);
// ShellOut that says whether the command ran: false, after the error " Can't run NAME "
// was shown and a key waited for, when nothing could be started (no such program, not
// executable). The interactive interpreter always counts as run.
[[nodiscard]] bool shell_out_ran(const platform::ShellCommand &command);
// The same hand-over around a batch file, its arguments passed separately; the script's
// exit code (low 8 bits), or -1 when nothing ran (the error is shown).
[[nodiscard]] int shell_out_batch(const std::string &script, const std::vector<std::string> &args);

// One command line, the low 8 bits of: 1 for an empty command; with SWAP on, 99 when the
// program is found neither here nor along PATH, 1 when the swap-out failed, the error
// code when the child could not be started; else the child's exit code.
[[nodiscard]] int SpawnCommand(const platform::ShellCommand &command);
// Runs program with the argument text while swapped out: -1 when no swap file could be
// made (the caller runs the command unswapped), 0 when the child ran (its exit code is
// then last_child_exit_code()), 1 when writing the image failed, or the start's error code.
[[nodiscard]] int SwapAndExec(const std::string &program, const std::string &arguments,
                              const platform::ShellCommand::Values &values = {},
                              const std::string &directory = "");
[[nodiscard]] int last_child_exit_code();

} // namespace app
