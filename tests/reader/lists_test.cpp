// The message and area lists, the number dialogs and the light-bar choices on the
// headless screen, at 25 and at 20 rows.
#include "reader/area_list.h"
#include "reader/choose_lists.h"
#include "reader/message_list.h"
#include "reader/selection_dialogs.h"

#include "message_maker.h"
#include "reader_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace reader;
using namespace reader_test;
using namespace ui; // key codes

namespace {

using Range = std::pair<int, int>;

// Turns the recorded screens into (first, last) pairs of listed numbers, in the order they were
// drawn, so a whole paging run can be compared with one expected list.
std::vector<Range> listed(const std::vector<std::string> &screens) {
    std::vector<Range> r;
    for (const auto &s : screens)
        r.push_back(listed_range(s));
    return r;
}

// A screen's row (1-based) without the frame's columns.
std::string inside_row(const std::string &screen, int row) {
    // Rows count from 1 and the top frame is row 1, so the first line of a list is row 2 and, on a
    // 20-row screen, the last is row 19.
    std::size_t at = 0;
    for (int r = 1; r < row && at != std::string::npos; ++r)
        at = screen.find('\n', at) + 1;
    const std::size_t from = after_frame(screen, at);
    // Takes at most 78 bytes, the 80 columns less the two of the frame, and stops earlier at the
    // row's newline. When no newline follows, find gives npos, the difference is huge and the 78
    // decides.
    std::string line =
        screen.substr(from, std::min<std::size_t>(78, screen.find('\n', from) - from));
    // Trailing blanks are padding up to the frame; without them the expected strings can end at
    // their last visible character.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// Messages "Message 1" to count in area 1, the reader on message at.
struct NumberedArea : Fixture {
    // A height of 25 leaves 23 list lines inside the frame and 20 leaves 18; the ranges expected
    // below rest on these two figures. The messages are added before select, so that message
    // number at exists when it is opened.
    NumberedArea(int count, std::uint16_t at, int height = 25) : Fixture(height) {
        add_area(1, "Local", msgbase::area_public);
        add_messages(1, count);
        select(1, at);
    }
};

} // namespace

TEST(MessageList, pages_through_100_messages_opened_on_90) {
    // A page starting at 90 would run past 100, so the list opens on the last full page: 100 - 23
    // + 1 = 78.
    NumberedArea f(100, 90);
    keys({key_page_up, key_home, key_page_up, key_page_down, key_end, key_escape});
    EXPECT_EQ(message_list(f.s), 90);
    EXPECT_EQ(listed(script().screens),
              (std::vector<Range>{{78, 100}, {57, 79}, {1, 23}, {78, 100}, {1, 23}, {78, 100}}));
    EXPECT_NE(script().screens[0].find(" Listing Area#1 for selection -- F10 to jump "),
              std::string::npos);
    // Escape gives back the message the reader was on, however far the list was paged.
    EXPECT_EQ(f.base.current_message, 90);
    EXPECT_EQ(ui::top_window(), nullptr);
}

TEST(MessageList, few_messages_always_show_the_one_screen) {
    NumberedArea f(10, 7);
    keys({key_page_up, key_page_down, key_home, key_end, key_right, key_escape});
    EXPECT_EQ(message_list(f.s), 7);
    // All ten messages fit in 23 lines, so paging has nowhere to go and each screen must list 1 to
    // 10.
    for (const Range &r : listed(script().screens))
        EXPECT_EQ(r, (Range{1, 10}));
}

TEST(MessageList, picks_the_highlighted_line_on_a_short_screen) {
    // With 18 lines the last full page starts at 100 - 18 + 1 = 83. The highlight begins on that
    // top line, not on message 90, so two Downs reach 85.
    NumberedArea f(100, 90, 20);
    keys({key_down, key_down, key_enter});
    EXPECT_EQ(message_list(f.s), 85);
    EXPECT_EQ(listed_range(script().screens[0]), (Range{83, 100}));
    EXPECT_EQ(f.base.current_message, 85);
    EXPECT_NE(inside_row(script().screens[0], 2).find("00083 Anna Berg"), std::string::npos);
}

TEST(MessageList, a_click_picks_the_line_clicked) {
    // The page opens at message 40 and holds 40 to 57, so its fifth line is 40 + 4 = 44.
    NumberedArea f(100, 40, 20);
    ui::set_mouse_present(true);
    keys({});
    platform::headless::push_press(0, 10, 5); // the fifth line inside the frame
    EXPECT_EQ(message_list(f.s), 44);
    // The mouse flag is set through ui and not through the fixture, so it is put back for the
    // tests that follow.
    ui::set_mouse_present(false);
}

TEST(MessageList, jumps_by_number_or_stays_when_the_dialog_is_left) {
    NumberedArea f(100, 50);
    // F10 then Escape: the same screen; F10, 0 is refused, then 30 is taken.
    keys({key_f10, key_escape, key_f10, '0', key_f10, 'x', key_f10, '3', '0', key_f10, key_escape});
    EXPECT_EQ(message_list(f.s), 50);
    const auto &screens = script().screens;
    // Eleven keys make eleven screens, and screens[n] is what key n, counted from 0, was typed at:
    // 1 is the dialog opened by the first F10, 5 the note that 'x' answers, 10 the list after the
    // jump.
    ASSERT_EQ(screens.size(), 11u);
    EXPECT_EQ(listed_range(screens[2]), (Range{50, 72}));
    EXPECT_NE(screens[1].find(" Message Selection "), std::string::npos);
    EXPECT_NE(screens[1].find("Message #(1-100):"), std::string::npos);
    EXPECT_NE(screens[5].find(" Invalid "), std::string::npos);
    // The jump to 30 puts that message on the top line (30 + 22 = 52), but Escape afterwards still
    // returns 50.
    EXPECT_EQ(listed_range(screens[10]), (Range{30, 52}));
}

TEST(AreaList, shows_counts_new_messages_and_attributes) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    f.add_area(2, "Echo", msgbase::area_echo);
    f.add_area(3, "Empty", 0);
    f.add_area(4, "Net", msgbase::area_net);
    f.add_area(5, "Five", 0);
    f.add_messages(1, 10);
    f.add_messages(2, 10);
    f.add_messages(4, 1);
    // Area 1 has read 9 of its 10 messages, so the list offers 10 as the first new one. Area 2 has
    // its pointer on the last message and shows none new; an area without messages shows neither
    // text.
    msgbase::lastread_set(f.lastread, 1, 9);
    msgbase::lastread_set(f.lastread, 2, 10);
    f.select(4);
    keys({key_end, key_page_up, key_page_down, key_escape});
    EXPECT_EQ(area_list(f.s), 4);
    const auto &screens = script().screens;
    ASSERT_EQ(screens.size(), 4u);
    // Five areas fit on one screen, so End and the paging keys must leave the rows as they were.
    for (const auto &s : screens) {
        EXPECT_EQ(inside_row(s, 2),
                  "Area#1    Local            10    message(s)  --New @ 10   [---X------------]");
        EXPECT_EQ(inside_row(s, 3), "Area#2    Echo             10    message(s)  (None New)   "
                                    "[----X-----------]");
        EXPECT_EQ(inside_row(s, 4), "Area#3    Empty            0     message(s)               "
                                    "[----------------]");
        EXPECT_NE(inside_row(s, 6).find("Area#5"), std::string::npos);
        EXPECT_EQ(inside_row(s, 7).find("Area#"), std::string::npos);
    }
    EXPECT_EQ(f.base.current_area, 4);
}

TEST(AreaList, picks_the_highlighted_area_and_pages_a_long_table) {
    // The last full page of 30 areas starts at 30 - 18 + 1 = 13, not at 19 where a plain step of
    // 18 would land.
    Fixture f(20); // 18 lines a screen
    for (std::uint16_t a = 1; a <= 30; ++a)
        f.add_area(a, ("Area " + std::to_string(a)).c_str(), 0);
    f.add_messages(21, 3);
    f.select(1);
    std::initializer_list<int> typed = {key_page_down, key_page_down, key_page_up};
    script() = Script{};
    script().keys.assign(typed.begin(), typed.end());
    // The last PageUp leaves the highlight on area 13, the top line, and eight Downs take it to
    // 21.
    for (int i = 0; i < 8; ++i)
        script().keys.push_back(key_down);
    script().keys.push_back(key_enter);
    EXPECT_EQ(area_list(f.s), 21);
    const auto &screens = script().screens;
    // Three paging keys, eight Downs and Enter: 3 + 8 + 1 = 12 screens.
    ASSERT_EQ(screens.size(), 12u);
    EXPECT_NE(inside_row(screens[0], 2).find("Area#1 "), std::string::npos);
    EXPECT_NE(inside_row(screens[1], 2).find("Area#13 "), std::string::npos); // a full last one
    EXPECT_NE(inside_row(screens[2], 2).find("Area#1 "), std::string::npos);  // wrapped
    EXPECT_NE(inside_row(screens[3], 2).find("Area#13 "), std::string::npos); // back to the end
    EXPECT_NE(inside_row(screens[3], 19).find("Area#30 "), std::string::npos);
    EXPECT_EQ(f.base.current_area, 21);
    // Picking an area also loads its state: the count is that of the three messages added to area
    // 21.
    EXPECT_EQ(f.base.message_count, 3);
    EXPECT_EQ(f.base.current_area_entry.name, "Area 21");
}

namespace {

struct AreaCase {
    const char *what;
    std::vector<int> typed;
    // What the dialog reports. The fields after it are the reader's state once the dialog has
    // closed: area number, message number and the name in the current area entry.
    bool chosen;
    std::uint16_t area, message;
    const char *entry;
};

} // namespace

TEST(AreaNumberDialog, takes_numbers_and_names) {
    // Every case starts in area 2 on message 3. A choice moves to message 1, or to 0 where there
    // are no messages, even when an unknown name leaves the area itself unchanged; a dialog left
    // without a choice keeps message 3. After 5000 the dialog stays open, and the 1 typed next is
    // taken.
    const AreaCase cases[] = {
        {"zero keeps all", {'0', key_f10}, false, 2, 3, "Echo"},
        {"unknown name keeps the area", {'N', 'O', 'P', 'E', key_f10}, true, 2, 1, "Echo"},
        {"5000 asks again",
         {'5', '0', '0', '0', key_f10, '1', key_ctrl_y, key_f10},
         true,
         1,
         1,
         "Local"},
        {"unknown number", {'7', '7', key_f10}, true, 77, 0, "Unknown"},
        {"name in any case, the later entry", {'t', 'w', 'i', 'n', key_f10}, true, 9, 1, "TWIN"},
        {"escape", {'1', key_escape}, false, 2, 3, "Echo"},
    };
    for (const AreaCase &c : cases) {
        Fixture f;
        f.add_area(1, "Local", 0);
        f.add_area(2, "Echo", msgbase::area_echo);
        f.add_area(8, "Twin", 0);
        f.add_area(9, "TWIN", 0);
        f.add_messages(1, 2);
        f.add_messages(2, 4);
        f.add_messages(9, 1);
        f.select(2, 3);
        script() = Script{};
        script().keys.assign(c.typed.begin(), c.typed.end());
        script().keys.push_back('x'); // for a note left standing
        const DialogChoice d = area_number_dialog(f.s);
        // Cases that show no note leave the extra 'x' unread, so it is removed here.
        drop_waiting_keys();
        EXPECT_EQ(d.chosen, c.chosen) << c.what;
        EXPECT_EQ(f.base.current_area, c.area) << c.what;
        EXPECT_EQ(f.base.current_message, c.message) << c.what;
        EXPECT_EQ(f.base.current_area_entry.name, c.entry) << c.what;
    }
}

TEST(AreaNumberDialog, shows_the_current_attributes) {
    Fixture f(20);
    f.add_area(2, "Echo", msgbase::area_echo);
    f.add_messages(2, 1);
    f.select(2);
    keys({key_escape});
    (void)area_number_dialog(f.s);
    EXPECT_NE(script().screens[0].find(" Area Selection "), std::string::npos);
    EXPECT_NE(script().screens[0].find("Current: [----X-----------]"), std::string::npos);
    EXPECT_NE(script().screens[0].find("Area #/name:"), std::string::npos);
}

TEST(ChooseMessagePath, saves_pointers_here_and_loads_them_from_the_chosen_path) {
    Fixture f;
    test_support::TempDir other;
    const std::string there = other.path() + "/";
    f.add_area(1, "Local", 0);
    f.add_messages(1, 5);
    f.select(1, 5);
    msgbase::LastReadTable theirs;
    ASSERT_TRUE(msgbase::lastread_create(theirs, 50));
    // The two directories hold different pointers for area 1, 3 there and 4 here, so the checks
    // can tell which file was loaded and which was written.
    msgbase::lastread_set(theirs, 1, 3);
    ASSERT_TRUE(msgbase::save_lastread(theirs, there, 1));
    msgbase::lastread_set(f.lastread, 1, 4);

    // The empty path is the one listed as DEFAULT DIR; two Downs from the first line reach the
    // third entry.
    const std::vector<std::string> paths = {f.dir, "", there};
    msgbase::AreaTable table = f.areas;
    const msgbase::AreaEntry fallback = msgbase::default_area_entry(0);
    PathChoice c{paths, f.base, f.lastread, table, f.s.area_settings, fallback, f.identity, 1};
    keys({key_down, key_down, key_enter, 'x'});
    choose_message_path(c);
    drop_waiting_keys();
    EXPECT_NE(script().screens[0].find(" Select default msg path "), std::string::npos);
    EXPECT_NE(script().screens[0].find("DEFAULT DIR"), std::string::npos);
    EXPECT_EQ(f.base.current_path, there);
    EXPECT_EQ(msgbase::lastread_get(f.lastread, 1), 3);
    EXPECT_EQ(f.base.message_count, 0); // no messages there
    EXPECT_EQ(f.base.current_message, 0);
    msgbase::LastReadTable saved;
    ASSERT_TRUE(msgbase::lastread_create(saved, 50));
    msgbase::load_lastread(saved, f.dir, 1);
    // The 4 existed only in memory before the choice, so finding it on disk shows that the old
    // table was saved before the new one replaced it.
    EXPECT_EQ(msgbase::lastread_get(saved, 1), 4);

    // With no paths there is nothing to pick from: a note appears instead of the list, and 'x'
    // answers it.
    const std::vector<std::string> none;
    PathChoice empty{none, f.base, f.lastread, table, f.s.area_settings, fallback, f.identity, 1};
    keys({'x'});
    choose_message_path(empty);
    EXPECT_NE(script().screens[0].find("No directories from which to select!"), std::string::npos);
}

TEST(ChooseLists, every_entry_can_be_picked_on_a_short_screen) {
    Fixture f(20);
    std::vector<std::string> names;
    for (int i = 1; i <= 25; ++i)
        names.push_back("Name " + std::to_string(i));
    std::string current = "Demo Sysop";
    keys({key_escape});
    choose_user_name(names, current);
    EXPECT_EQ(current, "Demo Sysop");
    // Each call of keys starts a new record, so screens[0] below belongs to this run. It shows
    // names 1 to 18, and Up from the first line wraps to 25 and scrolls it onto the bottom row.
    keys({key_up, key_enter}); // from the first line up to the last, scrolled into view
    choose_user_name(names, current);
    EXPECT_EQ(current, "Name 25");
    EXPECT_NE(script().screens[0].find(" Select default name "), std::string::npos);
    EXPECT_NE(inside_row(script().screens[0], 19).find("Name 18"), std::string::npos);
    EXPECT_NE(inside_row(script().screens[1], 19).find("Name 25"), std::string::npos);

    // The addresses differ only in point and domain, so those two fields show which one was
    // picked.
    const std::vector<msgbase::NetAddress> addresses = {{2, 250, 1, 0, "fidonet"},
                                                        {2, 250, 1, 7, "othernet"}};
    msgbase::NetAddress address;
    keys({key_page_down, key_down, key_enter});
    choose_address(addresses, address);
    EXPECT_EQ(address.point, 7);
    EXPECT_EQ(address.domain, "othernet");
    EXPECT_NE(script().screens[0].find("2:250/1.0@fidonet"), std::string::npos);
}
