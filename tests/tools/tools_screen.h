// A headless screen for the utility screens, and keys given only when the program waits,
// with the screen recorded before each key.
#pragma once

#include "support/key_script.h"
#include "ui/headless_screen.h"
#include "ui/help.h"

#include <initializer_list>
#include <optional>

namespace tools_test {

using Script = test_support::KeyScript;
using test_support::screen_text;

inline Script &script() {
    static Script s;
    return s;
}

inline void feed_when_idle() {
    if (const std::optional<int> next = script().next_when_idle(20))
        platform::headless::push_key(*next);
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
