// A fresh headless screen for each UI test: no windows, no pop-up, default toggles, and
// a clock that stands still unless the test moves it.
#pragma once

#include "platform/clock.h"
#include "platform/terminal_headless.h"
#include "ui/ansi_console.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ui_test {

inline platform::LocalTime &fake_time() {
    static platform::LocalTime t;
    return t;
}

inline platform::Clock fake_clock() {
    platform::Clock c = platform::real_clock();
    c.local_time = [] { return fake_time(); };
    c.milliseconds = [] { return std::uint64_t{0}; }; // the screen shows only at waits
    c.sleep_one_second = [] {};
    c.sleep_ms = [](int) {};
    return c;
}

// Starts the headless terminal and the screen over it.
inline void start_screen(int width = 80, int height = 25, bool colours = true) {
    while (ui::PopupWindow *w = ui::top_window())
        ui::close_window(w);
    ui::close_pending_popup();
    ui::screen_open(platform::headless::start(width, height, colours));
    ui::console_reset();
    ui::help_hook() = ui::HelpHook{};
    ui::set_scroll_lock(false);
    ui::set_quiet(true);
    ui::set_mouse_present(true);
    ui::set_break_handler(nullptr);
    ui::set_idle_hook(nullptr);
    ui::set_idle_hook(nullptr, nullptr);
    ui::reset_clock();
    fake_time() = platform::LocalTime{};
    platform::clock() = fake_clock();
}

class HeadlessScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        start_screen();
    }
    void TearDown() override {
        platform::clock() = platform::real_clock();
        EXPECT_FALSE(platform::headless::script_ran_dry()) << "a wait ran out of scripted input";
    }
};

// A screen row as text, trailing blanks removed.
inline std::string row(int r) {
    std::string s = ui::screen_row_text(r);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Part of a row: bytes, from column for n cells.
inline std::string cells_text(int column, int r, int n) {
    std::string s;
    for (int c = column; c < column + n; ++c)
        s += static_cast<char>(ui::screen_cell(c, r).ch);
    return s;
}

} // namespace ui_test
