// The parsed configuration as text, one keyword line per value, for brevutil and tests.
#pragma once

#include "config/config.h"

#include <string>

namespace app {

// Lines "KEYWORD value" for every keyword of the table, in its order; bytes outside
// printable ASCII are written as \xNN, flags as on/off, lists one line per entry in order.
[[nodiscard]] std::string describe_configuration(const Configuration &c);

} // namespace app
