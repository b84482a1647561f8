// `brevutil config --check`: what in a configuration file would not do what its writer
// meant, since the reader itself ignores unknown keywords and clamps numbers silently.
#pragma once

#include "msgbase/net_address.h"

#include <optional>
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

// A strictly written address (digits and separators only, zone above 0, a domain of
// letters, digits, "-" and "_"); nothing for anything else.
[[nodiscard]] std::optional<msgbase::NetAddress> parse_strict_address(std::string_view text);
// A name that can stand on a configuration line: 1 to 35 printable characters, no ";" first.
[[nodiscard]] bool is_usable_name(std::string_view name);

// Whether the check has a rule for the keyword (for some the rule is that anything goes).
[[nodiscard]] bool is_checked_keyword(std::string_view keyword);

// The known keyword nearest to `word` when it is close enough to be a slip; empty if none.
[[nodiscard]] std::string nearest_keyword(std::string_view word);

} // namespace app
