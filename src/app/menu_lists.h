// The main menu's lines that pick from lists: the area, the own address, the user name and
// the message path, and the message scanner, each over the program state.
#pragma once

#include "state/program_state.h"

namespace app {

// Picks an area from the area list; a new area is counted and positioned on its first new
// message, an unchanged one selected and counted again.
void menu_area_list(ProgramState &state);
void menu_choose_address(ProgramState &state);
void menu_choose_user_name(ProgramState &state);
void menu_choose_path(ProgramState &state);
void menu_message_scanner(ProgramState &state);

} // namespace app
