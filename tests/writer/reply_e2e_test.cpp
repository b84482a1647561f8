// The real programs in a terminal: a reply to a demo message written with an external
// editor script is stored as the area's last message, naming its parent's MSGID.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace {

// The value of a control line ("MSGID:") in a stored text.
std::string control_value(const std::string &text, const std::string &keyword) {
    const std::size_t at = text.find("\x01" + keyword);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + 1 + keyword.size() + 1;
    return text.substr(start, text.find('\r', start) - start);
}

// "#N of M in Area #3" on the screen: N.
std::uint16_t shown_number(const std::string &screen) {
    const std::size_t at = screen.find(" of ");
    std::size_t hash = screen.rfind('#', at);
    unsigned n = 0;
    if (at == std::string::npos || hash == std::string::npos)
        return 0;
    (void)std::from_chars(screen.data() + hash + 1, screen.data() + at, n);
    return static_cast<std::uint16_t>(n);
}

} // namespace

TEST(ReplyInTerminal, a_reply_written_with_an_external_editor_is_stored_last) {
    if (!test_support::TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    test_support::TempDir scratch("reply-e2e");
    ASSERT_FALSE(scratch.path().empty());
    test_support::TmuxSession t("brv");
    const std::string bin = BREVORA_BIN_DIR;
    const std::string demo = scratch.file("demo");
    ASSERT_EQ(platform::run_program(bin + "/brevutil", {"demo", demo}), 0);
    // The editor appends a line to the quoted text and exits.
    ASSERT_TRUE(platform::write_whole_file(
        demo + "/edit.sh", "printf 'Answered from the terminal\\r\\n' >> MSGTMP\n"));
    auto config = platform::read_whole_file(demo + "/Brevora.CFG");
    ASSERT_TRUE(config);
    *config += "EDITOR sh edit.sh\n";
    ASSERT_TRUE(platform::write_whole_file(demo + "/Brevora.CFG", *config));

    ASSERT_TRUE(t.start(platform::shell_quote(bin + "/brevora"), 80, 25, demo));
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"PageDown"});
    t.keys({"PageDown"}); // area 3, an echo area
    ASSERT_TRUE(t.wait_for("#3/FidoNet chat)")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    const std::uint16_t parent = shown_number(t.screen());
    ASSERT_GT(parent, 0) << t.screen();
    t.keys({"R"});
    ASSERT_TRUE(t.wait_for(" Quote String ")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for(" Message Header Editor ")) << t.screen();
    t.keys({"F10"}); // the header as prepared
    ASSERT_TRUE(t.wait_for("[S]ave, [A]bort, or [E]dit Header?")) << t.screen();
    t.keys({"s"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    t.keys({"q"});
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();

    msgbase::MessageBaseState base;
    base.current_path = demo + "/";
    base.current_area = 3;
    base.current_area_entry = msgbase::default_area_entry(3);
    base.message_count = msgbase::count_messages_quietly(base.current_path, 3);
    base.current_message = parent;
    ASSERT_TRUE(msgbase::read_header(base, false));
    const std::string parent_from = base.current_header.from;
    const auto parent_text = msgbase::read_text(base);
    ASSERT_TRUE(parent_text);
    const std::string parent_id = control_value(*parent_text, "MSGID:");
    ASSERT_FALSE(parent_id.empty());

    base.current_message = base.message_count;
    ASSERT_TRUE(msgbase::read_header(base, false));
    EXPECT_EQ(base.current_header.to, parent_from);
    const auto text = msgbase::read_text(base);
    ASSERT_TRUE(text);
    EXPECT_EQ(control_value(*text, "REPLY:"), parent_id);
    EXPECT_NE(text->find("\rAnswered from the terminal\r"), std::string::npos) << *text;
    EXPECT_NE(text->find("\n * Origin: FidoNet chatter, live from the demo board (2:250/1)\r"),
              std::string::npos)
        << *text;
    EXPECT_FALSE(platform::file_exists(demo + "/MSGTMP"));
}
