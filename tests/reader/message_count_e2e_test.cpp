// The real program in a terminal while another program stores messages: the main menu's
// Read, Next past the last message and Last Msg all go by the files, not by the count
// taken when the area was entered.
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MessageCountInTerminal : public test_support::DemoTerminal {
  protected:
    // From the main menu on area 1 to area 8, empty in the demo, where a tosser stores the
    // area's first message (`m` with its subject set) while the menu is shown; r reads it.
    void read_the_first_message_stored_meanwhile(test_support::TestMessage &m) {
        for (int i = 0; i < 7; ++i)
            t.keys({"PageDown"});
        ASSERT_TRUE(t.wait_for("#8/Empty area")) << t.screen();
        m.subj = "First from outside";
        ASSERT_TRUE(test_support::append_test_message(demo + "/", 8, m));
        t.keys({"r"});
        ASSERT_TRUE(t.wait_for("#1 of 1 in Area #8")) << t.screen();
    }
};

TEST_F(MessageCountInTerminal, messages_stored_meanwhile_are_counted_and_reached) {
    const std::string base = demo + "/";
    ASSERT_TRUE(start_brevora()) << t.screen();
    test_support::TestMessage m;
    ASSERT_NO_FATAL_FAILURE(read_the_first_message_stored_meanwhile(m));
    EXPECT_NE(t.screen().find("First from outside"), std::string::npos) << t.screen();

    // Next past the last message reaches one stored since, instead of rolling over.
    m.subj = "Second from outside";
    ASSERT_TRUE(test_support::append_test_message(base, 8, m));
    t.keys({"C-PageDown"});
    ASSERT_TRUE(t.wait_for("#2 of 2 in Area #8")) << t.screen();
    EXPECT_NE(t.screen().find("Second from outside"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("Rollover"), std::string::npos) << t.screen();

    m.subj = "Third from outside";
    ASSERT_TRUE(test_support::append_test_message(base, 8, m));
    t.keys({"C-Home"});
    // The count may already have followed on its own (2 or 3 here).
    ASSERT_TRUE(t.wait_for("#1 of ")) << t.screen();
    t.keys({"C-End"});
    ASSERT_TRUE(t.wait_for("#3 of 3 in Area #8")) << t.screen();
    EXPECT_NE(t.screen().find("Third from outside"), std::string::npos) << t.screen();
    // Back in the main menu, nothing of the reader's screen is left around it.
    t.keys({"q"});
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    for (const char *reader_text : {"Fm: ", "Subj: ", "Date: ", "Attr: "})
        EXPECT_EQ(t.screen().find(reader_text), std::string::npos) << reader_text << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();
}

// With no key pressed, the viewer notices messages another program stores in the open
// area: the count on the status line follows, the message shown stays, and the new one is
// reached with Next and Last Msg.
TEST_F(MessageCountInTerminal, count_follows_new_mail_while_waiting) {
    const std::string base = demo + "/";
    // Without a mouse the status line shows the count, not the pointer's key icons.
    ASSERT_TRUE(add_config("NOMOUSE\n"));
    ASSERT_TRUE(start_brevora()) << t.screen();
    test_support::TestMessage m;
    ASSERT_NO_FATAL_FAILURE(read_the_first_message_stored_meanwhile(m));

    for (const char *subj : {"Second from outside", "Third from outside"}) {
        m.subj = subj;
        ASSERT_TRUE(test_support::append_test_message(base, 8, m));
    }
    ASSERT_TRUE(t.wait_for("#1 of 3 in Area #8")) << t.screen();
    EXPECT_TRUE(t.wait_for("00003 messages -- Area #0008")) << t.screen();
    EXPECT_NE(t.screen().find("First from outside"), std::string::npos) << t.screen();

    t.keys({"C-PageDown"});
    ASSERT_TRUE(t.wait_for("#2 of 3 in Area #8")) << t.screen();
    EXPECT_NE(t.screen().find("Second from outside"), std::string::npos) << t.screen();
    m.subj = "Fourth from outside";
    ASSERT_TRUE(test_support::append_test_message(base, 8, m));
    ASSERT_TRUE(t.wait_for("#2 of 4 in Area #8")) << t.screen();
    EXPECT_TRUE(t.wait_for("00004 messages -- Area #0008")) << t.screen();
    t.keys({"C-End"});
    ASSERT_TRUE(t.wait_for("#4 of 4 in Area #8")) << t.screen();
    EXPECT_NE(t.screen().find("Fourth from outside"), std::string::npos) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
}

} // namespace
