// The export key in the real program: the file holds the message as the export layout
// writes it, byte for byte.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"
#include "tools/message_out.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ExportInTerminal : public test_support::DemoTerminal {};

TEST_F(ExportInTerminal, the_file_holds_the_message_in_the_export_layout) {
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"PageDown", "PageDown"}); // area 3, an echo area
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    const std::uint16_t shown = test_support::shown_message_number(t.screen());
    ASSERT_GT(shown, 0) << t.screen();
    t.keys({"C-e"});
    ASSERT_TRUE(t.wait_for("Export message")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    EXPECT_TRUE(quit_from_reader("Escape", "d")) << t.screen();

    msgbase::MessageBaseState base;
    ASSERT_TRUE(test_support::enter_listed_area(base, demo + "/", 3));
    base.current_message = shown;
    ASSERT_TRUE(msgbase::read_header(base, false));
    std::string want;
    tools::MessageOut out{base, false};
    ASSERT_TRUE(tools::write_message_out(out, {"PRN", &want}, tools::OutMode::export_text, false,
                                         false, nullptr));
    ASSERT_EQ(want.rfind("Board #3  *  Message #" + std::to_string(shown) + ": ", 0), 0u) << want;
    // Hidden control lines (PATH after the origin) leave no line behind.
    EXPECT_EQ(want.find("\x01"), std::string::npos);
    EXPECT_FALSE(want.ends_with("\r\n\r\n")) << want;
    EXPECT_EQ(platform::read_whole_file(demo + "/DEMO.TXT").value_or(""), want);
}

} // namespace
