// A message base in a temporary directory, a reader session over it, the headless
// screen, and a key script fed one key each time the program waits.
#pragma once

#include "msgbase/message_base.h"
#include "msgbase/new_message.h"
#include "msgbase/reporter.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/terminal_headless.h"
#include "reader/session.h"
#include "support/key_script.h"
#include "support/stored_message.h"
#include "support/temp_dir.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace reader_test {

// Keys are given only when the program waits for one (after many empty polls; a check for
// typed-ahead keys polls once), so the viewer's dropping of typed-ahead keys does not eat the
// script. Before each key the screen is recorded.
struct Script : test_support::KeyScript {
    std::vector<int> bar_rows; // the first row lit in the light-bar colour as each key was given
};

inline Script &script() {
    static Script s;
    return s;
}

using test_support::screen_text;

// Raw bytes of a 1-based row, code page 437 as stored.
inline std::string row_bytes(int row) {
    std::string out;
    for (int c = 0; c < ui::screen().width; ++c)
        out += static_cast<char>(ui::screen_cell(c, row - 1).ch);
    return out;
}

// A left click in the key script, at 0-based cells.
constexpr int click(int column, int row) {
    return -(1 + row * 1000 + column);
}

inline void feed_when_idle() {
    Script &s = script();
    const std::optional<int> next = s.next_when_idle(50);
    if (!next)
        return;
    int bar = -1;
    for (int r = 0; r < ui::screen().height && bar < 0; ++r)
        if (ui::screen_cell(7, r).attr == 0x78)
            bar = r;
    s.bar_rows.push_back(bar);
    if (*next < 0)
        platform::headless::push_press(0, (-*next - 1) % 1000, (-*next - 1) / 1000);
    else
        platform::headless::push_key(*next);
}

inline void keys(std::initializer_list<int> k) {
    script() = Script{};
    script().keys.assign(k.begin(), k.end());
}

inline bool addressed_to(void *, msgbase::MessageHeader &h, const std::vector<std::string> &names,
                         std::uint16_t) {
    for (const auto &n : names)
        if (h.to == n)
            return true;
    return false;
}

struct Fixture {
    std::string dir;
    msgbase::MessageBaseState base;
    msgbase::LastReadTable lastread;
    msgbase::AreaTable areas;
    msgbase::Identity identity;
    reader::OwnedLineTable lines = reader::make_line_table(2000);
    msgbase::Toggles toggles;
    reader::SearchCriteria search;
    tools::PrintSettings print;
    reader::Marks marks;
    bool &skip_deleted = toggles.skip_deleted, &show_control_lines = toggles.show_control_lines,
         &default_origin = toggles.always_default_origin, &wrap_on = toggles.wrap_on;
    std::string assoc;
    reader::Session s;

    explicit Fixture(int height = 25) {
        dir = test_support::scratch_dir("reader");
        ui::screen_open(platform::headless::start(80, height, true, false), 80, height);
        script() = Script{};
        while (ui::key_waiting()) // what an earlier test left queued
            (void)ui::get_key();
        platform::headless::set_idle_hook(feed_when_idle);
        ui::set_mouse_present(false);
        ui::set_quiet(false);
        (void)msgbase::lastread_create(lastread, 50);
        base.current_path = dir;
        identity.current_user_name = "Demo Sysop";
        s.base = &base;
        s.lastread = &lastread;
        s.areas = &areas;
        s.area_settings.user_names = {"Demo Sysop"};
        s.identity = &identity;
        s.line_table = lines.table;
        s.toggles = &toggles;
        s.search = &search;
        s.print = &print;
        s.marks = &marks;
        s.pending_assoc_name = &assoc;
        s.hooks.is_addressed_to_user = addressed_to;
        // The coder's console lines would land on the screen under test.
        platform::output_sink() = platform::silent_output_sink();
        msgbase::Reporter &rep = msgbase::reporter();
        rep.note = [](void *, std::string_view t) { ui::show_note(t); };
        rep.error = [](void *, std::string_view t) { ui::show_error(t); };
        rep.close_popup = [](void *) { ui::close_pending_popup(); };
        rep.wait = [](void *) { ui::wait_key_and_dismiss(); };
    }
    ~Fixture() {
        platform::headless::set_idle_hook(nullptr);
    }

    void add_area(std::uint16_t number, const char *name, std::uint16_t attr) {
        test_support::add_area_entry(areas, number, name, attr);
    }

    void add_message(std::uint16_t area, const std::string &text, const std::string &to = "All",
                     std::uint16_t attr2 = 0, const std::string &subj = "Subject") {
        ASSERT_TRUE(test_support::append_test_message(
            dir, area, {.to = to, .subj = subj, .text = text, .attr2 = attr2}));
    }

    // Numbered messages "Message N" in an area.
    void add_messages(std::uint16_t area, int count) {
        for (int n = 1; n <= count; ++n)
            add_message(area, "Message " + std::to_string(n));
    }

    void select(std::uint16_t area, std::uint16_t message = 1) {
        base.current_area = area;
        (void)msgbase::select_area(areas, s.area_settings, area, base.current_area_entry, identity);
        base.message_count = msgbase::count_messages_quietly(dir, area);
        base.current_message = message;
        (void)msgbase::read_header(base, false);
    }

    msgbase::MessageHeader stored_header(std::uint16_t n) {
        msgbase::MessageBaseState b = base;
        b.current_message = n;
        (void)msgbase::read_header(b, false);
        return b.current_header;
    }
};

// The line "#N of M" of a recorded screen: the message shown.
inline std::string shown_number(const std::string &screen) {
    const auto at = screen.find("| #");
    return at == std::string::npos ? "" : screen.substr(at + 3, screen.find(' ', at + 3) - at - 3);
}

// The message numbers shown when each key was given.
inline std::vector<std::string> shown_numbers() {
    std::vector<std::string> out;
    for (const auto &screen : script().screens)
        out.push_back(shown_number(screen));
    return out;
}

} // namespace reader_test
