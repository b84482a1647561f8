// The mini text editor over the program state: for the main menu's text editor line and
// for composing (the writer's editor hook).
#pragma once

#include "app/environment.h"

#include <string>

namespace app {

// Edits `file` with the mini editor: FKEY commands, wrap and origin toggles and the
// current header come from the state; Ctrl-E runs the writer's header form.
void run_mini_editor(Environment &env, msgbase::MessageBaseState &base, const std::string &file);

// "File to edit:", then TEXTEDITOR with the name, or the mini editor without it.
void edit_text_file(Environment &env);

} // namespace app
