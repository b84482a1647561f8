// Placeholder until the menu exists: leaving at once quits without saving anything.
#include "app/main_menu.h"

namespace app {

void main_menu(ProgramState &) {}

} // namespace app
