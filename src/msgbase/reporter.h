// How the message base speaks to the user without knowing of windows: app/ points these
// at the pop-ups of the screen toolkit, batch mode at console lines, tests at a recorder.
// Console text does not come through here: it takes platform's output road.
#pragma once

#include <string_view>

namespace msgbase {

struct Reporter {
    void (*error)(std::string_view text); // an error pop-up, left on the screen
    void (*note)(std::string_view text);  // a note pop-up, left on the screen
    void (*close_popup)();                // removes the pending pop-up
    void (*wait)();                       // waits for a key or click, then dismisses
};

// The reporter in use; until app/ sets one, pop-ups are lines on the output road.
Reporter &reporter();
[[nodiscard]] Reporter console_reporter();

} // namespace msgbase
