// A compiled nodelist in a scratch folder, loaded and made the session's, on a fresh
// headless screen.
#pragma once

#include "msgbase/area_table.h"
#include "nodelist/compiler.h"
#include "nodelist/small_nodelist.h"
#include "nodelist_ui/lookup.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/terminal_headless.h"
#include "support/temp_dir.h"
#include "ui/headless_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nodelist_test {

// The whole screen as text, one row per line, for finding what a window shows.
inline std::string screen_text() {
    std::string s;
    for (int r = 0; r < ui::screen().height; ++r)
        s += ui_test::row(r) + "\n";
    return s;
}

// Keys fed one at a time, each when the program waits with nothing to read; the screen
// is kept as it was at each of those moments.
struct Script {
    std::vector<int> keys;
    std::size_t next = 0;
    std::vector<std::string> screens;
};

inline Script &script() {
    static Script s;
    return s;
}

inline void drive(std::vector<int> keys) {
    script() = Script{std::move(keys), 0, {}};
    platform::headless::set_idle_hook([] {
        Script &s = script();
        if (s.next < s.keys.size()) {
            s.screens.push_back(screen_text());
            platform::headless::push_key(s.keys[s.next++]);
        }
    });
}

// The screen when the n-th scripted key was asked for (0-based).
inline const std::string &screen_at(std::size_t n) {
    static const std::string none;
    return n < script().screens.size() ? script().screens[n] : none;
}

inline std::vector<int> typed(const std::string &text) {
    std::vector<int> k;
    for (unsigned char c : text)
        k.push_back(c);
    return k;
}

inline std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The small nodelist as next week's: a new node in front of 2:201/1, which has a new name.
inline const char *const next_nodelist =
    ";S Next week's test nodelist\r\n"
    "Zone,2,Europe,Brussels,Zone_Coord,32-2-555-0000,9600,CM\r\n"
    "Host,201,Stockholm_Net,Stockholm,Carl_Dahl,46-8-555-0201,9600,CM\r\n"
    ",5,Newcomer,Lund,Nils_Ny,46-46-555-0105,9600\r\n"
    ",1,Moved_Board,Gavle,Bo_Ek,46-26-555-0101,14400,CM\r\n";

class NodelistFixture : public ui_test::HeadlessScreen {
  protected:
    test_support::TempDir dir{"nodelist"};
    nodelist::NodelistIndex index;
    msgbase::NetAddress home{2, 201, 1, 0, "fidonet"};
    msgbase::AreaEntry area{"NETMAIL", msgbase::area_net, 0, 1, 0, 0};
    nodelist::NodelistSession session; // what the lookups under test are handed

    void SetUp() override {
        HeadlessScreen::SetUp();
        platform::output_sink() = platform::silent_output_sink();
        compile(small_nodelist);
    }
    void TearDown() override {
        platform::headless::set_idle_hook(nullptr);
        EXPECT_EQ(script().next, script().keys.size()) << "scripted keys left unread";
        script() = Script{};
        platform::output_sink() = platform::standard_output_sink();
        HeadlessScreen::TearDown();
    }

    // The files replaced as a compiler run by another program does, the index in memory
    // left as it was.
    void recompile_outside(const std::string &text) {
        auto c = nodelist::compile_nodelist_text(text, {});
        std::string error;
        ASSERT_TRUE(nodelist::replace_files(
            dir.path(), {{"QNL_IDX.BBS", c.index}, {"QNL_DAT.BBS", c.data}}, error))
            << error;
    }

    void compile(const std::string &text) {
        auto c = nodelist::compile_nodelist_text(text, {});
        ASSERT_EQ(c.skipped, 0);
        auto users = nodelist::build_user_list(c.users);
        std::string error;
        ASSERT_TRUE(nodelist::replace_files(dir.path(),
                                            {{"QNL_IDX.BBS", c.index},
                                             {"QNL_DAT.BBS", c.data},
                                             {"FidoUser.LST", users.list},
                                             {"FidoUser.IDX", users.index}},
                                            error))
            << error;
        nodelist::load_nodelist_index(index, dir.path());
        nodelist::NodelistSession &s = session;
        s = nodelist::NodelistSession{};
        s.index = &index;
        s.dir = dir.path();
        s.current_address = &home;
        s.current_area = &area;
    }
};

} // namespace nodelist_test
