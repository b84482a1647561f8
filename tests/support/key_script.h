// Keys for the headless terminal handed out one at a time when the program waits, with the
// screen recorded before each: the key script of the screen tests.
#pragma once

#include "ui/screen.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The whole screen as text, a row a line, trailing blanks removed.
inline std::string screen_text() {
    std::string all;
    for (int r = 0; r < ui::screen().height; ++r) {
        std::string row = ui::screen_row_text(r);
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        all += row + "\n";
    }
    return all;
}

struct KeyScript {
    std::deque<int> keys;
    std::vector<std::string> screens; // the screen as it was when each key was given
    int dry = 0;

    // Called on each empty poll: the next key once `polls` came in a row, so that a wait
    // gets it and a check for typed-ahead keys (one poll) does not.
    [[nodiscard]] std::optional<int> next_when_idle(int polls) {
        if (keys.empty() || ++dry < polls)
            return std::nullopt;
        dry = 0;
        screens.push_back(screen_text());
        const int key = keys.front();
        keys.pop_front();
        return key;
    }
};

} // namespace test_support
