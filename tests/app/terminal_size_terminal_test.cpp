// The real program inside tmux while its terminal changes size: a terminal made too small
// shows only a note, and the keys typed meanwhile wait until it is large enough again.
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

class TerminalSizeInTerminal : public test_support::DemoTerminal {
  protected:
    void resize(int width, int height) const {
        ASSERT_EQ(t.run({"resize-window", "-t", "brv", "-x", std::to_string(width), "-y",
                         std::to_string(height)}),
                  0);
    }
};

TEST_F(TerminalSizeInTerminal, escape_while_too_small_does_nothing_until_it_fits) {
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    resize(80, 20);
    ASSERT_TRUE(t.wait_for("The terminal is 80x20; make it at least 80x25")) << t.screen();
    // Escape would leave the reader and q the program: neither acts unseen.
    t.keys({"Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // not Alt-Q
    t.keys({"q"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(t.run({"has-session", "-t", "brv"}), 0);
    EXPECT_NE(t.screen().find("make it at least 80x25"), std::string::npos) << t.screen();
    resize(79, 25); // still too narrow
    ASSERT_TRUE(t.wait_for("The terminal is 79x25")) << t.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(t.run({"has-session", "-t", "brv"}), 0);
    // Large enough: the reader comes back and only then takes the keys typed meanwhile.
    resize(80, 25);
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();
}
