// brevora on a fresh demo base inside tmux: what the terminal tests of every folder set up
// before typing at the real program, and the few steps they all take there.
#pragma once

#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace test_support {

// Derive a suite from it (class SuiteName : public test_support::DemoTerminal {}) and use
// TEST_F: each test gets its own demo base in `demo` (a folder, no "/" at the end) and a
// tmux session `t`, and is skipped where tmux is not installed.
class DemoTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available())
            GTEST_SKIP() << "tmux is not installed";
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_EQ(platform::run_program(bin + "/brevutil", {"demo", demo}), 0);
    }

    // Appends lines to the demo's configuration file.
    [[nodiscard]] bool add_config(const std::string &lines) const {
        auto config = platform::read_whole_file(demo + "/Brevora.CFG");
        return config && platform::write_whole_file(demo + "/Brevora.CFG", *config + lines);
    }
    // Runs brevora in the demo folder, after env when given ("env LANG=C "), and waits for
    // text of its main menu.
    [[nodiscard]] bool start_brevora(const std::string &menu_text = "[R]ead messages",
                                     const std::string &env = "") const {
        return t.start(env + platform::shell_quote(bin + "/brevora"), 80, 25, demo) &&
               t.wait_for(menu_text);
    }
    // From the reader: back to the main menu with back_key, then leave_key there ("q"
    // saves the pointers, "d" does not); whether the program then ended.
    [[nodiscard]] bool quit_from_reader(const char *back_key = "q",
                                        const char *leave_key = "q") const {
        t.keys({back_key});
        if (!t.wait_for("[R]ead messages"))
            return false;
        t.keys({leave_key});
        return t.wait_until_gone();
    }
    // R on the message shown: the quote string as offered, the header as prepared, the
    // editor of the configuration run, and the reply saved; back in the reader.
    [[nodiscard]] bool reply_as_prepared(const std::string &reader_text) const {
        t.keys({"R"});
        if (!t.wait_for(" Quote String "))
            return false;
        t.keys({"Escape"});
        if (!t.wait_for(" Message Header Editor "))
            return false;
        t.keys({"F10"});
        if (!t.wait_for("[S]ave, [A]bort, or [E]dit Header?"))
            return false;
        t.keys({"s"});
        // The save prompt's screen may show the reader text too: wait for it to go first.
        return t.wait_for_gone("[S]ave, [A]bort, or [E]dit Header?") && t.wait_for(reader_text);
    }

    const std::string bin = BREVORA_BIN_DIR;
    TempDir scratch{"demo-e2e"};
    const std::string demo = scratch.file("demo");
    TmuxSession t{"brv"};
};

// "#N of M in Area #3" on the screen: N, or 0.
inline std::uint16_t shown_message_number(const std::string &screen) {
    const std::size_t at = screen.find(" of ");
    std::size_t hash = screen.rfind('#', at);
    unsigned n = 0;
    if (at == std::string::npos || hash == std::string::npos)
        return 0;
    (void)std::from_chars(screen.data() + hash + 1, screen.data() + at, n);
    return static_cast<std::uint16_t>(n);
}

} // namespace test_support
