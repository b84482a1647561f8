// Running other programs with the terminal handed over: the screen, cursor and working
// directory are exactly as before when the child ends.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs a command line through the command interpreter; an empty command starts the
// interactive interpreter. Shows " Not enough memory " and runs nothing when the screen
// cannot be saved.
void ShellOut(const std::string &command);
// The same hand-over around a batch file, its arguments passed separately; the result
// as SpawnCommand gives it, or -1 when nothing ran.
[[nodiscard]] int shell_out_batch(const std::string &script, const std::vector<std::string> &args);
// Runs one command line: 1 for an empty command, else the child's exit code (low 8 bits).
[[nodiscard]] int SpawnCommand(const std::string &command);

} // namespace app
