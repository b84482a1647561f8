// The editor on the headless screen in a scratch folder (the work file MSGTMP is a bare
// name), with key batches given each time the keys run out and the screen recorded then.
#pragma once

#include "platform/files.h"
#include "platform/terminal_headless.h"
#include "support/temp_dir.h"
#include "ui/headless_screen.h"
#include "writer/editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace editor_test {

// A key code, or text typed as its bytes.
struct Input {
    Input(int k) : key(k) {} // NOLINT: keys and text mix in one list
    Input(const char *t) : text(t) {}
    int key = 0;
    std::string text;
};

struct Script {
    std::deque<std::vector<Input>> batches;
    std::vector<std::string> screens; // the screen each time a batch was given
};

inline Script &script() {
    static Script s;
    return s;
}

inline std::string screen_text() {
    std::string all;
    for (int r = 0; r < ui::screen().height; ++r)
        all += ui_test::row(r) + "\n";
    return all;
}

inline void push(const std::vector<Input> &inputs) {
    for (const Input &i : inputs) {
        if (i.text.empty())
            platform::headless::push_key(i.key);
        else
            platform::headless::push_text(i.text);
    }
}

inline void give_next_batch() {
    Script &s = script();
    if (s.batches.empty())
        return;
    s.screens.push_back(screen_text());
    push(s.batches.front());
    s.batches.pop_front();
}

constexpr int ctrl(char c) {
    return c - 'A' + 1;
}

class Editing : public ui_test::HeadlessScreen {
  protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        script() = Script{};
        platform::headless::set_idle_hook(give_next_batch);
        home = platform::current_directory();
        ASSERT_TRUE(platform::change_directory(dir.path()));
        base.current_header.to = "Alpha Beta";
        session.base = &base;
        session.toggles = &toggles;
    }
    void TearDown() override {
        platform::headless::set_idle_hook(nullptr);
        (void)platform::change_directory(home);
        HeadlessScreen::TearDown();
    }
    // Runs the editor over the batches: the first is typed at once, each next one when
    // the editor waits again.
    void edit(std::initializer_list<std::vector<Input>> batches) {
        for (const auto &b : batches)
            script().batches.push_back(b);
        give_next_batch();
        writer::run_editor(session);
    }
    [[nodiscard]] std::string saved(const std::string &name = "MSGTMP") const {
        return platform::read_whole_file(name).value_or("<none>");
    }

    test_support::TempDir dir{"editor"};
    std::string home;
    msgbase::MessageBaseState base;
    msgbase::Toggles toggles;
    bool &wrap_on = toggles.wrap_on;
    bool &default_origin = toggles.always_default_origin;
    writer::EditorSession session;
};

} // namespace editor_test
