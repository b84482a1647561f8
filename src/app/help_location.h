// Where the help file shipped with the programs lies when it is not in the current
// directory or along PATH.
#pragma once

#include <string>
#include <vector>

namespace app {

// Beside the program, in its installed data directory (relative to the program and the
// configured one), and in the source tree's data/ for a program run from its build tree.
[[nodiscard]] std::vector<std::string> help_data_dirs();

} // namespace app
