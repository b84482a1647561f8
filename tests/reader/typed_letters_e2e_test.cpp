// The real program on a UTF-8 terminal inside tmux: letters typed into forms are text,
// never the key their code page 437 byte's number names ("ä" is 132 there, Ctrl-Page Up).
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/files.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string utf8_env = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 ";

std::string shown(int n) {
    return "#" + std::to_string(n) + " of 40 in Area #1";
}

} // namespace

class TypedLettersInTerminal : public test_support::DemoTerminal {};

TEST_F(TypedLettersInTerminal, a_name_typed_into_from_is_stored_in_that_record_only) {
    const std::string headers = msgbase::header_file_name(demo + "/", 1);
    const std::string before = platform::read_whole_file(headers).value_or("");
    ASSERT_GE(before.size(), 6 * msgbase::header_record_size);

    ASSERT_TRUE(start_brevora("[R]ead messages", utf8_env)) << t.screen();
    t.keys({"r"}); // area 1, pointer 5: message 6
    ASSERT_TRUE(t.wait_for(shown(6))) << t.screen();
    t.keys({"F7"});
    ASSERT_TRUE(t.wait_for(" Message Header Editor ")) << t.screen();
    t.keys({"C-y"});
    t.keys({"-l", "Mäkinen"});
    ASSERT_TRUE(t.wait_for("Mäkinen")) << t.screen();
    t.keys({"F10"});
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for(shown(6))) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    const std::string after = platform::read_whole_file(headers).value_or("");
    ASSERT_EQ(after.size(), before.size());
    const std::size_t at = 5 * msgbase::header_record_size; // message 6's record
    const std::string from = "M\x84kinen";
    // Nothing but that From field changed, in no other record.
    EXPECT_EQ(after.substr(0, at), before.substr(0, at));
    EXPECT_EQ(after.substr(at + 36), before.substr(at + 36));
    EXPECT_EQ(after.substr(at, from.size() + 1), from + '\0');
}

TEST_F(TypedLettersInTerminal, a_place_name_stays_in_the_search_field_it_was_typed_into) {
    ASSERT_TRUE(start_brevora("[R]ead messages", utf8_env)) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for(shown(6))) << t.screen();
    t.keys({"F6"});
    ASSERT_TRUE(t.wait_for(" Message Search Criteria ")) << t.screen();
    t.keys({"Down", "Down", "Down"});
    // Letters of code page 437 and ones it lacks (ő, Ж: the field takes any), then more
    // text: all of it in the one field.
    t.keys({"-l", "Gävle"});
    ASSERT_TRUE(t.wait_for("Gävle")) << t.screen();
    t.keys({"-l", "őЖ"});
    ASSERT_TRUE(t.wait_for("GävleőЖ")) << t.screen();
    t.keys({"-l", "±÷≈ΩΣ╚═"});
    ASSERT_TRUE(t.wait_for("GävleőЖ±÷≈ΩΣ╚═")) << t.screen();
    EXPECT_EQ(t.screen().find("no code page 437 character"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find(" Message Search Criteria "), std::string::npos) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone(" Message Search Criteria ")) << t.screen();
    ASSERT_TRUE(t.wait_for(shown(6))) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
}
