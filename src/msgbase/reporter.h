// How the message base speaks to the user without knowing of windows: app/ points these
// at the pop-ups of the screen toolkit, batch mode at console lines, tests at a recorder.
#pragma once

#include <string_view>

namespace msgbase {

struct Reporter {
    void (*error)(std::string_view text);        // an error pop-up, left on the screen
    void (*note)(std::string_view text);         // a note pop-up, left on the screen
    void (*close_popup)();                       // removes the pending pop-up
    void (*wait)();                              // waits for a key or click, then dismisses
    void (*error_output)(std::string_view line); // a line on the error output
    void (*console)(std::string_view text);      // plain console text (progress lines)
};

// The reporter in use; until app/ sets one, everything goes to the standard streams.
Reporter &reporter();
[[nodiscard]] Reporter console_reporter();

} // namespace msgbase
