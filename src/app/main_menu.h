// The main menu: the program's home screen, run once by start-up until the user leaves.
#pragma once

namespace app {

struct ProgramState;

void main_menu(ProgramState &state);

} // namespace app
