// The real program on the demo inside tmux, at 80x24 and 80x20 where the menu windows are
// cut to the screen: every main-menu line and the reader's menu items are chosen by keys and
// by mouse, and what runs must be the command named on the line. Also the refusal of
// terminal types that cannot show the screen.
#include "menu_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace menu_terminal;

// The main menu's light bar as the program keeps it: the lit line and the first line
// shown, in a window cut to the screen (inside rows = height - 2).
struct MenuModel {
    int rows;
    int lit = 1;
    int offset = 0;
    static constexpr int count = 23;

    void keep_in_view() {
        if (lit <= offset)
            offset = lit - 1;
        else if (lit > offset + rows)
            offset = lit - rows;
        offset = std::clamp(offset, 0, std::max(0, count - rows));
    }
    // Each return to the menu starts from the line chosen last.
    void enter() {
        offset = 0;
        keep_in_view();
    }
    void step(int delta) {
        lit = (lit - 1 + delta + count) % count + 1;
        keep_in_view();
    }
    bool shown(int line) const {
        return line > offset && line <= offset + rows;
    }
};

struct Line {
    int number;
    const char *label; // how the line reads on the screen
    const char *name;  // its command's note while it is not built
    const char *shows; // what its command shows, or null: the note or a screen of its own
    std::vector<std::string> leave; // back to the menu
};

// What each command shows on the demo base.
const std::vector<Line> &menu_lines() {
    static const std::vector<Line> lines = {
        {1, "[A]rea change", "", "Listing areas for selection", {"Escape"}},
        {2, "[C]hange address", "", "Select default address", {"Escape"}},
        {3, "[E]dit headers", "", "PageUp/Dn to move", {"Escape"}},
        {4, "[G]lobally read", "", "(6/40)--[R]ead [S]kip", {"a"}},
        {5, "[I]nformation", "", "Quick Information on Brevora", {"Escape"}},
        {6, "[N]odelist review", "", "Nodelist Scanner", {"Escape"}},
        {7, "[O]rigin line edit", "", "Default Origin", {"Escape"}},
        {8, "[P]ersonal message", "", "(10/40)--[R]ead [S]kip", {"a"}},
        {9, "[R]ead messages", "", "in Area #1", {"Escape"}},
        {10, "[S]can messages", "", "Message Scanner", {"Escape"}},
        {11, "[T]oggle current name", "", "Select default name", {"Escape"}},
        {12, "[W]rite message", "", "Prepare new message header", {"Escape"}},
        {15, "[L]MR Reload", "", "", {}}, // shows nothing
        {16, "[+]Print messages", "", "Print Messages", {"Escape"}},
        {17, "[K]ill Junk", "", "Kill Junk Msgs", {"Escape"}},
        {18, "[!]Change msg path", "", "Select default msg path", {"Escape"}},
        {19, "Text Editor [SpaceBar]", "", "File to edit:", {"Escape"}},
        {20, "I[M]port mail", "", "Importing mail...", {"z"}},
        {21, "E[X]port mail", "", "Exporting mail...", {"z"}},
        {22, "[#]Msg Area Maintenance", "", "Select function", {"Escape"}},
        {23, "[J]ump to DOS", "", "to return", {"exit", "Enter"}},
    };
    return lines;
}

// Another line's command showed instead: the note of another name or another screen.
std::string wrong_command(const std::string &screen, const Line &chosen) {
    for (const Line &other : menu_lines()) {
        if (other.number == chosen.number)
            continue;
        if (*other.name &&
            screen.find(std::string("Not available yet: ") + other.name) != std::string::npos)
            return other.name;
        if (other.shows && *other.shows && screen.find(other.shows) != std::string::npos &&
            !(chosen.shows && std::string(chosen.shows).find(other.shows) != std::string::npos))
            return other.shows;
    }
    return "";
}

void expect_line_ran(const Brevora &b, const Line &l, const char *how) {
    if (l.shows && *l.shows) {
        EXPECT_TRUE(b.wait_for(l.shows)) << how << " line " << l.number << "\n" << b.screen();
    } else if (*l.name) {
        // Until it is built the command names itself; once built it shows its own screen.
        const bool named = b.wait_for(std::string("Not available yet: ") + l.name);
        EXPECT_TRUE(named || b.screen().find("Not available yet") == std::string::npos)
            << how << " line " << l.number << "\n"
            << b.screen();
    } else {
        Brevora::settle();
    }
    EXPECT_EQ(wrong_command(b.screen(), l), "") << how << " line " << l.number << "\n"
                                                << b.screen();
}

void back_to_menu(const Brevora &b, const Line &l) {
    b.keys(l.leave);
    ASSERT_TRUE(b.wait_for("message reader")) << "line " << l.number << "\n" << b.screen();
    // A command built later may open a screen that wants more than its note did.
    for (int i = 0; i < 3 && b.screen().find("Not available yet") != std::string::npos; ++i) {
        b.keys({"z"});
        Brevora::settle();
    }
}

// Brings the line into view and chooses it as a user would: by keys, moving the light bar
// until the line shown lit is the one wanted; by mouse, clicking the row that shows it
// (after clicks on the frame's edges while it is hidden).
void choose(const Brevora &b, MenuModel &menu, int line, const char *label, bool by_mouse,
            int height) {
    menu.enter();
    if (by_mouse) {
        for (int i = 0; i < MenuModel::count && b.row_of(label) < 0; ++i) {
            const bool down = line > menu.offset + menu.rows;
            b.click(20, down ? height - 1 : 0);
            menu.step(down ? 1 : -1);
            Brevora::settle();
        }
        const int row = b.row_of(label);
        ASSERT_GT(row, 0) << label << "\n" << b.screen();
        b.click(10, row);
    } else {
        const int delta = line - menu.lit;
        for (int i = 0; i < std::abs(delta); ++i)
            b.keys({delta > 0 ? "Down" : "Up"});
        Brevora::settle();
        EXPECT_TRUE(b.lit(label)) << label << " is not the line lit\n" << b.screen();
        b.keys({"Enter"});
    }
    menu.lit = line;
}

void choose_every_line(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(b.start(height));
    ASSERT_TRUE(b.wait_for("[R]ead messages")) << b.screen();
    MenuModel menu{height - 2};
    const char *how = by_mouse ? "by mouse" : "by keys";
    for (const Line &l : menu_lines()) {
        choose(b, menu, l.number, l.label, by_mouse, height);
        expect_line_ran(b, l, how);
        back_to_menu(b, l);
        // One wrong step puts every later one off: stop at the first.
        if (::testing::Test::HasFailure())
            return;
    }
    // Quit without saving ends the program.
    choose(b, menu, 14, "Quit/[D]on't save", by_mouse, height);
    EXPECT_TRUE(b.wait_for("exit=0")) << how << "\n" << b.screen();
}

} // namespace

TEST(MenusInTerminal, every_main_menu_line_runs_its_command_at_80x24_and_80x20) {
    at_both_heights_both_ways(choose_every_line);
}

namespace {

void choose_reader_items(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    const std::vector<MenuItem> items = {
        {0, 2, " Next (^PGDN) ", "#7 of 40 in Area #1", nullptr, {}},
        {0, 16, " Last Msg (^END) ", "#40 of 40 in Area #1", nullptr, {}},
        {0, 15, " First Msg (^HOME) ", "#1 of 40 in Area #1", nullptr, {}},
        // Its neighbour below deleted the message on a short screen.
        {0, 9, " Node Info. (^N) ", "", "Deleted.", {"Escape", "z"}},
        {6, 9, " Toggle Delete View (aD) ", "Toggled Deleted View", nullptr, {"z"}},
        {1, 2, " Next (>)", "in Area #2", nullptr, {}},
        {6, 0, " Quit/Cont (ESC) ", "[R]ead messages", nullptr, {}},
    };
    for (const MenuItem &item : items) {
        SCOPED_TRACE(item.text);
        choose_item(b, item, by_mouse);
        if (*item.shows) {
            EXPECT_TRUE(b.wait_for(item.shows)) << b.screen();
        } else {
            Brevora::settle();
        }
        if (item.not_shown) {
            EXPECT_EQ(b.screen().find(item.not_shown), std::string::npos) << b.screen();
        }
        b.keys(item.after);
        Brevora::settle();
        if (::testing::Test::HasFailure())
            return;
    }
    b.keys({"d"});
    EXPECT_TRUE(b.wait_for("exit=0")) << b.screen();
}

} // namespace

TEST(MenusInTerminal, reader_menu_items_run_their_commands_at_80x24_and_80x20) {
    at_both_heights_both_ways(choose_reader_items);
}

namespace {

constexpr int save_pos_title = 4;
constexpr int restore_pos_title = 5;

// Every Save Pos item stores the message shown in its own slot, and the Rstr Pos item of
// the same slot brings that message back: each slot is saved on another message, and they
// are restored in an order where every restore moves.
void saved_positions(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    const std::vector<MenuItem> saves = items_of(save_pos_title);
    const std::vector<MenuItem> restores = items_of(restore_pos_title);
    ASSERT_EQ(saves.size(), 10U);
    ASSERT_EQ(restores.size(), 10U);
    std::vector<int> stored;
    for (const MenuItem &item : saves) {
        SCOPED_TRACE(std::string("Save Pos ") + item.text);
        const int here = message_shown(b);
        ASSERT_GT(here, 0) << b.screen();
        choose_item(b, item, by_mouse);
        // It stays on the message it stored.
        ASSERT_TRUE(menu_closed(b)) << b.screen();
        ASSERT_EQ(message_shown(b), here) << b.screen();
        stored.push_back(here);
        b.keys({"C-PageDown"});
        for (int i = 0; i < 30 && message_shown(b) == here; ++i)
            Brevora::settle();
        ASSERT_NE(message_shown(b), here) << b.screen();
    }
    for (const int slot : {9, 0, 8, 1, 7, 2, 6, 3, 5, 4}) {
        const MenuItem &item = restores[static_cast<std::size_t>(slot)];
        SCOPED_TRACE(std::string("Rstr Pos ") + item.text);
        choose_item(b, item, by_mouse);
        EXPECT_TRUE(wait_for_message(b, stored[static_cast<std::size_t>(slot)])) << b.screen();
        if (::testing::Test::HasFailure())
            return;
    }
    quit_reader(b);
}

// Each Areas item against its key's command: the area a step or a list away.
void area_items(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    struct Expect {
        const char *text;
        const char *shows;
        std::vector<std::string> leave;
    };
    // In the table's order: the lists and prompts are left with Escape.
    const std::vector<Expect> expect = {
        {" Point & Shoot (aA) ", "Listing areas for selection", {"Escape"}},
        {" Enter New # (F8) ", "Area #/name:", {"Escape"}},
        {" Next (>)", "in Area #2", {}},
        {" Previous (<) ", "in Area #1", {}},
    };
    const std::vector<MenuItem> items = items_of(1);
    ASSERT_EQ(items.size(), expect.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].text);
        ASSERT_STREQ(items[i].text, expect[i].text);
        choose_item(b, items[i], by_mouse);
        if (*expect[i].shows)
            EXPECT_TRUE(b.wait_for(expect[i].shows)) << b.screen();
        else
            Brevora::settle();
        b.keys(expect[i].leave);
        Brevora::settle();
        if (::testing::Test::HasFailure())
            return;
    }
    quit_reader(b);
}

// The Misc toggles that say what they toggled, each twice so it is left as it was; the next
// choice opening the bar again shows the reader took keys once more.
void misc_toggles(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    struct Expect {
        const char *text;
        const char *shows[2]; // the first time, the second
    };
    const std::vector<Expect> expect = {
        {" Toggle Wrap (^W) ", {"Toggled Wrapping", "Toggled Wrapping"}},
        {" Toggle Origin (^O) ",
         {"Always using default origin line", "Looking up origin lines in ORIGINS.BBS"}},
        {" Toggle Delete View (aD) ", {"Toggled Deleted View", "Toggled Deleted View"}},
    };
    for (const Expect &e : expect) {
        SCOPED_TRACE(e.text);
        const std::optional<MenuItem> item = item_named(6, e.text);
        ASSERT_TRUE(item);
        for (int twice = 0; twice < 2; ++twice) {
            choose_item(b, *item, by_mouse);
            EXPECT_TRUE(b.wait_for(e.shows[twice])) << b.screen();
            b.keys({"z"});
            ASSERT_TRUE(menu_closed(b)) << b.screen();
            EXPECT_TRUE(wait_for_message(b, 6)) << b.screen();
            if (::testing::Test::HasFailure())
                return;
        }
    }
    quit_reader(b);
}

// Each Post item opens the writing screen of its key's command.
void post_items(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    struct Expect {
        const char *text;
        const char *shows;
        const char *whose; // the header line that tells the commands apart
    };
    // Message 6 is Anna Berg's to Gus Holm in a local area, so a net reply is refused.
    const std::vector<Expect> expect = {
        {" Reply (R) ", "Prepare new message header", "To:                     Anna Berg"},
        {" Edit Text (F3) ", "Prepare new message header", "From:                   Anna Berg"},
        {" Edit Hdr (F7) ", "Message #6 of 40--PageUp/Dn to move",
         "To:                     Gus Holm"},
        {" New Msg (W) ", "Prepare new message header", "To:                     All"},
        {" Net Reply To Echo Msg (^R) ", " Not an echo message ", " Not an echo message "},
        {" Sender To Address Book (aK) ", "the address book ", "the address book "},
        {" Edit Address Book (aE) ", " New entry", " Edit Address Book "},
    };
    const std::vector<MenuItem> items = items_of(2);
    ASSERT_EQ(items.size(), expect.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].text);
        ASSERT_STREQ(items[i].text, expect[i].text);
        choose_item(b, items[i], by_mouse);
        EXPECT_TRUE(b.wait_for(expect[i].shows)) << b.screen();
        EXPECT_NE(b.screen().find(expect[i].whose), std::string::npos) << b.screen();
        EXPECT_TRUE(back_to_reader(b, 6, expect[i].shows)) << b.screen();
        if (::testing::Test::HasFailure())
            return;
    }
    quit_reader(b);
}

// Msgs items that open a screen of their own, and a step back: each must show what its
// key's command shows, and leave the reader on the message it expects.
void msgs_screens(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    struct Expect {
        const char *text;
        const char *shows;
        int back_on; // the message shown once it is left
    };
    const std::vector<Expect> expect = {
        {" Scan Msgs (F2) ", "Message Scanner", 6},
        {" Selective (F6) ", "Message Search Criteria", 6},
        {" Move/Forward (F10) ", "Move/Forward/CC Message", 6},
        {" Edit Hdr (F7) ", "Message #6 of 40--PageUp/Dn to move", 6},
        {" Previous (^PGUP) ", "#5 of 40 in Area #1", 5},
    };
    for (const Expect &e : expect) {
        SCOPED_TRACE(e.text);
        const std::optional<MenuItem> item = item_named(0, e.text);
        ASSERT_TRUE(item);
        choose_item(b, *item, by_mouse);
        EXPECT_TRUE(b.wait_for(e.shows)) << b.screen();
        if (e.back_on == 6)
            EXPECT_TRUE(back_to_reader(b, 6, e.shows)) << b.screen();
        else
            EXPECT_TRUE(menu_closed(b)) << b.screen();
        if (::testing::Test::HasFailure())
            return;
    }
    quit_reader(b);
}

} // namespace

TEST(MenusInTerminal, every_saved_position_item_at_80x24) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    for (bool by_mouse : {false, true}) {
        SCOPED_TRACE(by_mouse ? "mouse" : "keys");
        saved_positions(24, by_mouse);
    }
}

TEST(MenusInTerminal, every_saved_position_item_at_80x20) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    for (bool by_mouse : {false, true}) {
        SCOPED_TRACE(by_mouse ? "mouse" : "keys");
        saved_positions(20, by_mouse);
    }
}

TEST(MenusInTerminal, misc_toggles_say_what_they_toggled_at_80x24_and_80x20) {
    at_both_heights_both_ways(misc_toggles);
}

TEST(MenusInTerminal, every_areas_item_at_80x24_and_80x20) {
    at_both_heights_both_ways(area_items);
}

TEST(MenusInTerminal, a_terminal_type_that_cannot_show_the_screen_is_refused) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char *env;
        const char *says;
    };
    for (const Case c : {Case{"TERM=no-such-terminal", "TERM=no-such-terminal is unknown"},
                         Case{"TERM=dumb", "TERM=dumb cannot move the cursor"}}) {
        Brevora b;
        ASSERT_TRUE(b.make_demo());
        const auto pointers = platform::read_whole_file(b.demo + "/LASTREAD.BBS");
        ASSERT_TRUE(b.run(24, c.env));
        EXPECT_TRUE(b.wait_for("exit=1")) << c.env << "\n" << b.screen();
        const std::string screen = b.screen();
        EXPECT_NE(screen.find(c.says), std::string::npos) << screen;
        EXPECT_NE(screen.find("for example with TERM=xterm-256color"), std::string::npos);
        EXPECT_EQ(screen.find("Version"), std::string::npos) << "started anyway\n" << screen;
        EXPECT_EQ(platform::read_whole_file(b.demo + "/LASTREAD.BBS"), pointers);
    }
}

TEST(MenusInTerminal, a_screen_below_80x20_is_refused_with_its_size) {
    if (!have_tmux())
        GTEST_SKIP() << "tmux is not installed";
    Brevora b;
    ASSERT_TRUE(b.make_demo());
    const auto pointers = platform::read_whole_file(b.demo + "/LASTREAD.BBS");
    ASSERT_TRUE(b.run(20, "TERM=xterm-256color", 60));
    EXPECT_TRUE(b.wait_for("exit=1")) << b.screen();
    EXPECT_NE(b.screen().find("brevora: the screen is 60x20; it needs at least 80 columns"),
              std::string::npos)
        << b.screen();
    EXPECT_EQ(platform::read_whole_file(b.demo + "/LASTREAD.BBS"), pointers);
}

TEST(MenusInTerminal, every_post_item_at_80x24_and_80x20) {
    at_both_heights_both_ways(post_items);
}

TEST(MenusInTerminal, msgs_items_that_open_screens_at_80x24_and_80x20) {
    at_both_heights_both_ways(msgs_screens);
}

namespace {

constexpr int msgs_title = 0;
constexpr int spawn_title = 3;

// A Msgs item, what its command shows and the keys that answer it; once answered, what
// it showed is gone, and what must show (and must not), and a file it wrote with a text
// only that command writes.
struct MsgsRun {
    const char *text;
    const char *shows;
    std::vector<std::string> answer;
    const char *then = nullptr;
    const char *not_then = nullptr;
    const char *file = nullptr; // in the demo folder
    const char *file_holds = nullptr;
};

bool file_holds(const std::string &path, const std::string &text) {
    for (int i = 0; i < 30; ++i) {
        if (platform::read_whole_file(path).value_or("").find(text) != std::string::npos)
            return true;
        Brevora::settle();
    }
    return false;
}

void run_msgs_items(const Brevora &b, const std::vector<MsgsRun> &runs, bool by_mouse) {
    for (const MsgsRun &r : runs) {
        SCOPED_TRACE(r.text);
        const std::optional<MenuItem> item = item_named(msgs_title, r.text);
        ASSERT_TRUE(item.has_value());
        choose_item(b, *item, by_mouse);
        EXPECT_TRUE(b.wait_for(r.shows)) << b.screen();
        b.keys(r.answer);
        EXPECT_TRUE(menu_closed(b)) << b.screen();
        if (!r.answer.empty()) {
            EXPECT_TRUE(gone(b, r.shows)) << b.screen();
        }
        if (r.then) {
            EXPECT_TRUE(b.wait_for(r.then)) << b.screen();
        }
        if (r.not_then) {
            EXPECT_TRUE(gone(b, r.not_then)) << b.screen();
        }
        if (r.file) {
            EXPECT_TRUE(file_holds(b.demo + "/" + r.file, r.file_holds)) << r.file;
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

// The Msgs items that move to another message, each where no neighbour's command would
// land on the same one. In area 1 "Printer trouble" is the thread 2, 11, 21, 22 ...
void msgs_moves(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(open_reader(b, height)) << b.screen();
    const std::vector<MsgsRun> runs = {
        {" Point & Shoot (aL) ", "Listing Area#1 for selection", {"Escape"}, "#6 of 40 in Area"},
        // The search the next two items repeat.
        {" Selective (F6) ",
         "Message Search Criteria",
         {"Down", "Down", "Printer", "F10"},
         "#11 of 40 in Area"},
        {" Next Match (^L) ", "#21 of 40 in Area", {}},
        {" Reverse Search (^F6) ", "#11 of 40 in Area", {}},
        // Back from 11 by its REPLY line, forward from 2 by the MSGID kept from 11.
        {" Thread Back (^B) ", "#2 of 40 in Area", {}},
        {" Thread Forward (^F) ", "#11 of 40 in Area", {}},
        {" Enter New # (F9) ", "Message #(1-40):", {"2", "1", "F10"}, "#21 of 40 in Area"},
    };
    run_msgs_items(b, runs, by_mouse);
    if (!::testing::Test::HasFailure())
        quit_reader(b);
}

// The Msgs items that change or write out the message shown, with a stand-in for the
// print spooler, and View Assoc File on a message without and with an associated file.
void msgs_actions(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(b.make_demo());
    const std::string bin_dir = b.dir.path() + "bin";
    ASSERT_TRUE(platform::make_directory(bin_dir));
    const std::string lp = bin_dir + "/lp";
    ASSERT_TRUE(platform::write_whole_file(
        lp, "#!/bin/sh\ncat > " + platform::shell_quote(b.demo + "/printed.txt") + "\n"));
    std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
    ASSERT_TRUE(open_made_reader(
        b, height, "TERM=xterm-256color PATH=" + platform::shell_quote(bin_dir) + ":\"$PATH\""))
        << b.screen();
    const std::string deleted_mark = "\u2261Del\u2261"; // on the line under the header
    const std::vector<MsgsRun> area_1 = {
        {" Delete (^D) ", " Deleted. ", {"z"}, deleted_mark.c_str()},
        {" Delete (^D) ", " UnDeleted. ", {"z"}, "#6 of 40 in Area", deleted_mark.c_str()},
        {" Export Msg (^E) ",
         "Export message",
         {"F10"},
         "#6 of 40 in Area",
         nullptr,
         "DEMO.TXT",
         "Message #6:"},
        {" Print Msgs (+) ",
         " Complete ",
         {"z"},
         "#6 of 40 in Area",
         nullptr,
         "printed.txt",
         "Message #6:"},
        {" View Assoc File (V) ", " No Associated File ", {"z"}, "#6 of 40 in Area"},
    };
    run_msgs_items(b, area_1, by_mouse);
    if (::testing::Test::HasFailure())
        return;
    b.keys({"F8", "6", "Enter"});
    ASSERT_TRUE(b.wait_for("#1 of 5 in Area #6")) << b.screen();
    run_msgs_items(b, {{" View Assoc File (V) ", "./files/NEWS.TXT       65 bytes", {"z"}}},
                   by_mouse);
    if (!::testing::Test::HasFailure())
        quit_reader(b);
}

// Every Spawn item runs its own function key's command: each touches a file named after
// its key, so the files there tell which commands ran.
void spawn_items(int height, bool by_mouse) {
    Brevora b;
    ASSERT_TRUE(b.make_demo());
    std::vector<std::string> commands;
    std::string fkeys;
    for (int n = 1; n <= 10; ++n) {
        commands.push_back("touch key" + std::to_string(n));
        fkeys += "FKEY " + std::to_string(n) + " " + commands.back() + "\n";
    }
    const std::string config = b.demo + "/Brevora.CFG";
    // Later lines take the slot: the demo's own keys are replaced.
    ASSERT_TRUE(
        platform::write_whole_file(config, platform::read_whole_file(config).value_or("") + fkeys));
    ASSERT_TRUE(open_made_reader(b, height)) << b.screen();
    const ui::MenuDefinition bar = reader::reader_menu_definition(commands);
    const auto &spawn = bar.at(spawn_title);
    ASSERT_EQ(spawn.items.size(), 10U);
    for (int n = 1; n <= 10; ++n) {
        const std::string &text = spawn.items[static_cast<std::size_t>(n - 1)];
        SCOPED_TRACE(text);
        ASSERT_EQ(text, " " + commands[static_cast<std::size_t>(n - 1)] + " ");
        choose_item(b, {spawn_title, n - 1, text.c_str(), "", nullptr, {}}, by_mouse);
        ASSERT_TRUE(menu_closed(b)) << b.screen();
        EXPECT_TRUE(wait_for_message(b, 6)) << b.screen();
        const std::string marker = b.demo + "/key" + std::to_string(n);
        for (int i = 0; i < 30 && !platform::file_exists(marker); ++i)
            Brevora::settle();
        for (int key = 1; key <= 10; ++key)
            EXPECT_EQ(platform::file_exists(b.demo + "/key" + std::to_string(key)), key <= n)
                << "key" << key;
        if (::testing::Test::HasFailure())
            return;
    }
    quit_reader(b);
}

} // namespace

TEST(MenusInTerminal, msgs_items_that_move_at_80x24_and_80x20) {
    at_both_heights_both_ways(msgs_moves);
}

TEST(MenusInTerminal, msgs_items_that_change_or_write_the_message_at_80x24_and_80x20) {
    at_both_heights_both_ways(msgs_actions);
}

TEST(MenusInTerminal, every_spawn_item_runs_its_function_key_at_80x24_and_80x20) {
    at_both_heights_both_ways(spawn_items);
}
