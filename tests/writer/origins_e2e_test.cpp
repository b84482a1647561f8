// The real reader in a terminal: with RANDOMORIGIN and TAGLINES, replies in an echo area
// take their origins from that area's lines only and a tagline from the file.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The origin text of a stored echo text ("" when it has none).
std::string origin_text(const std::string &text) {
    const std::string label = " * Origin: ";
    const std::size_t at = text.rfind(label);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + label.size();
    const std::size_t open = text.rfind(" (", text.find('\r', start));
    return text.substr(start, open - start);
}

} // namespace

class OriginsInTerminal : public test_support::DemoTerminal {};

TEST_F(OriginsInTerminal, replies_take_random_origins_of_their_area_and_a_tagline) {
    ASSERT_TRUE(
        platform::write_whole_file(demo + "/edit.sh", "printf 'Answered\\r\\n' >> MSGTMP\n"));
    ASSERT_TRUE(platform::write_whole_file(
        demo + "/ORIGINS.BBS", "1 NOORIGIN\n3;Chat one\n4;Not this area\n3;Chat two\n"
                               "3 Chat three\n6 NOTEAR Files fresh from the demo board\n"));
    ASSERT_TRUE(platform::write_whole_file(demo + "/TAGS.TXT", "Tag alpha\nTag beta\n"));
    ASSERT_TRUE(add_config("EDITOR sh edit.sh\nRANDOMORIGIN\nTAGLINES TAGS.TXT\n"));

    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"PageDown"});
    t.keys({"PageDown"}); // area 3, an echo area
    ASSERT_TRUE(t.wait_for("#3/FidoNet chat)")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    const std::uint16_t before = msgbase::count_messages_quietly(demo + "/", 3);
    constexpr int replies = 12;
    for (int i = 0; i < replies; ++i)
        ASSERT_TRUE(reply_as_prepared("in Area #3")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    ASSERT_EQ(msgbase::count_messages_quietly(demo + "/", 3), before + replies);
    const std::set<std::string> lines = {"Chat one", "Chat two", "Chat three"};
    std::set<std::string> seen;
    for (std::uint16_t n = before + 1; n <= before + replies; ++n) {
        const std::string text = test_support::stored_text(demo + "/", 3, n);
        const std::string origin = origin_text(text);
        EXPECT_TRUE(lines.count(origin)) << text;
        seen.insert(origin);
        EXPECT_TRUE(text.find("\r\n... Tag alpha\r--- ") != std::string::npos ||
                    text.find("\r\n... Tag beta\r--- ") != std::string::npos)
            << text;
    }
    // Twelve draws of three lines all alike has a chance of about 1e-5.
    EXPECT_GT(seen.size(), 1u);
}
