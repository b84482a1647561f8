// A headless screen for the utility screens, and keys given only when the program waits,
// with the screen recorded before each key.
#pragma once

#include "ui/headless_screen.h"
#include "ui/help.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace tools_test {

struct Script {
    std::deque<int> keys;
    std::vector<std::string> screens;
    int dry = 0;
};

inline Script &script() {
    static Script s;
    return s;
}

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

inline void feed_when_idle() {
    Script &s = script();
    if (s.keys.empty() || ++s.dry < 20)
        return;
    s.dry = 0;
    s.screens.push_back(screen_text());
    platform::headless::push_key(s.keys.front());
    s.keys.pop_front();
}

inline void keys(std::initializer_list<int> k) {
    script() = Script{};
    script().keys.assign(k.begin(), k.end());
}

class ToolsScreen : public ui_test::HeadlessScreen {
  protected:
    void SetUp() override {
        ui_test::HeadlessScreen::SetUp();
        script() = Script{};
        platform::headless::set_idle_hook(feed_when_idle);
    }
    void TearDown() override {
        platform::headless::set_idle_hook(nullptr);
        ui::load_help(std::nullopt);
        EXPECT_TRUE(script().keys.empty()) << "keys left over";
        ui_test::HeadlessScreen::TearDown();
    }
};

} // namespace tools_test
