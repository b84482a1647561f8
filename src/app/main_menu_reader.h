// The main menu's bridge to the reader: a reader session over the program state, run and
// then written back, and the area change.
#pragma once

#include "app/environment.h"
#include "reader/session.h"
#include "state/program_state.h"

#include <string>
#include <vector>

namespace app {

// read_area on the current area with the reader's view of the state.
void run_reader(Environment &env, bool personal, bool tour);

// The reader's view of the state, for the reader's dialogs used outside it.
[[nodiscard]] reader::Session reader_session(Environment &env);
// Only the position part of it (base, tables, identity), for lists and dialogs that
// neither write nor lay out text.
[[nodiscard]] reader::Session position_session(ProgramState &state);

// The reader's hook for "is this message to the user", over the state's rule.
[[nodiscard]] bool addressed_to_user(void *context, msgbase::MessageHeader &header,
                                     const std::vector<std::string> &user_names,
                                     std::uint16_t user_number);

// Area change: select the area, count its messages.
void change_area(ProgramState &state, std::uint16_t area);

} // namespace app
