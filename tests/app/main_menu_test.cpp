// The main menu on the headless screen: quitting with and without saving, the notes of
// commands that need an area or messages, the area keys and the remembered line.
#include "app/main_menu.h"

#include "msgbase/lastread.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "reader/reader_fixture.h"
#include "state/program_state.h"

#include "support/stored_message.h"
#include <gtest/gtest.h>

using namespace reader_test;
using namespace ui; // key codes

namespace {

struct MenuFixture : Fixture {
    app::ProgramState state;
    explicit MenuFixture(int height = 25) : Fixture(height) {
        add_area(1, "Local", msgbase::area_public);
        add_messages(1, 3);
        state.settings.total_areas = 10;
        state.settings.user_number = 1;
        state.user_names = {"Demo Sysop"};
        (void)msgbase::lastread_create(state.lastread_table, 10);
        state.area_table = areas;
        state.base.current_path = dir;
        state.line_table.entries = 1001;
        state.line_table.bytes = std::make_unique<char[]>(1001 * 4);
        enter(1);
    }
    void enter(std::uint16_t area) {
        state.base.current_area = area;
        (void)msgbase::select_area(state.area_table, app::area_settings(state), area,
                                   state.base.current_area_entry, state.identity);
        state.base.message_count = msgbase::count_messages_quietly(dir, area);
        state.base.current_message = state.base.message_count ? 1 : 0;
    }
    std::string lastread_file() const {
        return msgbase::lastread_file_name(dir);
    }
};

} // namespace

TEST(MainMenu, escape_saves_the_pointers_and_d_does_not) {
    MenuFixture f;
    msgbase::lastread_set(f.state.lastread_table, 1, 2);
    keys({'d'});
    app::main_menu(f.state);
    EXPECT_FALSE(platform::file_exists(f.lastread_file()));
    keys({'r', key_right, key_escape, key_escape});
    app::main_menu(f.state);
    msgbase::LastReadTable saved;
    ASSERT_TRUE(msgbase::lastread_create(saved, 10));
    msgbase::load_lastread(saved, f.dir, 1);
    EXPECT_EQ(msgbase::lastread_get(saved, 1), 3); // read 3 of 3
}

TEST(MainMenu, reading_needs_an_area_and_messages) {
    MenuFixture f;
    f.state.base.current_area = 0;
    f.state.base.message_count = 0;
    keys({'r', 'r', 'w', key_escape});
    app::main_menu(f.state);
    const auto &screens = script().screens;
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(screens[1].find("Select an area first"), std::string::npos);
    EXPECT_NE(screens[2].find("Select an area first"), std::string::npos); // R chose R again
    EXPECT_NE(screens[3].find("Select an area first"), std::string::npos);

    f.add_area(2, "Empty", msgbase::area_public);
    f.state.area_table = f.areas;
    f.enter(2);
    keys({'r', 'w', key_escape, key_escape});
    app::main_menu(f.state);
    EXPECT_NE(script().screens[1].find("None here"), std::string::npos);
    EXPECT_NE(script().screens[2].find(" Message Header Editor "), std::string::npos); // W works
}

TEST(MainMenu, area_keys_wrap_and_keep_the_message_number) {
    MenuFixture f;
    f.state.base.current_message = 2;
    keys({key_page_up, key_page_down, key_end, key_home, key_escape});
    app::main_menu(f.state);
    const auto &screens = script().screens;
    EXPECT_NE(screens[1].find("(#4095/Unknown) (0-0)"), std::string::npos);
    EXPECT_NE(screens[2].find("(#1/Local) (1-3) [---X------------]"), std::string::npos);
    EXPECT_NE(screens[3].find("(#4095/"), std::string::npos);
    EXPECT_NE(screens[4].find("(#1/"), std::string::npos);
    EXPECT_EQ(f.state.base.current_message, 2);
}

TEST(MainMenu, the_light_bar_starts_on_the_line_chosen_last) {
    MenuFixture f;
    // 'z' removes the note and is no choice; Page Up returns a key, not a line.
    keys({'N', 'z', key_page_up, key_escape});
    app::main_menu(f.state);
    // The window sits at row 0 on 25 rows, so line n is screen row n.
    EXPECT_EQ(script().bar_rows, (std::vector<int>{1, -1, 6, 1})); // none lit under the note
    EXPECT_NE(script().screens[1].find("No nodelist available"), std::string::npos);
}

TEST(MainMenu, global_scan_lowers_pointers_ignores_and_aborts) {
    MenuFixture f;
    f.add_area(3, "Third", msgbase::area_public);
    f.add_messages(3, 2);
    f.state.area_table = f.areas;
    msgbase::lastread_set(f.state.lastread_table, 1, 1);
    msgbase::lastread_set(f.state.lastread_table, 2, 9); // area 2 has no messages
    keys({'g', 'i', 'a', key_escape});
    app::main_menu(f.state);
    const auto &screens = script().screens;
    EXPECT_NE(screens[1].find("1/Local (2/3)--[R]ead [S]kip [I]gnore [A]bort: [R]"),
              std::string::npos);
    EXPECT_NE(screens[2].find("3/Third (1/2)"), std::string::npos);
    EXPECT_EQ(msgbase::lastread_get(f.state.lastread_table, 1), 3);
    EXPECT_EQ(msgbase::lastread_get(f.state.lastread_table, 3), 0);
    EXPECT_EQ(msgbase::lastread_get(f.state.lastread_table, 2), 0);
    EXPECT_EQ(f.state.base.current_area, 1);
}

TEST(MainMenu, personal_scan_offers_mail_to_the_user_only) {
    MenuFixture f;
    f.add_message(1, "for you", "Demo Sysop");
    f.add_area(3, "Third", msgbase::area_public);
    f.add_messages(3, 2);
    f.state.area_table = f.areas;
    keys({'p', 'r', key_escape, key_escape});
    app::main_menu(f.state);
    const auto &screens = script().screens;
    ASSERT_GE(screens.size(), 3u);
    EXPECT_NE(screens[1].find("1/Local (4/4)"), std::string::npos); // message 4 is to the user
    EXPECT_NE(screens[2].find("#4 of 4 in Area #1"), std::string::npos);
    EXPECT_EQ(screens[3].find("3/Third"), std::string::npos);       // nothing for the user there
    EXPECT_EQ(msgbase::lastread_get(f.state.lastread_table, 1), 0); // personal: not stored
}

TEST(MainMenu, a_missing_companion_batch_file_is_reported) {
    MenuFixture f;
    std::string old_path = platform::env_get("PATH").value_or("");
    platform::env_set("PATH", f.dir.substr(0, f.dir.size() - 1));
    keys({'#', 'p', 'x', key_escape});
    app::main_menu(f.state);
    platform::env_set("PATH", old_path);
    bool reported = false;
    for (const auto &s : script().screens)
        reported = reported || s.find("Can't find RUNMPOST.BAT") != std::string::npos;
    EXPECT_TRUE(reported);
}

namespace {

std::vector<int> downs(int n) {
    return std::vector<int>(static_cast<std::size_t>(n), key_down);
}

void run_keys(MenuFixture &f, std::vector<int> k) {
    script() = Script{};
    script().keys.assign(k.begin(), k.end());
    app::main_menu(f.state);
}

} // namespace

// On a terminal shorter than the menu window the lines scroll inside it; Enter and a
// click act on the line shown lit or clicked.
TEST(MainMenu, on_24_rows_the_lit_or_clicked_line_is_the_one_that_runs) {
    struct Case {
        int line;
        const char *want;
    };
    const Case cases[] = {
        {1, " Listing areas for selection -- F10 to jump "},
        {2, " Select default address "},
        {3, "Message Header Editor"},
        {5, "Quick Information on Brevora"},
        {6, " No nodelist available. "},
        {7, " Default Origin "},
        {9, "#1 of 3 in Area #1"},
        {10, " Message Scanner "},
        {11, " Select default name "},
        {12, " Message Header Editor "},
        {16, "Print Messages"},
        {17, "Kill Junk Msgs"},
        {18, "No directories from which to select!"},
        {19, "File to edit:"},
        {22, "Select function"},
    };
    for (const Case &c : cases) {
        for (bool by_mouse : {false, true}) {
            MenuFixture f(24);
            f.state.base.current_message = 1;
            f.state.own_addresses = {{2, 250, 1, 0, "fidonet"}};
            ui::set_mouse_present(by_mouse);
            std::vector<int> k = by_mouse ? std::vector<int>{click(10, c.line)} : downs(c.line - 1);
            if (!by_mouse)
                k.push_back(key_enter);
            const std::size_t shown = k.size(); // the screen when the next key is given
            // A note leaves its key as the next choice; the reader, the prompt, the lists,
            // the header editor, the information page and the forms close first.
            for (int closes : {1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 16, 17, 18, 22})
                if (c.line == closes)
                    k.push_back(key_escape);
            k.push_back('d');
            run_keys(f, k);
            ui::set_mouse_present(false);
            const auto &screens = script().screens;
            ASSERT_EQ(screens.size(), k.size()) << c.want;
            EXPECT_NE(screens[shown].find(c.want), std::string::npos)
                << c.want << (by_mouse ? " by mouse\n" : " by keys\n") << screens[shown];
        }
    }
}

TEST(MainMenu, on_24_rows_every_line_can_be_shown_and_chosen) {
    MenuFixture f(24);
    // The window has 22 inside rows for 23 lines: Up from the first shows the last.
    run_keys(f, {key_up, key_up, key_enter, key_escape, 'd'});
    const auto &screens = script().screens;
    ASSERT_EQ(screens.size(), 5u);
    EXPECT_NE(screens[0].find("[A]rea change"), std::string::npos);
    EXPECT_EQ(screens[0].find("[J]ump to DOS"), std::string::npos);
    EXPECT_NE(screens[1].find("[J]ump to DOS"), std::string::npos);
    EXPECT_EQ(screens[1].find("[A]rea change"), std::string::npos);
    EXPECT_EQ(script().bar_rows[1], 22); // the last inside row, lit
    EXPECT_NE(screens[3].find("Select function"), std::string::npos);

    // After scrolling, a click on the first inside row is line 2.
    f.state.own_addresses = {{2, 250, 1, 0, "fidonet"}};
    ui::set_mouse_present(true);
    run_keys(f, {key_up, click(10, 1), key_escape, 'd'});
    ui::set_mouse_present(false);
    EXPECT_NE(script().screens[2].find(" Select default address "), std::string::npos);
}

TEST(MainMenu, fkey_commands_get_the_message_fields_shell_quoted) {
    struct Case {
        const char *where;
        std::vector<int> keys;
    };
    const char *sender = "x; touch PWNED"; // PWNED would land in the current folder
    ASSERT_FALSE(platform::file_exists("PWNED"));
    for (const Case &c : {Case{"menu", {key_alt_f1, 'd'}},
                          Case{"reader", {'r', key_alt_f1, key_escape, key_escape, 'd'}}}) {
        SCOPED_TRACE(c.where);
        MenuFixture f;
        const std::string out = f.dir + "sender.txt";
        f.state.function_key_commands[0] = "printf '%s' *f > " + platform::shell_quote(out);
        // The menu uses the header in memory; the reader reads the stored one.
        ASSERT_TRUE(msgbase::read_header(f.state.base, false));
        f.state.base.current_header.from = sender;
        ASSERT_TRUE(test_support::store_current_header(f.state.base));
        script() = Script{};
        script().keys.assign(c.keys.begin(), c.keys.end());
        app::main_menu(f.state);
        EXPECT_FALSE(platform::file_exists("PWNED"));
        EXPECT_EQ(platform::read_whole_file(out).value_or(""), sender);
    }
}
