// The real program on the demo inside tmux, and how a user chooses items of the reader's
// menu bar there: shared by the terminal tests of the menus.
#pragma once

#include "platform/files.h"
#include "platform/process.h"
#include "reader/reader_keys.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace menu_terminal {

using test_support::TempDir;
using test_support::TmuxSession;

inline const std::string bin = BREVORA_BIN_DIR;

struct Brevora {
    TempDir dir{"menus"};
    TmuxSession tmux{"brv"};
    std::string demo = dir.path() + "demo";

    // A fresh demo base; the program runs in it and the pane stays to show its exit code.
    bool start(int height, const std::string &env = "TERM=xterm-256color") {
        return make_demo() && run(height, env);
    }
    bool make_demo() const {
        return platform::run_program(bin + "/brevutil", {"demo", demo}) == 0;
    }
    bool run(int height, const std::string &env, int width = 80) {
        return tmux.start("env SHELL=/bin/sh LANG=C.UTF-8 " + env + " " +
                              platform::shell_quote(bin + "/brevora") + "; echo exit=$?; sleep 60",
                          width, height, demo);
    }
    std::string screen() const {
        return tmux.screen();
    }
    void keys(const std::vector<std::string> &k) const {
        for (const auto &key : k)
            tmux.keys({key});
    }
    // A left press at 0-based cells, as an xterm reports it (SGR).
    void click(int column, int row) const {
        char seq[40];
        std::snprintf(seq, sizeof seq, "\x1b[<0;%d;%dM", column + 1, row + 1);
        std::vector<std::string> args = {"-H"};
        for (const char *c = seq; *c; ++c) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
            args.push_back(hex);
        }
        tmux.keys(args);
    }
    bool wait_for(const std::string &text) const {
        return tmux.wait_for(text);
    }
    // The screen row (0-based) showing text, or -1.
    int row_of(const std::string &text) const {
        const std::string s = screen();
        int row = 0;
        for (std::size_t at = 0; at < s.size(); ++row) {
            std::size_t end = s.find('\n', at);
            if (end == std::string::npos)
                end = s.size();
            if (s.substr(at, end - at).find(text) != std::string::npos)
                return row;
            at = end + 1;
        }
        return -1;
    }
    // Whether the row showing text is lit: the light bar's background is light grey.
    bool lit(const std::string &text) const {
        const std::string file = dir.path() + "lit.txt";
        if (tmux.run({"capture-pane", "-e", "-t", "brv", "-b", "lit"}) != 0 ||
            tmux.run({"save-buffer", "-b", "lit", file}) != 0)
            return false;
        const std::string s = platform::read_whole_file(file).value_or("");
        // tmux ends the colour run before trailing blanks, which need no foreground.
        const std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
        for (std::size_t at = 0; at < s.size();) {
            std::size_t end = s.find('\n', at);
            if (end == std::string::npos)
                end = s.size();
            const std::string line = s.substr(at, end - at);
            if (line.find(shown) != std::string::npos) {
                return line.find("\x1b[47m" + shown) != std::string::npos;
            }
            at = end + 1;
        }
        return false;
    }
    // After keys that change nothing visible: until the program waits for the next key.
    void settle() const {
        (void)tmux.wait_idle();
    }
};

inline bool have_tmux() {
    return TmuxSession::available();
}

struct MenuItem {
    int title;                      // from 0: Msgs, Areas, Post, Spawn, Save Pos, Rstr Pos, Misc
    int index;                      // from 0 in its list
    const char *text;               // as the list shows it
    const char *shows;              // what its command shows afterwards
    const char *not_shown;          // what must not show (a neighbour's command), or null
    std::vector<std::string> after; // keys once it showed
};

// Opens the reader's menu bar and chooses the item as a user would.
inline void choose_item(const Brevora &b, const MenuItem &item, bool by_mouse) {
    b.keys({"/"});
    ASSERT_TRUE(b.wait_for("You rang?")) << b.screen();
    if (by_mouse) {
        b.click(11 * item.title + 4, 1);
        ASSERT_TRUE(b.wait_for(" Msgs ")) << b.screen();
        b.settle();
        if (b.row_of(item.text) < 0) { // hidden in a cut list: Up from the first shows the last
            const int list_top = 2;
            b.click(11 * (item.title + 1) - 9 + 4, list_top);
            b.settle();
        }
        const int row = b.row_of(item.text);
        ASSERT_GT(row, 2) << item.text << "\n" << b.screen();
        b.click(11 * (item.title + 1) - 9 + 3, row);
    } else {
        for (int i = 0; i < item.title; ++i)
            b.keys({"Right"});
        b.keys({"Enter"});
        for (int i = 0; i < item.index; ++i)
            b.keys({"Down"});
        b.settle();
        EXPECT_TRUE(b.lit(item.text)) << item.text << " is not the item lit\n" << b.screen();
        b.keys({"Enter"});
    }
}

// Runs a test's choices at 80x24 and 80x20, by keys and by mouse, each on a program of
// its own; without tmux the test is skipped.
inline void at_both_heights_both_ways(void (*choices)(int height, bool by_mouse)) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    for (int height : {24, 20})
        for (bool by_mouse : {false, true}) {
            SCOPED_TRACE(std::to_string(height) + (by_mouse ? " rows, mouse" : " rows, keys"));
            choices(height, by_mouse);
        }
}

// The items of one title as the program builds its bar, in their order.
inline std::vector<MenuItem> items_of(int title) {
    // Kept for the program's run: the items point into it.
    static const ui::MenuDefinition bar = reader::reader_menu_definition({});
    std::vector<MenuItem> items;
    const auto &entry = bar.at(static_cast<std::size_t>(title));
    for (std::size_t i = 0; i < entry.items.size(); ++i)
        items.push_back({title, static_cast<int>(i), entry.items[i].c_str(), "", nullptr, {}});
    return items;
}

// The item of a title whose text is text.
inline std::optional<MenuItem> item_named(int title, std::string_view text) {
    for (const MenuItem &item : items_of(title))
        if (text == item.text)
            return item;
    return std::nullopt;
}

// The number of the message shown in area 1, or 0.
inline int message_shown(const Brevora &b) {
    const std::string s = b.screen();
    const std::size_t end = s.find(" of 40 in Area #1");
    if (end == std::string::npos)
        return 0;
    const std::size_t hash = s.rfind('#', end);
    if (hash == std::string::npos)
        return 0;
    return std::atoi(s.c_str() + hash + 1);
}

inline bool wait_for_message(const Brevora &b, int number) {
    return b.wait_for("#" + std::to_string(number) + " of 40 in Area #1");
}

inline bool gone(const Brevora &b, const std::string &text) {
    return b.tmux.wait_for_gone(text);
}

inline bool menu_closed(const Brevora &b) {
    return gone(b, "You rang?");
}

// Leaves what a command showed with Escape until only the reader shows the message again.
inline bool back_to_reader(const Brevora &b, int number, const std::string &shown) {
    for (int i = 0; i < 8; ++i) {
        b.settle();
        const std::string s = b.screen();
        if (s.find("#" + std::to_string(number) + " of 40 in Area #1") != std::string::npos &&
            s.find("You rang?") == std::string::npos && s.find(shown) == std::string::npos)
            return true;
        b.keys({"Escape"});
    }
    return wait_for_message(b, number);
}

// Starts the program on the demo made (and changed) beforehand and opens area 1 on its
// first new message.
inline bool open_made_reader(Brevora &b, int height,
                             const std::string &env = "TERM=xterm-256color") {
    if (!b.run(height, env) || !b.wait_for("[R]ead messages"))
        return false;
    b.keys({"r"});
    return b.wait_for("#6 of 40 in Area #1");
}

// Starts the program on a fresh demo and opens area 1 on its first new message.
inline bool open_reader(Brevora &b, int height) {
    return b.make_demo() && open_made_reader(b, height);
}

// Leaves the reader for the main menu and quits without saving; the program must end with 0.
inline void quit_reader(const Brevora &b) {
    b.keys({"Escape"});
    ASSERT_TRUE(b.wait_for("[R]ead messages")) << b.screen();
    b.keys({"d"});
    EXPECT_TRUE(b.wait_for("exit=0")) << b.screen();
}

} // namespace menu_terminal
