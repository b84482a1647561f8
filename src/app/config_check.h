// `brevutil config --check`: what in a configuration file would not do what its writer
// meant, since the reader itself ignores unknown keywords and clamps numbers silently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ConfigProblem {
    unsigned line = 0; // 1-based; 0 for what the whole file lacks
    std::string text;
};

// Checks every line of the file's text; folders are looked for from the current directory,
// as the programs use them.
[[nodiscard]] std::vector<ConfigProblem> check_configuration_text(std::string_view text);

// The known keyword nearest to `word` when it is close enough to be a slip; empty if none.
[[nodiscard]] std::string nearest_keyword(std::string_view word);

} // namespace app
