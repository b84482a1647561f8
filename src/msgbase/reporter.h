// How the message base speaks to the user without knowing of windows: app/ points these
// at the pop-ups of the screen toolkit, batch mode at console lines, tests at a recorder.
// Console text does not come through here: it takes platform's output road.
#pragma once

#include <string_view>

namespace msgbase {

struct Reporter {
    // Handed to every hook as its first argument: what the one who set it runs them over.
    void *context = nullptr;
    void (*error)(void *context, std::string_view text) = nullptr; // an error pop-up, left up
    void (*note)(void *context, std::string_view text) = nullptr;  // a note pop-up, left up
    void (*close_popup)(void *context) = nullptr;                  // removes the pending pop-up
    void (*wait)(void *context) = nullptr; // waits for a key or click, then dismisses
};

// The reporter in use; until app/ sets one, pop-ups are lines on the output road.
Reporter &reporter();
[[nodiscard]] Reporter console_reporter();

// The reporter in use, each hook given its context.
void report_error(std::string_view text);
void report_note(std::string_view text);
void report_close_popup();
void report_wait();

} // namespace msgbase
