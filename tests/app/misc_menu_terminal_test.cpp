// The reader's Misc items on the real program inside tmux, at 80x24 and at 80x20 where the
// Misc list is cut to the screen: each item is chosen by keys and by mouse, and what runs must
// be that item's command, told by what only it shows or does: its window, the kludge lines,
// the pointers in LASTREAD.BBS, or the way the program ends.
#include "menu_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace menu_terminal;

constexpr int misc_title = 6;

MenuItem misc_item(const std::string &text) {
    const std::optional<MenuItem> found = item_named(misc_title, text);
    EXPECT_TRUE(found) << text << " is not a Misc item";
    return found ? *found : items_of(misc_title).front();
}

// Every way a test runs at the given heights: by keys and by mouse.
template <typename Run> void each_way(std::initializer_list<int> heights, Run run) {
    for (int height : heights)
        for (bool by_mouse : {false, true}) {
            SCOPED_TRACE(std::to_string(height) + (by_mouse ? " rows, mouse" : " rows, keys"));
            run(height, by_mouse);
        }
}

bool wait_until_not_shown(const Brevora &b, const std::string &text) {
    return b.tmux.wait_for_gone(text);
}

// Area 1's pointer in the demo user's record (user 1, so the file's first word), or -1.
int area_one_pointer(const Brevora &b) {
    const auto bytes = platform::read_whole_file(b.demo + "/LASTREAD.BBS");
    if (!bytes || bytes->size() < 2)
        return -1;
    return static_cast<unsigned char>((*bytes)[0]) | static_cast<unsigned char>((*bytes)[1]) << 8;
}

bool wait_for_pointer(const Brevora &b, int pointer) {
    return test_support::eventually([&] { return area_one_pointer(b) == pointer; });
}

// Steps on with Ctrl-PgDn until message number shows in area 1.
bool step_to(const Brevora &b, int number) {
    for (int here = message_shown(b); here > 0 && here < number; ++here) {
        b.keys({"C-PageDown"});
        if (!wait_for_message(b, here + 1))
            return false;
    }
    return message_shown(b) == number;
}

struct Step {
    std::vector<std::string> keys;
    const char *shows;
};

// A Misc item that opens a screen: the first step is its choice, and what that shows no other
// item's command shows; later steps go further into the screen, then it is left.
struct Screen {
    const char *text;
    std::vector<Step> steps;
    std::vector<std::string> leave;
};

// What each command shows on the demo, with message 6 of area 1 (Local chat) on the screen.
const std::vector<Screen> &misc_screens() {
    static const std::vector<Screen> screens = {
        {" Edit Default Origin (aO) ",
         {{{}, " Default Origin "}, {{}, "* Origin: The Brevora demo board"}},
         {"Escape"}},
        {" Kill Junk (^K) ", {{{}, " Kill Junk Msgs "}, {{}, "F10 to kill"}}, {"Escape"}},
        {" Toggle Current Name (aT) ", {{{}, " Select default name "}, {{}, "Dee Mo"}}, {"Escape"}},
        {" Change Address (aC) ",
         {{{}, " Select default address "}, {{}, "2:250/1.7@fidonet"}},
         {"Escape"}},
        {" NodeList Review (aN) ", {{{}, " Nodelist Scanner "}, {{}, "F10 to list"}}, {"Escape"}},
        {" DOS Shell (aJ) ",
         {{{}, "`EXIT' to return"}, {{"echo shell-$((6*7))", "Enter"}, "shell-42"}},
         {"exit", "Enter"}},
        // The whole area from the message shown, reported on the screen only.
        {" Breakdown Echo ",
         {{{}, " Start at which #:"},
          {{"Enter"}, " End at which #:"},
          {{"Enter"}, " Export filename:"},
          {{"Escape"}, " Msg area breakdown "},
          {{}, "Complete"}},
         {"z"}},
        {" Edit nodelist entry ",
         {{{}, " Nodelist Editor "}, {{"F10"}, "Editting 2:250/1"}},
         {"Escape", "Escape"}},
    };
    return screens;
}

// Another item's command showed its mark: that mark, or empty.
std::string other_mark(const std::string &screen, const Screen &chosen) {
    for (const Screen &other : misc_screens())
        if (&other != &chosen && screen.find(other.steps.front().shows) != std::string::npos)
            return other.steps.front().shows;
    return "";
}

// Whether all went well, since one wrong step puts every later one off.
bool run_screen(const Brevora &b, const Screen &s, bool by_mouse) {
    SCOPED_TRACE(s.text);
    choose_item(b, misc_item(s.text), by_mouse);
    for (const Step &step : s.steps) {
        b.keys(step.keys);
        if (!b.wait_for(step.shows)) {
            ADD_FAILURE() << step.shows << " never showed\n" << b.screen();
            return false;
        }
    }
    const std::string other = other_mark(b.screen(), s);
    EXPECT_EQ(other, "") << b.screen();
    b.keys(s.leave);
    const bool left =
        wait_until_not_shown(b, s.steps.front().shows) && wait_for_message(b, 6) && menu_closed(b);
    EXPECT_TRUE(left) << "not back on message 6\n" << b.screen();
    return other.empty() && left;
}

// The kludge lines of message 6 (its MSGID and REPLY) appear, and the second choice hides them.
void toggle_kludge_lines(const Brevora &b, bool by_mouse) {
    const MenuItem &item = misc_item(" Toggle Kludge Lines (^T) ");
    ASSERT_EQ(b.screen().find("MSGID: "), std::string::npos) << b.screen();
    choose_item(b, item, by_mouse);
    EXPECT_TRUE(b.wait_for("MSGID: ")) << b.screen();
    EXPECT_TRUE(b.wait_for("REPLY: ")) << b.screen();
    choose_item(b, item, by_mouse);
    EXPECT_TRUE(wait_until_not_shown(b, "MSGID: ")) << b.screen();
    EXPECT_TRUE(wait_for_message(b, 6)) << b.screen();
}

// Runs body on the reader opened on message 6 of area 1; unless it failed, leaves without saving.
template <typename Body> void in_reader(int height, Body body) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    body(b);
    if (!::testing::Test::HasFailure())
        quit_reader(b);
}

void misc_screens_at(int height, bool by_mouse) {
    in_reader(height, [&](const Brevora &b) {
        toggle_kludge_lines(b, by_mouse);
        const auto &screens = misc_screens();
        static_cast<void>(std::all_of(screens.begin(), screens.end(),
                                      [&](const Screen &s) { return run_screen(b, s, by_mouse); }));
    });
}

// Save LMRs writes area 1's progress (message 8) to LASTREAD.BBS at once. Load LMRs, chosen in
// area 2 after reading on to 10, brings that stored pointer back: area 1 opens again on 9,
// where it would open on 11 with the pointers kept in memory.
void pointer_items(const Brevora &b, bool by_mouse) {
    ASSERT_EQ(area_one_pointer(b), 5);
    ASSERT_TRUE(step_to(b, 8)) << b.screen();
    choose_item(b, misc_item(" Save LMRs (^S) "), by_mouse);
    EXPECT_TRUE(wait_for_pointer(b, 8)) << area_one_pointer(b);
    EXPECT_TRUE(menu_closed(b)) << b.screen();
    EXPECT_EQ(message_shown(b), 8) << b.screen();

    ASSERT_TRUE(step_to(b, 10)) << b.screen();
    b.keys({">"});
    ASSERT_TRUE(b.wait_for("in Area #2")) << b.screen();
    choose_item(b, misc_item(" Load LMRs (^A) "), by_mouse);
    EXPECT_TRUE(menu_closed(b)) << b.screen();
    EXPECT_TRUE(b.wait_for("in Area #2")) << b.screen();
    b.keys({"<"});
    EXPECT_TRUE(wait_for_message(b, 9)) << b.screen();
    EXPECT_EQ(area_one_pointer(b), 8) << "loading wrote the pointers";
}

// The items that end the program, on message 7 of area 1 where the stored pointer is 5.
struct Ending {
    const char *text;
    const char *shows;
    const char *exit;
    int pointer; // area 1's in LASTREAD.BBS afterwards
};

void ending_item(int height, bool by_mouse, const Ending &e) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    ASSERT_TRUE(step_to(b, 7)) << b.screen();
    choose_item(b, misc_item(e.text), by_mouse);
    EXPECT_TRUE(b.wait_for(e.exit)) << b.screen();
    const std::string screen = b.screen();
    if (e.shows)
        EXPECT_NE(screen.find(e.shows), std::string::npos) << screen;
    else
        EXPECT_EQ(screen.find("refund"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("[R]ead messages"), std::string::npos) << "back at the menu\n" << screen;
    EXPECT_EQ(area_one_pointer(b), e.pointer);
}

} // namespace

TEST(MiscMenuInTerminal, items_that_open_screens_at_80x24_and_80x20) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    each_way({24, 20}, misc_screens_at);
}

TEST(MiscMenuInTerminal, save_and_load_lmrs_at_80x24_and_80x20) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    each_way({24, 20}, [](int height, bool by_mouse) {
        in_reader(height, [&](const Brevora &b) { pointer_items(b, by_mouse); });
    });
}

TEST(MiscMenuInTerminal, exit_now_and_complaint_end_the_program_at_80x24_and_80x20) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    // Exit NOW saves the pointers with the current area's progress; the complaint saves nothing.
    const Ending endings[] = {
        {" Exit NOW (aX) ", nullptr, "exit=0", 7},
        {" Send complaint to author ", "$0.00 <=-Here's your refund.  Don't use it anymore.",
         "exit=255", 5},
    };
    for (const Ending &e : endings) {
        SCOPED_TRACE(e.text);
        each_way({24, 20}, [&](int height, bool by_mouse) { ending_item(height, by_mouse, e); });
    }
}
