// The real reader on the demo inside tmux while `brevutil import` tosses a packet into the
// open echo area: the count follows without a key, and the new message is reached with
// Last Msg without changing area.
#include "brevutil_run.h"
#include "msgbase/message_base.h"
#include "packet_builder.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace mailtest;

class ImportWhileReading : public test_support::DemoTerminal {};

TEST_F(ImportWhileReading, a_tossed_message_is_reached_in_the_open_area) {
    const std::string base = demo + "/";
    const unsigned before = msgbase::count_messages_quietly(base, 3);
    ASSERT_GT(before, 0u);
    // Without a mouse the status line shows the count, not the pointer's key icons.
    ASSERT_TRUE(add_config("NOMOUSE\n"));
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"PageDown", "PageDown"});
    ASSERT_TRUE(t.wait_for("#3/FidoNet chat)")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    t.keys({"C-End"});
    const std::string last = " of " + std::to_string(before) + " in Area #3";
    ASSERT_TRUE(t.wait_for("#" + std::to_string(before) + last)) << t.screen();

    RawHeader from_boss;
    from_boss.orig_zone = from_boss.dest_zone = 2;
    from_boss.orig_net = from_boss.dest_net = 250;
    from_boss.orig_node = 2;
    from_boss.dest_node = 1;
    RawMessage m;
    m.orig_net = m.dest_net = 250;
    m.orig_node = 2;
    m.dest_node = 1;
    m.to = "All";
    m.from = "Tosser Test";
    m.subj = "Tossed while reading";
    m.text = "AREA:FidoNet chatter\r\x01MSGID: 2:250/2 0badcafe\rFresh from the boss.\r"
             "--- \r * Origin: The boss (2:250/2)\rSEEN-BY: 250/1 2\r";
    ASSERT_TRUE(platform::write_whole_file(base + "inbound/00000001.PKT",
                                           raw_header(from_boss) + raw_message(m) + packet_end));
    const Printed run = brevutil_printed(base + "Brevora.CFG", "import");
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(msgbase::count_messages_quietly(base, 3), before + 1);

    const std::string now = std::to_string(before + 1);
    ASSERT_TRUE(t.wait_for("#" + std::to_string(before) + " of " + now + " in Area #3"))
        << t.screen();
    t.keys({"C-End"});
    ASSERT_TRUE(t.wait_for("#" + now + " of " + now + " in Area #3")) << t.screen();
    EXPECT_NE(t.screen().find("Tossed while reading"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find("Fresh from the boss."), std::string::npos) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
}

} // namespace
