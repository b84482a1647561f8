// The carbon and bomb-run dialogs on the headless screen: what they accept, refuse and
// keep from one use to the next.
#include "writer/carbon_dialog.h"

#include "nodelist_ui/lookup.h"
#include "platform/clock.h"
#include "platform/terminal_headless.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace headless = platform::headless;

// Rows are joined with a newline, so a text that is searched for must stand whole within one row
// to be found.
std::string screen_text() {
    std::string all;
    for (int r = 0; r < ui::screen().height; ++r)
        all += ui::screen_row_text(r) + "\n";
    return all;
}

// The cast keeps bytes above 0x7F positive: where char is signed, 0x88 would otherwise arrive as
// key -120 instead of 136.
void type(const std::string &text) {
    for (char c : text)
        headless::push_key(static_cast<unsigned char>(c));
}

// Records of zone, net, node, as the compiler writes them.
nodelist::NodelistIndex index_of(const std::vector<nodelist::IndexRecord> &records) {
    nodelist::NodelistIndex index;
    index.records = std::make_unique<char[]>(records.size() * nodelist::index_record_size);
    for (std::size_t i = 0; i < records.size(); ++i) {
        char *p = index.records.get() + i * nodelist::index_record_size;
        std::uint16_t v[3] = {records[i].zone, records[i].net, records[i].node};
        for (int k = 0; k < 3; ++k) {
            // Low byte first, at offset 2 * k: zone in bytes 0-1, net in 2-3, node in 4-5. Net 200
            // is stored as C8 00, and a net 300 would be 2C 01.
            p[2 * k] = static_cast<char>(v[k] & 0xFF);
            p[2 * k + 1] = static_cast<char>(v[k] >> 8);
        }
    }
    index.count = static_cast<std::uint32_t>(records.size());
    return index;
}

// Also the hook's "already done" mark: while it is empty the awaited text has not been seen. Both
// variables are global because the hook takes no arguments.
std::string seen_when_idle;
const char *awaited = "";
// Once the screen shows `awaited` with no key left: what it showed, then a key that
// dismisses a pop-up and an Escape that ends the form.
void remember_then_escape() {
    std::string s = screen_text();
    // The emptiness test makes the two keys go out once per wait, however often the hook runs
    // afterwards.
    if (seen_when_idle.empty() && s.find(awaited) != std::string::npos) {
        seen_when_idle = s;
        // The order matters: a pop-up takes the first key, so an Escape sent alone would be spent
        // on it and the form would stay open.
        headless::push_key('x');
        headless::push_key(ui::key_escape);
    }
}

// Call it before the dialog, which does not return until the form ends. Clearing the old screen
// re-arms the hook and keeps an earlier match from passing a later check.
void await_then_escape(const char *text) {
    awaited = text;
    seen_when_idle.clear();
    headless::set_idle_hook(remember_then_escape);
}

class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::screen_open(headless::start(80, 25));
        ui::set_quiet(true);
        // Copied before the sleep is replaced and put back in TearDown; otherwise later tests
        // would run without real waits.
        saved_clock = platform::clock();
        platform::clock().sleep_one_second = [] {};
        // Net 100 has nodes 1 and 2, while net 200 has just its node 0 record, which makes it the
        // net without nodes that a bomb run refuses.
        index = index_of({{1, 0, 0}, {1, 100, 0}, {1, 100, 1}, {1, 100, 2}, {1, 200, 0}});
        own = {1, 100, 9, 0, ""};
        area.attr = msgbase::area_net;
        auto &s = session;
        // The session holds pointers to the fixture's members, so a test that changes area.attr
        // changes what the session sees too.
        s.index = &index;
        s.current_address = &own;
        s.current_area = &area;
        s.check = false;
        seen_when_idle.clear();
        headless::set_idle_hook(nullptr);
    }
    void TearDown() override {
        platform::clock() = saved_clock;
        headless::set_idle_hook(nullptr);
        ui::close_pending_popup();
    }
    nodelist::NodelistIndex index;
    msgbase::NetAddress own;
    msgbase::AreaEntry area;
    nodelist::NodelistSession session;
    platform::Clock saved_clock;
};

TEST_F(Dialogs, bomb_run_starts_on_the_own_net_and_keeps_what_was_used_last) {
    // The same kept object goes through the three calls below; it is what carries the typed net
    // from one use to the next.
    writer::BombFields kept;
    writer::BombTarget t;
    // Keys are queued before the call, since nothing else can type while the dialog runs. F10
    // alone accepts the prefilled net.
    headless::push_key(ui::key_f10);
    ASSERT_TRUE(writer::bomb_run_dialog(session, kept, t, own));
    EXPECT_EQ(t.zone, 1);
    EXPECT_EQ(t.net, 100);
    // A net without nodes is refused and the dialog stays open until Escape.
    headless::push_key(ui::key_enter);
    // The blanks fill up five cells, so nothing of the number shown before is left behind the new
    // one.
    type("200  ");
    headless::push_key(ui::key_f10);
    await_then_escape("Unknown net--can't bomb");
    EXPECT_FALSE(writer::bomb_run_dialog(session, kept, t, own));
    EXPECT_FALSE(seen_when_idle.empty());
    // The next use shows the net typed last.
    await_then_escape("Bomb Run");
    // Net 200 was refused and the form left by Escape, yet it is shown again: the fields are kept
    // even when the dialog returns false.
    EXPECT_FALSE(writer::bomb_run_dialog(session, kept, t, own));
    EXPECT_NE(seen_when_idle.find("Net:    200"), std::string::npos) << seen_when_idle;
}

TEST_F(Dialogs, the_key_lines_are_shown_whole) {
    writer::BombFields kept;
    writer::BombTarget t;
    await_then_escape("Bomb Run");
    EXPECT_FALSE(writer::bomb_run_dialog(session, kept, t, own));
    // The frame's right edge directly after "abort" shows that the key line ends inside the window
    // and is not cut.
    EXPECT_NE(seen_when_idle.find("F10 to bomb net shown or ESC to abort\u2502"), std::string::npos)
        << seen_when_idle;
    writer::CarbonEntry e;
    await_then_escape("Who gets this carbon?");
    EXPECT_FALSE(writer::carbon_dialog(session, e, area));
    EXPECT_NE(seen_when_idle.find(" F10 to accept or ESC to abort"), std::string::npos)
        << seen_when_idle;
}

TEST_F(Dialogs, carbon_in_a_net_area_needs_zone_and_net) {
    writer::CarbonEntry e;
    type("Carol");
    headless::push_key(ui::key_f10);
    await_then_escape("You must fill in all fields!");
    EXPECT_FALSE(writer::carbon_dialog(session, e, area));
    EXPECT_FALSE(seen_when_idle.empty());
    // From here the queued keys must end the dialog themselves; an armed hook could add an Escape.
    headless::set_idle_hook(nullptr);

    type("Carol");
    headless::push_key(ui::key_enter);
    type("2    ");
    headless::push_key(ui::key_enter);
    type("300  ");
    headless::push_key(ui::key_enter);
    type("4    ");
    headless::push_key(ui::key_f10);
    ASSERT_TRUE(writer::carbon_dialog(session, e, area));
    EXPECT_EQ(e.name, "Carol");
    EXPECT_EQ(e.zone, 2);
    EXPECT_EQ(e.net, 300);
    EXPECT_EQ(e.node, 4);
    // The point was not typed and comes out as 0, so a blank one is no obstacle to F10.
    EXPECT_EQ(e.point, 0);
}

TEST_F(Dialogs, carbon_outside_net_areas_takes_a_name_and_an_empty_one_cancels) {
    area.attr = msgbase::area_echo;
    writer::CarbonEntry e;
    type("Dave   ");
    headless::push_key(ui::key_f10);
    ASSERT_TRUE(writer::carbon_dialog(session, e, area));
    EXPECT_EQ(e.name, "Dave");
    // e.name still holds "Dave" here. That F10 cancels shows the field starts blank rather than
    // offering the former name.
    headless::push_key(ui::key_f10);
    EXPECT_FALSE(writer::carbon_dialog(session, e, area));
}

// The name goes into the copy's header and CC line: it is typed in the message's set.
TEST_F(Dialogs, a_carbon_name_is_typed_in_the_messages_set) {
    area.attr = msgbase::area_echo;
    struct Case {
        const char *set;
        const char *want;
    };
    for (const Case &k : {Case{"CP866", "\x88\xa2\xa0\xad"}, Case{"UTF-8", "Иван"}}) {
        const platform::Charset set = platform::charset_named(k.set).value();
        writer::CarbonEntry e;
        // Going through char32_t gives one key per letter; the same four keys must become four
        // bytes in CP866 and eight in UTF-8.
        for (char32_t c : std::u32string(U"Иван"))
            headless::push_key(ui::character_key(c));
        headless::push_key(ui::key_f10);
        ASSERT_TRUE(writer::carbon_dialog(session, e, area, &set)) << k.set;
        EXPECT_EQ(e.name, k.want) << k.set;
    }
}

} // namespace
