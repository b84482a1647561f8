// Where the help file shipped with the programs lies when it is not in the current
// directory or along PATH.
#pragma once

#include <string>
#include <vector>

namespace app {

// Beside the program and in its data directory, relative to the program (installed, or in
// its build tree) and the configured one.
[[nodiscard]] std::vector<std::string> help_data_dirs();

} // namespace app
