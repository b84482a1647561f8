// The real program in a terminal: a move into an area that another program holds is
// refused before the header form, deleting nothing; once the area is free it goes through.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the move through real key presses in a terminal. Progress is followed by waiting for text
// on the screen, while results are checked in the message files themselves, which the program and
// the test share.
class MoveInTerminal : public test_support::DemoTerminal {};

// Loads the header from the files through a fresh state, so a test sees what was stored. A failed
// read is reported but doesn't stop the caller, which then compares whatever header came back.
msgbase::MessageHeader stored_header(const std::string &dir, std::uint16_t area, std::uint16_t n) {
    msgbase::MessageBaseState base = test_support::stored_area(dir, area, n);
    EXPECT_TRUE(msgbase::read_header(base, false));
    return base.current_header;
}

TEST_F(MoveInTerminal, a_target_held_by_another_program_is_refused_before_the_header_form) {
    const std::string base = demo + "/";
    const std::uint16_t target_count = msgbase::count_messages_quietly(base, 2);
    // Kept to compare the source's whole header file after the refusal, so a changed flag on any
    // message would show, not just one on message 6.
    const auto header_bytes = platform::read_whole_file(msgbase::header_file_name(base, 1));
    ASSERT_TRUE(header_bytes);
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("#6 of 40 in Area #1")) << t.screen();

    {
        // A tosser holding the target's text file, letting nobody in.
        auto holder = platform::file_open_owned(msgbase::text_file_name(base, 2),
                                                platform::Access::read_write,
                                                platform::Share::deny_read_write);
        // The hold lasts until holder leaves this block. The second move below needs it gone.
        ASSERT_TRUE(holder.ok());
        t.keys({"F10"});
        ASSERT_TRUE(t.wait_for("Move/Forward/CC Message")) << t.screen();
        t.keys({"F10"}); // message 6 into area 2, deleting the original
        ASSERT_TRUE(t.wait_for("Access temporarily denied")) << t.screen();
        EXPECT_EQ(t.screen().find("Message Header Editor"), std::string::npos) << t.screen();
        t.keys({"Space"});
        ASSERT_TRUE(t.wait_for_gone("Access temporarily denied")) << t.screen();
        EXPECT_NE(t.screen().find("#6 of 40 in Area #1"), std::string::npos) << t.screen();
        EXPECT_EQ(platform::read_whole_file(msgbase::header_file_name(base, 1)), header_bytes);
        EXPECT_EQ(msgbase::count_messages_quietly(base, 2), target_count);
    }

    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Move/Forward/CC Message")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    // Escape closes the header form without cancelling the move: the target still gains one
    // message and the original is still marked.
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone("Message Header Editor")) << t.screen();
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
    EXPECT_EQ(msgbase::count_messages_quietly(base, 2), target_count + 1);
    // Deleting only sets a flag, so the original can still be read as number 6 and the area still
    // shows 40 messages.
    EXPECT_NE(stored_header(base, 1, 6).attr2 & msgbase::attr2_deleted, 0);
    EXPECT_EQ(stored_header(base, 2, target_count + 1).subj, stored_header(base, 1, 6).subj);
}

} // namespace
