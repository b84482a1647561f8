/*
 * Checks how area lines become a table, how the table is searched, and how choosing an area sets
 * the user name and address in use. parse_areas resolves the address and name on a line to 1-based
 * positions in the own addresses and user names of AreaSettings, with 0 for no match; select_area
 * turns those positions back into an Identity. load_areas finds and reads the file before parsing,
 * and change_area and reload_areas carry the choice into a MessageBaseState. Tests on MsgbaseTest
 * write real files below dir and compare the reported lines through shown().
 */
#include "msgbase/area_change.h"
#include "msgbase/area_table.h"

#include "msgbase_fixture.h"
#include "platform/environment.h"

using namespace msgbase;
using msgbase_test::MsgbaseTest;
using msgbase_test::shown;
using Lines = std::vector<std::string>;

namespace {

// The first two addresses differ in domain alone, so a match on the numbers must settle for the
// first. The third has a point and another zone, which makes it easy to recognise in the results.
AreaSettings two_names_two_addresses() {
    AreaSettings s;
    s.user_names = {"Joe Sysop", "The Joker"};
    s.own_addresses = {{1, 234, 5, 0, "fidonet"}, {1, 234, 5, 0, "othernet"}, {2, 20, 30, 4, ""}};
    return s;
}

} // namespace

// The name ends at the first comma. Numbers follow, parted by blanks, tabs or commas, and the
// third of them is the area. After five numbers, four comma fields are skipped, then come the
// address and the user name. So "a,b,c,d,1:234/5.0,the joker" resolves to address 1 and name 2,
// the name without regard to case. With too few commas before it, an address is not recognised.
TEST(AreaTableGrammar, lines_give_their_entries) {
    struct Case {
        const char *line;
        AreaEntry want;
    };
    // Damaged lines still give an entry. A number is read as far as its digits go, so "x12 3y 9z"
    // gives 0, 3 and 9, and an area above 4095 becomes 0. In "With, comma,8 0 2" the word "comma"
    // takes the place of the first number, which shifts 8 into the second and 0 into the area.
    const Case cases[] = {
        {"Net mail,32 0 1 0 0", {"Net mail", 32, 0, 1, 0, 0}},
        {"General chatter,16 500 3 0 0 a,b,c,d,1:234/5.0,the joker",
         {"General chatter", 16, 500, 3, 1, 2}},
        {"Mixed,16,,500 , 3,0,0 a,b,c,d,2:20/30.4,", {"Mixed", 16, 500, 3, 3, 0}},
        {"No alias,16 1 4 0 0 ,,,,1:234/5,", {"No alias", 16, 1, 4, 1, 0}},
        {"Alias only,16 1 5 0 0 x,,,,,Joe SYSOP", {"Alias only", 16, 1, 5, 0, 1}},
        {"Unknown addr,16 1 6 0 0 ,,,,9:9/9.9,Nobody", {"Unknown addr", 16, 1, 6, 0, 0}},
        {"Point differs,16 1 7 0 0 ,,,,1:234/5.1", {"Point differs", 16, 1, 7, 0, 0}},
        {"Few fields,16 1 8 0 0 a,b,1:234/5.0", {"Few fields", 16, 1, 8, 0, 0}},
        {"Bad numbers,x12 3y 9z", {"Bad numbers", 0, 3, 9, 0, 0}},
        {"Too few,16", {"Too few", 16, 0, 0, 0, 0}},
        {"No comma at all", {"No comma at all", 0, 0, 0, 0, 0}},
        {"Area too high,0 0 4096 0 0", {"Area too high", 0, 0, 0, 0, 0}},
        {"Highest,0 0 4095 0 0", {"Highest", 0, 0, 4095, 0, 0}},
        {"With, comma,8 0 2", {"With", 0, 8, 0, 0, 0}},
        {"Zone only,0 0 10 0 0 ,,,,1,", {"Zone only", 0, 0, 10, 0, 0}},
        {"Zero address,0 0 11 0 0 ,,,,2:20/30.4@x,", {"Zero address", 0, 0, 11, 3, 0}},
        {"Blank address,0 0 12 0 0 ,,,, 2: 20/ 30. 4,", {"Blank address", 0, 0, 12, 3, 0}},
        {"Tabbed,\t16 500 13 0 0", {"Tabbed", 16, 500, 13, 0, 0}},
    };
    auto settings = two_names_two_addresses();
    for (const auto &c : cases) {
        auto t = parse_areas(c.line, settings);
        ASSERT_EQ(t.entries.size(), 1u) << c.line;
        EXPECT_EQ(t.entries[0], c.want) << c.line;
    }
}

// Parsing an address stops at the first separator that is not the expected one. In "1/5.6" no
// colon follows the zone, so net, node and point stay 0 and it equals 1:0/0.0.
TEST(AreaTableGrammar, address_parts_after_a_missing_separator_are_zero) {
    AreaSettings s;
    struct Case {
        const char *address;
        NetAddress own;
    };
    for (const auto &c : {Case{"1:234", {1, 234, 0, 0, ""}}, Case{"1:234/5", {1, 234, 5, 0, ""}},
                          Case{"1", {1, 0, 0, 0, ""}}, Case{"1/5.6", {1, 0, 0, 0, ""}}}) {
        // The address sought stands second behind an unrelated one, so index 2 proves a real match
        // and not a default of 0 or 1.
        s.own_addresses = {{7, 7, 7, 7, ""}, c.own};
        auto t = parse_areas(std::string("A,0 0 1 0 0 ,,,,") + c.address, s);
        ASSERT_EQ(t.entries.size(), 1u);
        EXPECT_EQ(t.entries[0].address_index, 2) << c.address;
    }
}

TEST(AreaTableGrammar, file_layout_rules) {
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::uint16_t> numbers;
    };
    // This line has 310 characters and is read in two pieces, which give two entries with area 0.
    // The "0 0 5" lands in the second piece, which has no comma and is therefore taken wholly as a
    // name.
    std::string long_line = "Long," + std::string(300, ' ') + "0 0 5";
    // Byte 26 ends the reading even in the middle of a line: B keeps the area 2 read before it,
    // and neither the 3 nor the line for C is seen. The literals are split after \x1a because a
    // following B or 3 would count as part of the escape.
    for (const auto &c : {
             Case{"comments and empty lines", ";x,0 0 1\n\n\r\n;\n", {}},
             Case{"CR LF and LF endings", "A,0 0 1\r\nB,0 0 2\nC,0 0 3", {1, 2, 3}},
             Case{"byte 26 ends the file",
                  "A,0 0 1\n\x1a"
                  "B,0 0 2\n",
                  {1}},
             Case{"byte 26 inside a line",
                  "A,0 0 1\nB,0 0 2\x1a"
                  "3\nC,0 0 4\n",
                  {1, 2}},
             Case{"a long line reads as several", long_line + "\nB,0 0 6\n", {0, 0, 6}},
             Case{"repeated numbers stay", "A,0 0 1\nB,0 0 1\n", {1, 1}},
         }) {
        auto t = parse_areas(c.text, AreaSettings{});
        std::vector<std::uint16_t> got;
        for (const auto &e : t.entries)
            got.push_back(e.number);
        EXPECT_EQ(got, c.numbers) << c.what;
    }
}

// Lookup goes by number and returns the earlier entry, B and not C, for 7. The highest area is
// found by comparing numbers, since the last line here is area 3.
TEST(AreaTable, lookups_find_the_first_of_repeated_numbers) {
    auto t = parse_areas("A,0 0 1\nB,0 0 7\nC,0 0 7\nD,0 0 3\n", AreaSettings{});
    ASSERT_NE(find_area(t, 7), nullptr);
    EXPECT_EQ(find_area(t, 7)->name, "B");
    EXPECT_EQ(find_area(t, 2), nullptr);
    EXPECT_EQ(highest_area(t), 7);
    release_areas(t);
    EXPECT_TRUE(t.entries.empty());
}

// Without a name of its own, area 1 gets the second user name, while area 2 with flag 2048 gets
// the first. Area 3 names both an address and a user, and these apply even with no_track set. What
// no_track turns off is the default name: areas 1 and 7 then leave the name as it was.
TEST(SelectArea, user_name_and_address_follow_the_area) {
    auto settings = two_names_two_addresses();
    auto table = parse_areas("Plain,16 0 1 0 0\n"
                             "Real,2048 0 2 0 0\n"
                             "Aliased,0 0 3 0 0 ,,,,2:20/30.4,joe sysop\n",
                             settings);
    struct Case {
        std::uint16_t area;
        bool no_track;
        bool found;
        const char *name;
        std::uint16_t zone;
    };
    for (auto c : {Case{1, false, true, "The Joker", 0}, Case{2, false, true, "Joe Sysop", 0},
                   Case{3, false, true, "Joe Sysop", 2}, Case{3, true, true, "Joe Sysop", 2},
                   Case{1, true, true, "unchanged", 0}, Case{7, false, false, "The Joker", 0},
                   Case{7, true, false, "unchanged", 0}}) {
        settings.no_track = c.no_track;
        // Entry and identity start afresh in each round, so "unchanged" and zone 0 in the table
        // mean that nothing was written.
        AreaEntry entry;
        Identity id{"unchanged", {}};
        EXPECT_EQ(select_area(table, settings, c.area, entry, id), c.found) << c.area;
        // The number is filled in for an unlisted area too, here 7, although select_area returns
        // false.
        EXPECT_EQ(entry.number, c.area);
        EXPECT_EQ(id.current_user_name, c.name) << c.area << " notrack " << c.no_track;
        EXPECT_EQ(id.current_address.zone, c.zone) << c.area;
    }
}

// With a single user name there is no second one to default to, so the first is used. The stand-by
// entry carries the requested number, not 0.
TEST(SelectArea, an_unlisted_area_gets_the_default_entry) {
    AreaSettings one_name;
    one_name.user_names = {"Joe Sysop"};
    AreaEntry entry;
    Identity id{"someone", {}};
    EXPECT_FALSE(select_area(AreaTable{}, one_name, 7, entry, id));
    EXPECT_EQ(entry, (AreaEntry{"Unknown", area_private | area_public, 0, 7, 0, 0}));
    EXPECT_EQ(id.current_user_name, "Joe Sysop");
}

// Zero is turned away before anything is written; otherwise it would be replaced by the "Unknown"
// entry like other unlisted numbers.
TEST(SelectArea, area_zero_changes_nothing) {
    auto settings = two_names_two_addresses();
    AreaEntry entry{"kept", 1, 2, 3, 0, 0};
    Identity id{"kept", {}};
    EXPECT_FALSE(select_area(AreaTable{}, settings, 0, entry, id));
    EXPECT_EQ(entry.name, "kept");
    EXPECT_EQ(id.current_user_name, "kept");
}

TEST(SelectArea, own_addresses_differing_only_in_domain_match_the_first) {
    auto settings = two_names_two_addresses();
    auto table = parse_areas("A,0 0 1 0 0 ,,,,1:234/5.0\n", settings);
    AreaEntry entry;
    Identity id;
    ASSERT_TRUE(select_area(table, settings, 1, entry, id));
    EXPECT_EQ(entry.address_index, 1);
    EXPECT_EQ(id.current_address.domain, "fidonet");
}

TEST_F(MsgbaseTest, load_areas_finds_the_file_in_the_message_path) {
    write_file("MSGAREAS.MRB", "A,0 0 1\n");
    AreaSettings s;
    auto t = load_areas(s, dir);
    ASSERT_EQ(t.entries.size(), 1u);
    // A file named in the settings is opened as given, so the message path passed below may point
    // nowhere.
    s.areas_file = dir + "other.mrb";
    write_file("other.mrb", "B,0 0 2\nC,0 0 3\n");
    EXPECT_EQ(load_areas(s, "nowhere/").entries.size(), 2u);
    EXPECT_TRUE(shown().empty());
}

TEST_F(MsgbaseTest, load_areas_looks_along_the_program_path_when_the_base_has_none) {
    ASSERT_TRUE(platform::make_directory(dir + "bin"));
    write_file("bin/msgareas.mrb", "A,0 0 1\nB,0 0 2\n");
    // PATH belongs to the whole process. It is put back straight after the load, ahead of the
    // check, so that later tests don't search this directory.
    auto saved = platform::env_get("PATH");
    platform::env_set("PATH", dir + "bin");
    auto t = load_areas(AreaSettings{}, dir);
    platform::env_set("PATH", saved.value_or(""));
    EXPECT_EQ(t.entries.size(), 2u);
}

TEST_F(MsgbaseTest, a_missing_area_file_gives_an_empty_table_silently) {
    AreaSettings s;
    s.areas_file = "NOSUCH.MRB";
    EXPECT_TRUE(load_areas(s, dir).entries.empty());
    EXPECT_TRUE(shown().empty());
}

TEST_F(MsgbaseTest, an_area_file_held_exclusively_cannot_be_opened) {
    write_file("MSGAREAS.MRB", "A,0 0 1\n");
    // The holder must stay open across load_areas, since the refusal comes from its sharing mode.
    // A file that exists but can't be opened is reported, unlike a missing one, and the table is
    // empty in both cases.
    auto holder = platform::file_open(dir + "MSGAREAS.MRB", platform::Access::read,
                                      platform::Share::deny_read_write);
    EXPECT_TRUE(load_areas(AreaSettings{}, dir).entries.empty());
    EXPECT_EQ(shown(), Lines{"error: Can't open MSGAREAS.MRB "});
    platform::file_close(holder.file);
}

// Two allocations can fail: the one for the entries and the one for a name. In the second part the
// limit of 150 is too small for a name of 200 characters, so area 9 is reported, and area 1 is
// dropped with it although its line was good.
TEST_F(MsgbaseTest, short_memory_leaves_the_table_empty) {
    std::string name(200, 'n');
    platform::set_allocation_limit(2 * sizeof(AreaEntry));
    EXPECT_TRUE(parse_areas("A,0 0 1\nB,0 0 2\n", AreaSettings{}).entries.empty());
    EXPECT_EQ(shown(), Lines{"error: No memory for areas "});
    // Emptied so that the next comparison sees the second report alone.
    shown().clear();
    platform::set_allocation_limit(150);
    EXPECT_TRUE(parse_areas("A,0 0 1\n" + name + ",0 0 9\n", AreaSettings{}).entries.empty());
    EXPECT_EQ(shown(), Lines{"error: No memory for name of area 9"});
    EXPECT_EQ(msgbase_test::sleeps(), 1);
}

TEST_F(MsgbaseTest, changing_area_selects_and_counts_it) {
    make_area(3, {"one\r", "two\r"});
    write_file("MSGAREAS.MRB", "Three,32 0 3 0 0\n");
    AreaSettings settings;
    settings.user_names = {"Joe Sysop", "The Joker"};
    auto table = load_areas(settings, dir);
    MessageBaseState s;
    s.current_path = dir;
    Identity id{"Joe Sysop", {}};
    EXPECT_TRUE(change_area(s, table, settings, id, 3));
    EXPECT_EQ(s.current_area_entry.name, "Three");
    EXPECT_EQ(s.message_count, 2);
    EXPECT_EQ(id.current_user_name, "The Joker");
    // Area 4 is not in the table, so the result is false, yet the change still takes place: the
    // entry becomes "Unknown" and the message count of area 3 is replaced by 0.
    EXPECT_FALSE(change_area(s, table, settings, id, 4));
    EXPECT_EQ(s.current_area_entry.name, "Unknown");
    EXPECT_EQ(s.message_count, 0);
    EXPECT_EQ(shown(), Lines{"note: No messages in area #4 "});

    // A reload picks up the changed table and selects the current area again.
    write_file("MSGAREAS.MRB", "Four,16 0 4 0 0\n");
    // The reload selects whatever area the state holds, which is 4 from the failed change above.
    // Now that the file lists it, the entry turns from "Unknown" into "Four".
    reload_areas(table, s, settings, id);
    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(s.current_area_entry.name, "Four");
    EXPECT_EQ(s.current_area, 4);
}
