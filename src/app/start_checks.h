// Start-up steps with rules of their own: the start area, the inbound mail check and
// sizing the line table.
#pragma once

#include "state/program_state.h"

#include <string>

namespace app {

// Positions on the START area with its last-read pointer and reads its header.
void select_start_area(ProgramState &state);

// Whether the inbound directory holds a packet or a day-of-week bundle.
[[nodiscard]] bool inbound_has_mail(const std::string &inbound);

// Takes storage for LINES + 1 line references, halving LINES while memory is short.
// False when even 257 entries do not fit.
[[nodiscard]] bool allocate_line_table(ProgramState &state);

} // namespace app
