// The screen toolkit as the program's way of speaking to the user: the message base's
// reporter pointed at pop-ups and waits.
#pragma once

namespace app {

// Fills msgbase::reporter() with the pop-ups and the wait.
void install_ui_reporter();

} // namespace app
