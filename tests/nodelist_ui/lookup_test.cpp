// Node lookups: the index walks, the Node Info window, the scanner's listing and paging,
// and the failures, on a nodelist compiled in the test.
#include "nodelist_ui/lookup.h"

#include "msgbase/charset.h"
#include "nodelist/node_record.h"
#include "nodelist_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace nodelist_test;
using nodelist::NodeQuery;

bool shows(const std::string &screen, const std::string &text) {
    return screen.find(text) != std::string::npos;
}

// Record i of the data file changed by `change` and written back.
template <class F> void change_record(const std::string &dir, std::uint32_t i, F change) {
    nodelist::NodeBytes b{};
    ASSERT_EQ(nodelist::read_node_bytes(dir, i, b), nodelist::NodeIo::ok);
    nodelist::NodeRecord r = nodelist::node_decode(b);
    change(r);
    nodelist::node_encode(r, b);
    ASSERT_EQ(nodelist::write_node_bytes(dir, i, b), nodelist::NodeIo::ok);
}

using LookupTest = NodelistFixture;

// Index of the small nodelist: 0 2:2/0, 1 2:20/0, 2 2:201/0, 3 2:201/100, 4 2:201/1,
// 5 2:201/2, 6 2:202/0, 7 2:202/7, 8 3:3/0, 9 3:3/1.
TEST_F(LookupTest, each_mode_finds_its_record_and_stops_there) {
    struct Case {
        int mode;
        NodeQuery q;
        std::uint32_t walk;
        int want; // -1: none
        std::uint32_t stopped;
    };
    const Case cases[] = {
        {0, {2, 201, 1}, 9, 4, 4}, // starts at record 0 whatever the position
        {1, {2, 202, 7}, 0, 7, 7},  {0, {2, 201, 9}, 0, -1, 10},
        {2, {2, 201, 0}, 4, 5, 5},  // the one record after the position
        {2, {2, 201, 0}, 5, -1, 6}, // next record is another net: the walk ends
        {3, {2, 0, 0}, 7, 0, 0},    {4, {2, 0, 0}, 0, 1, 1},
        {4, {2, 0, 0}, 2, 6, 6},    {4, {2, 0, 0}, 6, -1, 10}, // zone 3 is not listed
        {3, {3, 0, 0}, 0, 8, 8},
    };
    for (const Case &c : cases) {
        std::uint32_t stopped = 99;
        auto got = nodelist::find_node(index, c.q, c.mode, c.walk, stopped);
        EXPECT_EQ(got ? static_cast<int>(*got) : -1, c.want) << "mode " << c.mode;
        EXPECT_EQ(stopped, c.stopped) << "mode " << c.mode;
    }
}

TEST_F(LookupTest, zone_0_is_looked_up_in_the_current_zone_and_kept_in_the_query) {
    change_record(dir.path(), 4, [](nodelist::NodeRecord &r) { r.cost = 42; });
    NodeQuery q{0, 201, 1};
    ui::OwnedWindow w;
    EXPECT_EQ(nodelist::lookup_node(session, q, nodelist::lookup_show, &w), 42);
    EXPECT_EQ(q.zone, 2);
    ASSERT_NE(w.get(), nullptr);
    std::string s = screen_text();
    EXPECT_TRUE(shows(s, "Node Info")) << s;
    EXPECT_TRUE(shows(s, "Type:0 * 2:201/1 (Brevora Board, Gavle)")) << s;
    EXPECT_TRUE(shows(s, "46-26-555-0101 *  * 14400 baud * 42 cost * CM")) << s;
    w.reset();
    EXPECT_EQ(session.walk_position, 4u);
}

TEST_F(LookupTest, flags_show_their_words_in_bit_order_and_the_password_masked) {
    change_record(dir.path(), 4, [](nodelist::NodeRecord &r) {
        r.flags = 3 | 0x8000; // the unknown bit is not shown
        r.password = "SECRET";
    });
    drive({' '});
    EXPECT_EQ(nodelist::show_node_info(session, NodeQuery{2, 201, 1}), 0);
    EXPECT_TRUE(shows(screen_at(0), "* ****** * 14400 baud * 0 cost * Hub  Host     "))
        << screen_at(0);
    EXPECT_EQ(ui::top_window(), nullptr);
}

// The nodelist is written in the sysop's set: a CP866 name shows in Cyrillic.
TEST_F(LookupTest, names_show_in_the_charset_set) {
    change_record(dir.path(), 4, [](nodelist::NodeRecord &r) {
        r.name = "\x8f\xe0\xa8\xa2\xa5\xe2 BBS"; // Привет
        r.place = "\x8c\xae\xe1\xaa\xa2\xa0";    // Москва
    });
    msgbase::set_default_charset(platform::charset_named("CP866").value());
    drive({' '});
    EXPECT_EQ(nodelist::show_node_info(session, NodeQuery{2, 201, 1}), 0);
    const std::string shown = screen_at(0);
    msgbase::set_default_charset(platform::cp437_charset());
    EXPECT_TRUE(shows(shown, "(Привет BBS, Москва)")) << shown;
}

TEST_F(LookupTest, a_missing_node_shows_not_found_only_in_show_mode) {
    NodeQuery q{2, 201, 9};
    std::string before = screen_text();
    EXPECT_EQ(nodelist::lookup_node(session, q, nodelist::lookup_list), -1);
    EXPECT_EQ(screen_text(), before);
    ui::OwnedWindow w;
    EXPECT_EQ(nodelist::lookup_node(session, q, nodelist::lookup_show, &w), -1);
    ASSERT_NE(w.get(), nullptr);
    EXPECT_EQ(w->height, 4);
    EXPECT_TRUE(shows(screen_text(), "                Requested Node not found.")) << screen_text();
    w.reset();
}

TEST_F(LookupTest, failures_say_why_and_give_minus_1) {
    // The index names more nodes than the data file holds.
    auto data = platform::read_whole_file(dir.file("QNL_DAT.BBS"));
    ASSERT_TRUE(data);
    ASSERT_TRUE(platform::write_whole_file(dir.file("QNL_DAT.BBS"), data->substr(0, 125 * 5)));
    drive({' '}); // one key: the error's own wait
    EXPECT_EQ(nodelist::show_node_info(session, NodeQuery{2, 202, 7}), -1);
    EXPECT_TRUE(shows(screen_at(0), " Error reading record ")) << screen_at(0);
    ASSERT_TRUE(platform::file_delete(dir.file("QNL_DAT.BBS")));
    drive({' '});
    EXPECT_EQ(nodelist::show_node_info(session, NodeQuery{2, 201, 1}), -1);
    EXPECT_TRUE(shows(screen_at(0), " Can't open QNL_DAT.BBS ")) << screen_at(0);
    session.index = nullptr;
    drive({' '});
    EXPECT_EQ(nodelist::show_node_info(session, NodeQuery{2, 201, 1}), -1);
    EXPECT_TRUE(shows(screen_at(0), " No nodelist available. ")) << screen_at(0);
    EXPECT_EQ(ui::top_window(), nullptr);
}

// Another program recompiles the nodelist while this one runs: the next search reads the
// new index, and a data record that is not the node the index names is never shown.
TEST_F(LookupTest, a_recompiled_nodelist_is_read_again_and_a_stray_record_never_shown) {
    recompile_outside(next_nodelist);
    drive({' '});
    EXPECT_EQ(nodelist::show_node_info(session, NodeQuery{2, 201, 1}), 0);
    EXPECT_TRUE(shows(screen_at(0), "2:201/1 (Moved Board, Gavle)")) << screen_at(0);
    EXPECT_EQ(index.count, 4u);
    EXPECT_EQ(session.walk_position, 3u);

    // The data file alone replaced by one whose record 3 is another node.
    auto data = platform::read_whole_file(dir.file("QNL_DAT.BBS"));
    ASSERT_TRUE(data);
    std::string stray = *data;
    stray[3 * 125 + 5] = 9; // 2:201/9 where the index has 2:201/1
    ASSERT_TRUE(platform::write_whole_file(dir.file("QNL_DAT.new"), stray));
    ASSERT_TRUE(platform::file_rename(dir.file("QNL_DAT.new"), dir.file("QNL_DAT.BBS")));
    drive({' '});
    EXPECT_EQ(nodelist::show_node_info(session, NodeQuery{2, 201, 1}), -1);
    EXPECT_TRUE(shows(screen_at(0), " Nodelist changed, try again ")) << screen_at(0);
    EXPECT_FALSE(shows(screen_at(0), "Moved Board")) << screen_at(0);
    EXPECT_EQ(ui::top_window(), nullptr);

    // Without NONODELIST's files nothing is ever loaded.
    session.reload = false;
    recompile_outside(small_nodelist);
    drive({' '});
    EXPECT_EQ(nodelist::show_node_info(session, NodeQuery{2, 201, 1}), -1);
    EXPECT_EQ(index.count, 4u);
}

TEST_F(LookupTest, the_scanner_lists_a_net_from_its_own_record_to_its_last_node) {
    // The texts start as the current zone and net.
    drive({ui::key_f10, ' '});
    nodelist::scan_nodelist(session);
    const std::string &s = screen_at(1);
    EXPECT_TRUE(shows(s, " Complete ")) << s;
    for (const char *node : {"2:201/0 ", "2:201/100 ", "2:201/1 ", "2:201/2 "})
        EXPECT_TRUE(shows(s, node)) << node << "\n" << s;
    EXPECT_FALSE(shows(s, "2:202/")) << s;
    EXPECT_FALSE(shows(s, "2:20/")) << s;
    EXPECT_EQ(ui::top_window(), nullptr);
}

TEST_F(LookupTest, the_scanner_with_net_0_lists_the_zone_s_nets) {
    // Net field: Ctrl-Y blanks it, then 0.
    drive(std::vector<int>{ui::key_down, 25, '0', ui::key_f10, ' '});
    nodelist::scan_nodelist(session);
    const std::string &s = screen_at(4);
    for (const char *net : {"2:2/0 ", "2:20/0 ", "2:201/0 ", "2:202/0 "})
        EXPECT_TRUE(shows(s, net)) << net << "\n" << s;
    EXPECT_FALSE(shows(s, "2:201/1 ")) << s;
    EXPECT_FALSE(shows(s, "3:3/0")) << s;
}

TEST_F(LookupTest, the_listing_pauses_each_page_and_n_ends_it_without_complete) {
    ui_test::start_screen(80, 9); // a page is 9 - 3 lines: three nodes
    drive({ui::key_f10, 'y', ' '});
    nodelist::scan_nodelist(session);
    EXPECT_TRUE(shows(screen_at(1), "More? (Y-n)")) << screen_at(1);
    EXPECT_TRUE(shows(screen_at(1), "2:201/1 ")) << screen_at(1);
    EXPECT_FALSE(shows(screen_at(1), "2:201/2 ")) << screen_at(1);
    // Another key shows the next page, where the net ends.
    EXPECT_TRUE(shows(screen_at(2), "2:201/2 ")) << screen_at(2);
    EXPECT_TRUE(shows(screen_at(2), " Complete ")) << screen_at(2);
    for (int answer : {int{'n'}, int{'S'}, int{ui::key_escape}}) {
        drive({ui::key_f10, answer});
        nodelist::scan_nodelist(session);
        EXPECT_EQ(script().screens.size(), 2u) << answer; // no wait on " Complete "
        EXPECT_EQ(ui::top_window(), nullptr);
    }
}

TEST_F(LookupTest, the_scanner_refuses_zone_0_and_zones_above_65535) {
    for (const char *zone : {"0", "70000"}) {
        drive(typed(zone) + std::vector<int>{ui::key_f10, ' ', ui::key_escape});
        nodelist::scan_nodelist(session);
        EXPECT_TRUE(shows(screen_at(zone[0] == '0' ? 2 : 6),
                          " Invalid value(s)...zone=1-65535, net=0-65535 "))
            << zone;
        platform::headless::set_idle_hook(nullptr);
        session.scan_zone = {};
    }
}

} // namespace
