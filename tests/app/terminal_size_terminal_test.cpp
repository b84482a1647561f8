// The real program inside tmux while its terminal changes size: a terminal made too small
// shows only a note, and the keys typed meanwhile wait until it is large enough again;
// the reader, the main menu, an open list and an open form follow it grown and shrunk.
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class TerminalSizeInTerminal : public test_support::DemoTerminal {
  protected:
    void resize(int width, int height) const {
        ASSERT_EQ(t.run({"resize-window", "-t", "brv", "-x", std::to_string(width), "-y",
                         std::to_string(height)}),
                  0);
    }
    [[nodiscard]] std::vector<std::string> rows() const {
        std::vector<std::string> out;
        std::istringstream in(t.screen());
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // Polls until row (1-based) shows text, as the program redraws at its own pace.
    [[nodiscard]] bool wait_for_on_row(int row, const std::string &text) const {
        return test_support::eventually([&] {
            const std::vector<std::string> r = rows();
            return static_cast<int>(r.size()) >= row &&
                   r[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
        });
    }
    // Cells shown: the capture is UTF-8, one code point a cell.
    [[nodiscard]] static std::size_t columns(const std::string &line) {
        return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    }
    [[nodiscard]] std::size_t longest_row() const {
        std::size_t longest = 0;
        for (const std::string &line : rows())
            longest = std::max(longest, columns(line));
        return longest;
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

// Grown, the reader uses the whole terminal: its status line moves to the last row with
// the clock in its last cells, and the text is wrapped to the new width; shrunk back, it
// fits 80x25 again.
TEST_F(TerminalSizeInTerminal, the_reader_follows_the_terminal_grown_and_shrunk) {
    const std::string status = "Click at top of screen for menu";
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    ASSERT_TRUE(wait_for_on_row(25, status)) << t.screen();
    const std::size_t status_80 = columns(rows()[24]); // up to the clock at its right end
    resize(100, 34);
    ASSERT_TRUE(wait_for_on_row(34, status)) << t.screen();
    EXPECT_EQ(columns(rows()[33]), status_80 + 20) << t.screen(); // the clock moved right
    EXPECT_NE(t.screen().find("of 40 in Area #1"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("make it at least"), std::string::npos) << t.screen();
    EXPECT_GT(longest_row(), 80U) << t.screen(); // a paragraph wrapped wider
    resize(80, 25);
    ASSERT_TRUE(wait_for_on_row(25, status)) << t.screen();
    EXPECT_EQ(columns(rows()[24]), status_80) << t.screen();
    EXPECT_EQ(t.screen().find("make it at least"), std::string::npos) << t.screen();
    EXPECT_LE(longest_row(), 80U) << t.screen();
    // The reader still takes keys: Escape goes back to the main menu.
    t.keys({"Escape"});
    EXPECT_TRUE(t.wait_for("message reader")) << t.screen();
}

// The main menu is drawn again at each size and still takes its keys; the reader it opens
// then starts at the new size.
TEST_F(TerminalSizeInTerminal, the_main_menu_follows_the_terminal_and_the_reader_starts_at_it) {
    const std::string status = "Click at top of screen for menu";
    ASSERT_TRUE(start_brevora()) << t.screen();
    ASSERT_TRUE(t.wait_for("message reader")) << t.screen();
    resize(100, 34);
    (void)t.wait_idle(); // drawn again at the new size
    ASSERT_TRUE(t.wait_for("message reader")) << t.screen();
    EXPECT_EQ(t.screen().find("make it at least"), std::string::npos) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(wait_for_on_row(34, status)) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("message reader")) << t.screen();
    resize(80, 25);
    (void)t.wait_idle();
    ASSERT_TRUE(t.wait_for("message reader")) << t.screen();
    EXPECT_EQ(t.screen().find("make it at least"), std::string::npos) << t.screen();
    t.keys({"r"});
    EXPECT_TRUE(wait_for_on_row(25, status)) << t.screen();
}

// Started at 80x24, a list open while the terminal grows to 100x34 fills it: its bottom
// frame on row 34, its lines down to row 33; shrunk back, it fits 80x24 again and a line
// picked is the message read.
TEST_F(TerminalSizeInTerminal, an_open_list_follows_the_terminal_grown_and_shrunk) {
    ASSERT_TRUE(t.start(platform::shell_quote(bin + "/brevora"), 80, 24, demo));
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    t.keys({"M-l"});
    ASSERT_TRUE(t.wait_for("Listing Area#1")) << t.screen();
    ASSERT_TRUE(wait_for_on_row(24, "↓═")) << t.screen();
    resize(100, 34);
    ASSERT_TRUE(wait_for_on_row(34, "↓═")) << t.screen();
    EXPECT_TRUE(wait_for_on_row(33, "║000")) << t.screen(); // a message on the last line
    EXPECT_EQ(columns(rows()[0]), 100U) << t.screen();      // the frame's top edge
    resize(80, 24);
    ASSERT_TRUE(wait_for_on_row(24, "↓═")) << t.screen();
    EXPECT_TRUE(wait_for_on_row(23, "║000")) << t.screen();
    EXPECT_LE(longest_row(), 80U) << t.screen();
    EXPECT_EQ(t.screen().find("make it at least"), std::string::npos) << t.screen();
    t.keys({"Enter"});
    EXPECT_TRUE(t.wait_for_gone("Listing Area#1")) << t.screen();
    EXPECT_TRUE(t.wait_for(" in Area #1")) << t.screen();
}

// A form open while the terminal grows keeps to the edges it was placed by: the header
// editor, as high as the screen at 80x24, stays at the top and keeps to the right edge,
// and still takes its keys; shrunk back, it fits.
TEST_F(TerminalSizeInTerminal, an_open_form_follows_the_terminal_grown_and_shrunk) {
    ASSERT_TRUE(t.start(platform::shell_quote(bin + "/brevora"), 80, 24, demo));
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    t.keys({"F7"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    ASSERT_TRUE(wait_for_on_row(1, "Message Header Editor")) << t.screen();
    resize(100, 34);
    // Its top-right corner in the last column, its left edge 21 columns in.
    ASSERT_TRUE(wait_for_on_row(1, "───↑")) << t.screen();
    EXPECT_EQ(columns(rows()[0]), 100U) << t.screen();
    const std::string top = rows()[0];
    EXPECT_EQ(columns(top.substr(0, top.find("■"))), 21U) << t.screen();
    t.keys({"Down"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    resize(80, 24);
    ASSERT_TRUE(wait_for_on_row(1, "Message Header Editor")) << t.screen();
    EXPECT_LE(longest_row(), 80U) << t.screen();
    t.keys({"Escape"});
    EXPECT_TRUE(t.wait_for_gone("Message Header Editor")) << t.screen();
    EXPECT_TRUE(t.wait_for(" in Area #1")) << t.screen();
}

// The mini editor open while the terminal grows to 100x34 uses the whole height, its
// bottom frame with the cursor's place on row 34; what was typed before, during and after
// the change of size is all stored.
TEST_F(TerminalSizeInTerminal, the_mini_editor_follows_the_terminal_grown_and_shrunk) {
    ASSERT_TRUE(t.start(platform::shell_quote(bin + "/brevora"), 80, 24, demo));
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    t.keys({"W"});
    ASSERT_TRUE(t.wait_for("Prepare new message header")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Mini Text Editor")) << t.screen();
    t.keys({"-l", "Typed at first"});
    t.keys({"Enter"});
    ASSERT_TRUE(wait_for_on_row(24, "2 | 1 ")) << t.screen();
    resize(100, 34);
    ASSERT_TRUE(wait_for_on_row(34, "2 | 1 ")) << t.screen();
    EXPECT_NE(t.screen().find("Typed at first"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("make it at least"), std::string::npos) << t.screen();
    t.keys({"-l", "Typed grown"});
    ASSERT_TRUE(wait_for_on_row(34, "2 | 12")) << t.screen();
    resize(80, 24);
    ASSERT_TRUE(wait_for_on_row(24, "2 | 12")) << t.screen(); // the cursor where it was
    EXPECT_LE(longest_row(), 80U) << t.screen();
    EXPECT_NE(t.screen().find("Typed grown"), std::string::npos) << t.screen();
    t.keys({"F2"});
    ASSERT_TRUE(t.wait_for("[S]ave, [A]bort")) << t.screen();
    t.keys({"s"});
    ASSERT_TRUE(t.wait_for("of 41 in Area #1")) << t.screen();
    const std::string text = test_support::stored_text(demo + "/", 1, 41);
    EXPECT_NE(text.find("Typed at first\r"), std::string::npos) << text;
    EXPECT_NE(text.find("Typed grown"), std::string::npos) << text;
}
