// Running other programs and waiting for them.
#pragma once

#include "platform/shell_command.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Runs a command line through the command interpreter ("-c"), its values in the child's
// environment; the exit code, or -1 when it could not be started.
[[nodiscard]] int run_command(const ShellCommand &command);
// Runs a program with separate arguments, searched along PATH; never through a shell.
[[nodiscard]] int run_program(const std::string &program, const std::vector<std::string> &args);
// Runs a batch file as a shell script, its arguments passed separately.
[[nodiscard]] int run_batch(const std::string &script, const std::vector<std::string> &args);
// Runs a program with standard input fed from data; for the print spooler.
[[nodiscard]] int run_program_with_input(const std::string &program,
                                         const std::vector<std::string> &args,
                                         const std::string &data);
// A program fed from data whose output (standard output and errors) is kept rather than
// written over the screen, and that may be given up while it runs: `give_up` is asked
// about every tenth of a second, and a true answer ends the program.
struct CapturedRun {
    int code = -1; // the exit code; -1 when it could not be started
    bool given_up = false;
    std::string output; // its first few kilobytes
};
[[nodiscard]] CapturedRun run_program_captured(const std::string &program,
                                               const std::vector<std::string> &args,
                                               std::string_view data, bool (*give_up)());
// Becomes the program at path (no PATH search, no shell), keeping the process id, the
// terminal and the standard streams; returns -1 only when that could not be done.
[[nodiscard]] int replace_process(const std::string &path, const std::vector<std::string> &args);
// Quotes a value for a POSIX shell command line the program writes itself; a line the
// sysop wrote takes values through shell_command_add_value.
[[nodiscard]] std::string shell_quote(const std::string &value);

} // namespace platform
