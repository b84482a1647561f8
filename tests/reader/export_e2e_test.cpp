// The export key in the real program: the file holds the message as the export layout
// writes it, byte for byte.
#include "msgbase/area_change.h"
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "platform/process.h"
#include "reader/reader_tools.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace {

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

TEST(ExportInTerminal, the_file_holds_the_message_in_the_export_layout) {
    if (!test_support::TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    test_support::TempDir scratch("export-e2e");
    const std::string demo = scratch.file("demo");
    const std::string bin = BREVORA_BIN_DIR;
    ASSERT_EQ(platform::run_program(bin + "/brevutil", {"demo", demo}), 0);
    test_support::TmuxSession t("export");
    ASSERT_TRUE(t.start(platform::shell_quote(bin + "/brevora"), 80, 25, demo));
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"PageDown", "PageDown"}); // area 3, an echo area
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    const std::uint16_t shown = shown_number(t.screen());
    ASSERT_GT(shown, 0) << t.screen();
    t.keys({"C-e"});
    ASSERT_TRUE(t.wait_for("Export message")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"d"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();

    msgbase::MessageBaseState base;
    base.current_path = demo + "/";
    msgbase::AreaSettings settings;
    settings.areas_file = "MSGAREAS.MRB";
    msgbase::AreaTable areas = msgbase::load_areas(settings, base.current_path);
    msgbase::Identity identity;
    ASSERT_TRUE(msgbase::change_area(base, areas, settings, identity, 3));
    base.current_message = shown;
    ASSERT_TRUE(msgbase::read_header(base, false));
    std::string want;
    tools::MessageOut out{base, false, reader::display_layout()};
    ASSERT_TRUE(tools::write_message_out(out, {"PRN", &want}, tools::OutMode::export_text, false,
                                         false, nullptr));
    ASSERT_EQ(want.rfind("Board #3  *  Message #" + std::to_string(shown) + ": ", 0), 0u) << want;
    // Hidden control lines (PATH after the origin) leave no line behind.
    EXPECT_EQ(want.find("\x01"), std::string::npos);
    EXPECT_FALSE(want.ends_with("\r\n\r\n")) << want;
    EXPECT_EQ(platform::read_whole_file(demo + "/DEMO.TXT").value_or(""), want);
}

} // namespace
