// The address book of the real program on the demo inside tmux: Alt-K in the reader adds
// the sender shown, and F5 in the To field of a new message's header fills To, the address
// and the subject from an entry.
#include "msgbase/address_book.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AddressBookInTerminal : public test_support::DemoTerminal {};

TEST_F(AddressBookInTerminal, alt_k_adds_the_sender_and_f5_fills_to_and_the_address) {
    const std::string book = demo + "/" + msgbase::address_book_file;
    ASSERT_TRUE(platform::write_whole_file(book, "Jane Doe\t2:250/33.4\tAbout the meeting\n"));
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for(" in Area #1")) << t.screen();
    t.keys({"C-Home"});
    ASSERT_TRUE(t.wait_for("#1 of ")) << t.screen();
    ASSERT_NE(t.screen().find("Gus Holm"), std::string::npos) << t.screen();
    t.keys({"M-k"});
    ASSERT_TRUE(t.wait_for(" Sender added to the address book ")) << t.screen();
    t.keys({"Space"});
    auto added = msgbase::load_address_book(book);
    ASSERT_TRUE(added.has_value());
    ASSERT_EQ(added->entries.size(), 2u);
    EXPECT_EQ(added->entries[1].name, "Gus Holm");

    t.keys({"W"});
    ASSERT_TRUE(t.wait_for(" Message Header Editor ")) << t.screen();
    EXPECT_NE(t.screen().find("F5=book"), std::string::npos) << t.screen();
    t.keys({"Down", "F5"});
    ASSERT_TRUE(t.wait_for(" Address Book ")) << t.screen();
    EXPECT_NE(t.screen().find("Gus Holm"), std::string::npos) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for_gone(" Address Book ")) << t.screen();
    const std::string form = t.screen();
    for (const char *shown :
         {"To:                     Jane Doe", "About the meeting", "Destination zone #:     2",
          "Destination net #:      250", "Destination node #:     33", "Destination point #:    4"})
        EXPECT_NE(form.find(shown), std::string::npos) << shown << "\n" << form;
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone(" Message Header Editor ")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
}

} // namespace
