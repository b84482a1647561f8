// The main menu's scans over all tracked areas: new mail, or mail to the user.
#pragma once

#include "app/environment.h"
#include "state/program_state.h"

namespace app {

void scan_all_areas(Environment &env, bool personal);

// The first message from `from` on addressed to the user, or 0.
[[nodiscard]] std::uint16_t first_message_to_user(ProgramState &state, std::uint16_t from);

} // namespace app
