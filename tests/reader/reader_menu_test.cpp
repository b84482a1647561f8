// The reader's menu bar on the headless terminal: moving between titles and lists,
// clicks, the Spawn labels, and the items the viewer runs itself.
#include "reader/reader_keys.h"

#include "reader/message_view.h"
#include "reader/read_area.h"
#include "reader_fixture.h"
#include "ui/menu.h"

#include "platform/terminal_headless.h"
#include "ui/keys.h"
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui;
using reader::reader_menu_definition;
using reader::spawn_label;
namespace headless = platform::headless;

namespace {

// Runs the reader's menu bar on the headless terminal and checks which key code it returns for a
// choice, or 0 when it is left without one. The MenuScreen tests call it directly, with input
// queued beforehand or pushed from an idle hook. The ReaderMenu tests use reader_test::Fixture,
// whose hook feeds the key script and records screens; the last of them calls the menu directly,
// the others open it with '/' from the viewer or the reader loop. Screen rows and columns count
// from 0 here: the bar is on row 1, a list's top edge on row 2 and its first item on row 3.
const std::vector<std::string> no_commands;

int reader_menu(const std::vector<std::string> &function_key_commands) {
    return run_menu_bar(reader::reader_menu_title, reader_menu_definition(function_key_commands));
}

class MenuScreen : public ::testing::Test {
  protected:
    // Input comes from the queue alone until a test sets its own idle hook, so keys must be pushed
    // before run_menu_bar is called or by that hook.
    void SetUp() override {
        terminal_ = headless::start(80, 25);
        screen_open(terminal_);
        set_mouse_present(true);
        headless::set_idle_hook(nullptr);
    }
    void TearDown() override {
        headless::set_idle_hook(nullptr);
        screen_close();
    }
    platform::Terminal terminal_;
};

TEST_F(MenuScreen, keys_choose_items_across_titles) {
    struct Case {
        const char *name;
        std::vector<int> keys;
        // Code of the chosen item, or 0 when the bar was left. Escape as a result means that Quit,
        // the first item of Misc, was chosen.
        int want;
    };
    // The bar wraps and so does a list: two steps left from Msgs reach Rstr Pos, and Up from Pos 0
    // reaches Pos 9.
    const Case cases[] = {
        {"enter opens the first title", {key_enter, key_enter}, key_alt_l},
        {"down opens too", {key_down, key_down, key_enter}, key_f9},
        {"right past the last title wraps to Msgs",
         {key_left, key_right, key_enter, key_enter},
         key_alt_l},
        {"page down in Msgs opens Misc", {key_enter, key_page_down, key_enter}, key_escape},
        {"page up in Misc opens Msgs", {key_left, key_enter, key_page_up, key_enter}, key_alt_l},
        {"escape in a list goes back to the bar",
         {key_enter, key_escape, key_right, key_enter, key_enter},
         key_alt_a},
        {"escape on the bar leaves", {key_right, key_escape}, 0},
        {"save position 9",
         {key_right, key_right, key_right, key_right, key_enter, key_up, key_enter},
         key_alt_9},
        {"restore position 0", {key_left, key_left, key_enter, key_enter}, '0'},
        {"spawn slot 3",
         {key_right, key_right, key_right, key_enter, key_down, key_down, key_enter},
         key_alt_f1 + 2},
    };
    for (const auto &c : cases) {
        for (int k : c.keys)
            headless::push_key(k);
        EXPECT_EQ(reader_menu(no_commands), c.want) << c.name;
        // An empty queue shows that the menu took the whole sequence and did not return early with
        // the right code by chance.
        EXPECT_EQ(headless::pending_input(), 0u) << c.name;
    }
}

TEST_F(MenuScreen, bar_shows_the_titles_and_the_list_sits_under_its_title) {
    struct Snapshot {
        std::string bar, list_row;
        std::uint8_t corner_left = 0, corner_right = 0;
    };
    // Static, because the idle hook is a lambda without captures and can reach only variables of
    // static storage. It is cleared below since it keeps its value if the test runs again in the
    // same process.
    static Snapshot seen;
    seen = Snapshot{};
    headless::push_keys({key_left, key_enter});
    headless::set_idle_hook([] {
        // The hook may run many times. It waits until the list is drawn and then records once, so
        // the two Escapes are pushed a single time: one closes the list, the other leaves the bar.
        if (!seen.bar.empty() || screen_row_text(3).find("Quit") == std::string::npos)
            return;
        seen.bar = screen_row_text(1);
        seen.list_row = headless::row_bytes(3);
        seen.corner_left = screen_cell(51, 2).ch;
        seen.corner_right = screen_cell(78, 2).ch;
        headless::push_keys({key_escape, key_escape});
    });
    EXPECT_EQ(reader_menu(no_commands), 0);
    EXPECT_NE(seen.bar.find(" Msgs       Areas      Post       Spawn      Save Pos "),
              std::string::npos);
    // The Misc list is 28 columns wide: it would reach past column 78, so it ends there.
    EXPECT_EQ(seen.corner_left, 0xC2);
    // Columns 51 to 78 are the 28 of the list, borders included, and the item text starts just
    // inside at 52.
    EXPECT_EQ(seen.corner_right, 0x1A);
    EXPECT_EQ(seen.list_row.find(" Quit/Cont (ESC) "), 52u);
    EXPECT_EQ(screen_row_text(1).find("Msgs"), std::string::npos);
}

TEST_F(MenuScreen, clicks_open_titles_and_leave) {
    // Title 2 (" Post ") covers inside columns 24 to 35 (screen 25 to 36 of row 1);
    // column 24 is shared with title 1, which takes it.
    headless::push_press(0, 26, 1);
    headless::push_key(key_enter);
    EXPECT_EQ(reader_menu(no_commands), 'R');
    // Button 1 leaves the bar even when pressed on its row; the next press, with button 0, leaves
    // because it is off the bar.
    headless::push_press(1, 40, 1);
    EXPECT_EQ(reader_menu(no_commands), 0);
    headless::push_press(0, 0, 0);
    EXPECT_EQ(reader_menu(no_commands), 0);
}

TEST_F(MenuScreen, keys_without_meaning_on_the_bar_beep) {
    int before = headless::bells();
    headless::push_keys({'q', key_escape});
    EXPECT_EQ(reader_menu(no_commands), 0);
    EXPECT_GT(headless::bells(), before);
}

TEST(SpawnLabel, shows_the_command_without_the_shell_prefix) {
    struct Case {
        const char *command;
        const char *want;
    };
    // The prefix is matched in either case and takes one space after /C with it, so of the two
    // spaces before x one is kept. The rest is cut to 13 characters and gets a space on each side:
    // a-very-long-command-line becomes a-very-long-c. COMMAND.COM alone is not the prefix and
    // stays whole.
    for (auto c : {Case{"", " Unused "}, Case{"COMMAND.COM /C dir /w", " dir /w "},
                   Case{"command.com /c  x", "  x "},
                   Case{"COMMAND.COM /C a-very-long-command-line", " a-very-long-c "},
                   Case{"COMMAND.COM", " COMMAND.COM "}, Case{"COMMAND.COM /C", "  "},
                   Case{"mutt -f ~/mail", " mutt -f ~/mai "}}) {
        EXPECT_EQ(spawn_label(c.command), c.want) << c.command;
    }
}

TEST_F(MenuScreen, spawn_list_shows_the_function_key_commands) {
    static std::string shown[4];
    for (auto &s : shown)
        s.clear();
    std::vector<std::string> commands = {"COMMAND.COM /C edit", "", "tin"};
    headless::push_keys({key_right, key_right, key_right, key_enter});
    headless::set_idle_hook([] {
        if (!shown[0].empty() || screen_row_text(3).find("edit") == std::string::npos)
            return;
        for (int i = 0; i < 4; ++i)
            shown[i] = screen_row_text(3 + i);
        headless::push_keys({key_escape, key_escape});
    });
    EXPECT_EQ(reader_menu(commands), 0);
    EXPECT_NE(shown[0].find(" edit "), std::string::npos);
    EXPECT_NE(shown[1].find(" Unused "), std::string::npos);
    EXPECT_NE(shown[2].find(" tin "), std::string::npos);
    EXPECT_NE(shown[3].find(" Unused "), std::string::npos);
}

// The hooks are set to lambdas without captures, so what they record goes into these variables; -1
// stands for a hook that was not called.
int ended_with = -1;
std::string last_words;
bool nodelist_edited = false;

// A message in the viewer, with the real menu bar behind '/'.
struct MenuReader : reader_test::Fixture {
    MenuReader() {
        add_area(1, "Local", msgbase::area_public);
        add_message(1, "text");
        select(1);
        s.hooks.run_menu_bar = [](void *, const char *title, const ui::MenuDefinition &menu) {
            return run_menu_bar(title, menu);
        };
    }
};

} // namespace

TEST(ReaderMenu, complaint_prints_the_refund_and_ends_with_255) {
    MenuReader f;
    ended_with = -1;
    last_words.clear();
    // The test process must not end here, so the hook only records its arguments and returns; null
    // words are kept as an empty string.
    f.s.hooks.exit_program = [](void *, int code, const char *words) {
        ended_with = code;
        last_words = words ? words : "";
    };
    reader_test::keys({'/', key_left, key_enter, key_up, key_enter, key_escape});
    std::uint16_t highest = 0;
    (void)reader::view_message(f.s, highest, false);
    EXPECT_EQ(ended_with, 255);
    EXPECT_NE(last_words.find(" $0.00 <=-Here's your refund.  Don't use it anymore."),
              std::string::npos);
    EXPECT_NE(screen_row_text(1).find(" $0.00 <=-Here's your refund.  Don't use it anymore."),
              std::string::npos);
}

TEST(ReaderMenu, nodelist_item_runs_its_hook_and_the_viewer_stays) {
    MenuReader f;
    nodelist_edited = false;
    f.s.hooks.edit_nodelist = [](void *) { nodelist_edited = true; };
    reader_test::keys({'/', key_left, key_enter, key_up, key_up, key_enter, key_escape});
    std::uint16_t highest = 0;
    EXPECT_EQ(reader::view_message(f.s, highest, false), key_escape);
    EXPECT_TRUE(nodelist_edited);
    // Without its hook the breakdown item says it is not there yet.
    reader_test::keys(
        {'/', key_left, key_enter, key_up, key_up, key_up, key_enter, 'x', key_escape});
    // The x answers the notice, so that Escape is left for the viewer.
    EXPECT_EQ(reader::view_message(f.s, highest, false), key_escape);
    bool said = false;
    for (const auto &screen : reader_test::script().screens)
        said = said || screen.find("Not available yet") != std::string::npos;
    EXPECT_TRUE(said);
}

// At 20 rows the Msgs list is cut to the screen and scrolls: the item lit or clicked is
// the one chosen, never a neighbour (Node Info. must not delete the message).
TEST(ReaderMenu, on_20_rows_the_lit_or_clicked_item_is_chosen) {
    // Node Info. is item 10 of Msgs, counted from 1: nine steps down, or a click on row 12, since
    // item 1 is on row 3. After Up has scrolled the 22 items to the end, the first six are hidden,
    // so row 10 holds item 14.
    struct Case {
        const char *name;
        std::vector<int> keys;
        const char *want;
    };
    // The list opens at row 2, 18 rows high: items 1 to 16 at rows 3 to 18.
    const Case cases[] = {
        {"node info by keys",
         {'/', key_enter, key_down, key_down, key_down, key_down, key_down, key_down, key_down,
          key_down, key_down, key_enter},
         " No nodelist available. "},
        {"node info by mouse",
         {'/', key_enter, reader_test::click(5, 12)},
         " No nodelist available. "},
        {"the last item, scrolled to", {'/', key_enter, key_up, key_enter}, " Marked: 0 "},
        {"a click after scrolling",
         {'/', key_enter, key_up, reader_test::click(5, 10)},
         "Not available yet: Move/Forward (F10)"},
        {"misc, the last item",
         {'/', key_left, key_enter, key_up, key_up, key_up, key_enter},
         "Not available yet: Breakdown Echo"},
    };
    for (const Case &c : cases) {
        reader_test::Fixture f(20);
        f.add_area(1, "Local", msgbase::area_public);
        f.add_message(1, "text");
        f.add_message(1, "more"); // a search needs two
        f.select(1);
        f.s.hooks.run_menu_bar = [](void *, const char *title, const ui::MenuDefinition &menu) {
            return run_menu_bar(title, menu);
        };
        // Must follow the fixture, whose constructor switches the mouse off.
        ui::set_mouse_present(true);
        std::vector<int> k = c.keys;
        // The screen is recorded before each key, so index shown is the screen at which x is
        // typed: the one the last key of the case led to. x then dismisses the notice and Escape
        // leaves the reader.
        const std::size_t shown = k.size();
        k.push_back('x');
        k.push_back(key_escape);
        reader_test::script() = reader_test::Script{};
        reader_test::script().keys.assign(k.begin(), k.end());
        reader::read_area(f.s, false, false);
        ui::set_mouse_present(false);
        const auto &screens = reader_test::script().screens;
        ASSERT_GT(screens.size(), shown) << c.name;
        EXPECT_NE(screens[shown].find(c.want), std::string::npos) << c.name << "\n"
                                                                  << screens[shown];
        EXPECT_EQ(f.stored_header(1).attr2 & msgbase::attr2_deleted, 0) << c.name;
    }
}

namespace {

// The key an item's text names in its brackets: "(aL)" Alt-L, "(^F)" Ctrl-F, "(F9)",
// "(^PGDN)", "(ESC)", "(+)".
int key_named_by(const std::string &item) {
    // The last pair of brackets counts, and it must hold at least one character; without that the
    // answer is 0, which the caller takes as a failure.
    const std::size_t open = item.rfind('('), close = item.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open + 2)
        return 0;
    const std::string hint = item.substr(open + 1, close - open - 1);
    const std::pair<const char *, int> named[] = {
        {"^PGDN", key_ctrl_page_down}, {"^PGUP", key_ctrl_page_up}, {"^HOME", key_ctrl_home},
        {"^END", key_ctrl_end},        {"ESC", key_escape},
    };
    for (const auto &[text, key] : named)
        if (hint == text)
            return key;
    if (hint.size() == 2 && hint[0] == 'a')
        return alt_letter_key(hint[1]);
    // The length keeps ^F, which is Ctrl-F, apart from ^F6, which goes on to the function keys
    // below.
    if (hint.size() == 2 && hint[0] == '^')
        return ctrl_key(hint[1]);
    if (hint.size() >= 2 && hint[0] == 'F')
        return function_key(std::stoi(hint.substr(1)));
    if (hint.size() >= 3 && hint[0] == '^' && hint[1] == 'F')
        return function_key(std::stoi(hint.substr(2)), Modifier::ctrl);
    return hint.size() == 1 ? hint[0] : 0;
}

// The key an item stands for, from its text and place.
int key_of_item(std::size_t bar, std::size_t index, const std::string &item) {
    const int n = static_cast<int>(index);
    // The items of these three titles name no key, so the place decides: the third Spawn item,
    // index 2, is Alt-F3.
    switch (bar) {
    case 3: // Spawn: the FKEY slots
        return function_key(n + 1, Modifier::alt);
    case 4: // Save Pos
        return alt_digit_key(static_cast<char>('0' + n));
    case 5: // Rstr Pos
        return '0' + n;
    default:
        break;
    }
    // These three have no key in their text and would give 0 in key_named_by.
    if (item == " Breakdown Echo ")
        return reader::command_echo_breakdown;
    if (item == " Edit nodelist entry ")
        return reader::command_edit_nodelist;
    if (item == " Send complaint to author ")
        return reader::command_complaint;
    return key_named_by(item);
}

} // namespace

// Every item of every title, chosen by keys and by clicks on screens of 24 and 20 rows
// (where the longer lists scroll), gives the key its text names.
TEST(ReaderMenu, every_item_gives_the_key_it_names_by_keys_and_by_mouse) {
    const ui::MenuDefinition menu = reader_menu_definition(no_commands);
    for (int height : {24, 20}) {
        reader_test::Fixture f(height);
        set_mouse_present(true);
        // This gives 20 rows on the taller screen and 16 on the shorter, so the 22 items of Msgs
        // scroll on both.
        const int list_rows = height - 4; // the list's inside, below the bar
        for (std::size_t b = 0; b < menu.size(); ++b) {
            const auto &items = menu[b].items;
            const int count = static_cast<int>(items.size());
            std::size_t longest = 0;
            for (const auto &item : items)
                longest = std::max(longest, item.size());
            // The 2 added to the text length is for the list's two border columns; the 2 added to
            // its left edge puts the click inside the text.
            const int list_column =
                menu_list_left(static_cast<int>(b), static_cast<int>(longest) + 2) + 2;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const int want = key_of_item(b, i, items[i]);
                ASSERT_NE(want, 0) << items[i];
                // Keys: Right to the title, Enter, Down to the item, Enter.
                std::vector<int> k(b, key_right);
                k.push_back(key_enter);
                k.insert(k.end(), i, key_down);
                k.push_back(key_enter);
                reader_test::script() = reader_test::Script{};
                reader_test::script().keys.assign(k.begin(), k.end());
                EXPECT_EQ(run_menu_bar(reader::reader_menu_title, menu), want)
                    << height << " rows, keys: " << items[i];
                // Mouse: the title, then the item's row; a hidden item is shown by a click
                // on the list's top edge (Up from the first wraps to the last).
                const int row_of_first = 3;
                // Three columns in, away from the column that neighbouring titles share.
                std::vector<int> m = {
                    reader_test::click(menu_title_column(static_cast<int>(b)) + 3, 1)};
                int offset = 0;
                // An item past the rows shown is hidden at first. At 20 rows Msgs shows 16 of 22,
                // so after the jump to the end offset is 6 and item 16, counted from 0, is clicked
                // on row 3 + 16 - 6 = 13.
                if (static_cast<int>(i) >= list_rows) {
                    m.push_back(reader_test::click(list_column, 2));
                    offset = count - list_rows;
                }
                m.push_back(
                    reader_test::click(list_column, row_of_first + static_cast<int>(i) - offset));
                reader_test::script() = reader_test::Script{};
                reader_test::script().keys.assign(m.begin(), m.end());
                EXPECT_EQ(run_menu_bar(reader::reader_menu_title, menu), want)
                    << height << " rows, mouse: " << items[i];
            }
        }
        set_mouse_present(false);
    }
}
