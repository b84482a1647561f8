// The mini text editor over the program state: for the main menu's text editor line and
// for composing, whose hook carries only the work file's name.
#pragma once

#include "app/program_state.h"

#include <string>

namespace app {

// Edits `file` with the mini editor: FKEY commands, wrap and origin toggles and the
// current header come from the state.
void run_mini_editor(ProgramState &state, const std::string &file);

// For hooks that take only a file name (the writer's `run_editor`): the state they
// edit over, set once at start-up.
void set_editor_state(ProgramState *state);
void run_mini_editor_on(const std::string &file);

// "File to edit:", then TEXTEDITOR with the name, or the mini editor without it.
void edit_text_file(ProgramState &state);

} // namespace app
