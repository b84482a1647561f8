// The real program on the demo base: three messages marked in the viewer and moved to
// another area in one step; the marks show on the screen and in the message list.
#include "msgbase/message_base.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class MarkedInTerminal : public test_support::DemoTerminal {};

msgbase::MessageHeader stored_header(const std::string &dir, std::uint16_t area, std::uint16_t n) {
    msgbase::MessageBaseState base = test_support::stored_area(dir, area, n);
    EXPECT_TRUE(msgbase::read_header(base, false));
    return base.current_header;
}

TEST_F(MarkedInTerminal, three_marked_messages_move_to_another_area_in_one_step) {
    const std::string base = demo + "/";
    const std::uint16_t target_count = msgbase::count_messages_quietly(base, 2);
    std::vector<bool> deleted_before{false};
    for (std::uint16_t n = 1; n <= 40; ++n)
        deleted_before.push_back(stored_header(base, 1, n).attr2 & msgbase::attr2_deleted);
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();

    std::vector<std::uint16_t> marked;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            const std::uint16_t was = marked.back();
            t.keys({"Right"});
            ASSERT_TRUE(t.wait_for_gone("#" + std::to_string(was) + " of 40")) << t.screen();
            ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
        }
        marked.push_back(test_support::shown_message_number(t.screen()));
        t.keys({"m"});
        ASSERT_TRUE(t.wait_for(std::to_string(i + 1) + " marked")) << t.screen();
        EXPECT_NE(t.screen().find("Mrk"), std::string::npos) << t.screen();
    }

    t.keys({"M-l"}); // the list shows the marks
    ASSERT_TRUE(t.wait_for("Listing Area#1")) << t.screen();
    char line[8];
    std::snprintf(line, sizeof line, "%05u*", unsigned{marked.back()}); // the list starts there
    EXPECT_NE(t.screen().find(line), std::string::npos) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone("Listing Area#1")) << t.screen();

    t.keys({"M-m"});
    ASSERT_TRUE(t.wait_for("Marked: 3")) << t.screen();
    t.keys({"v"});
    ASSERT_TRUE(t.wait_for("Move Marked Msgs")) << t.screen();
    t.keys({"F10"}); // to area 2, deleting the originals
    ASSERT_TRUE(t.wait_for("Move 3 marked msgs to area #2? (y/N)")) << t.screen();
    t.keys({"y"});
    ASSERT_TRUE(t.wait_for("3 of 3 msgs moved to area #2")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for_gone("3 of 3 msgs moved")) << t.screen();
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    EXPECT_EQ(t.screen().find(" marked "), std::string::npos) << t.screen(); // moved: unmarked
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    ASSERT_EQ(msgbase::count_messages_quietly(base, 2), target_count + 3);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const msgbase::MessageHeader source = stored_header(base, 1, marked[i]);
        EXPECT_NE(source.attr2 & msgbase::attr2_deleted, 0) << marked[i];
        const msgbase::MessageHeader copy =
            stored_header(base, 2, static_cast<std::uint16_t>(target_count + 1 + i));
        EXPECT_EQ(copy.subj, source.subj);
        // A copy is what its original was before the move, a deleted one included.
        EXPECT_EQ((copy.attr2 & msgbase::attr2_deleted) != 0, deleted_before[marked[i]]);
    }
}

} // namespace
