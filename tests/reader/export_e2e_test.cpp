// The export key in the real program: the file holds the message as the export layout
// writes it, byte for byte.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"
#include "tools/message_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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
    tools::PrintSettings print;
    tools::MessageOut out{base, false, print};
    ASSERT_TRUE(tools::write_message_out(out, {"PRN", &want}, tools::OutMode::export_text, false,
                                         false, nullptr));
    ASSERT_EQ(want.rfind("Board #3  *  Message #" + std::to_string(shown) + ": ", 0), 0u) << want;
    // Hidden control lines (PATH after the origin) leave no line behind.
    EXPECT_EQ(want.find("\x01"), std::string::npos);
    EXPECT_FALSE(want.ends_with("\r\n\r\n")) << want;
    EXPECT_EQ(platform::read_whole_file(demo + "/DEMO.TXT").value_or(""), want);
}

} // namespace

namespace {

class ExportLimitInTerminal : public test_support::DemoTerminal {};

// Under a file-size limit the export cannot be written whole: the file is left as it was
// (or not made at all), the failure is said, and the program goes on.
TEST_F(ExportLimitInTerminal, an_export_that_does_not_fit_leaves_no_cut_message) {
    struct Case {
        const char *what;
        std::string held; // the export file before, "" for none
    };
    for (const Case &k :
         {Case{"a new file", ""}, Case{"an earlier export", std::string(3000, 'x')}}) {
        SCOPED_TRACE(k.what);
        (void)platform::file_delete(demo + "/DEMO.TXT");
        if (!k.held.empty()) {
            ASSERT_TRUE(platform::write_whole_file(demo + "/DEMO.TXT", k.held));
        }
        test_support::TmuxSession s{"limit"};
        // 4 blocks: at most 4 KB whether the shell counts 512 or 1024 bytes, below the
        // longest messages of area 7.
        ASSERT_TRUE(s.start("cd " + platform::shell_quote(demo) + " && ulimit -f 4 && " +
                                platform::shell_quote(bin + "/brevora"),
                            80, 25));
        ASSERT_TRUE(s.wait_for("[R]ead messages")) << s.screen();
        s.keys({"PageDown", "PageDown", "PageDown", "PageDown", "PageDown", "PageDown"});
        ASSERT_TRUE(s.wait_for("#7/Long article")) << s.screen();
        s.keys({"r"});
        ASSERT_TRUE(s.wait_for("in Area #7")) << s.screen();
        s.keys({"C-e"});
        ASSERT_TRUE(s.wait_for("Export message")) << s.screen();
        s.keys({"F10"});
        if (!k.held.empty()) {
            ASSERT_TRUE(s.wait_for("Exists...")) << s.screen();
            s.keys({"a"});
        }
        ASSERT_TRUE(s.wait_for("Cannot write DEMO.TXT")) << s.screen();
        s.keys({"Space"});
        ASSERT_TRUE(s.wait_for("Export message")) << s.screen(); // the form, to try again
        s.keys({"Escape"});
        (void)s.wait_for_gone("Export message");
        ASSERT_TRUE(s.wait_for("in Area #7")) << s.screen(); // the program goes on
        s.keys({"q"});
        ASSERT_TRUE(s.wait_for("[R]ead messages")) << s.screen();
        s.keys({"d"});
        EXPECT_TRUE(s.wait_until_gone()) << s.screen();
        if (k.held.empty()) {
            EXPECT_FALSE(platform::file_exists(demo + "/DEMO.TXT"));
        } else {
            EXPECT_EQ(platform::read_whole_file(demo + "/DEMO.TXT"), k.held);
        }
    }
}

} // namespace
