// brevutil demo run from a directory other than the source tree: the base it writes still
// carries the help file the reader's F1 needs.
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string temp_dir() {
    return test_support::scratch_dir("demo-run");
}

TEST(BrevutilDemo, copies_the_help_file_from_any_working_directory) {
    const std::string dir = temp_dir();
    using platform::shell_quote;
    const std::string cmd = "cd " + shell_quote(dir) + " && HOME=" + shell_quote(dir) +
                            " PATH=/usr/bin:/bin " +
                            shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") +
                            " demo base >out 2>err </dev/null";
    ASSERT_EQ(platform::run_command(cmd), 0);
    const auto copied = platform::read_whole_file(dir + "base/brevora.hlp");
    const auto shipped =
        platform::read_whole_file(std::string(BREVORA_SOURCE_DIR) + "/data/brevora.hlp");
    ASSERT_TRUE(shipped);
    ASSERT_TRUE(copied) << platform::read_whole_file(dir + "err").value_or("");
    EXPECT_EQ(*copied, *shipped);
    EXPECT_EQ(platform::read_whole_file(dir + "err").value_or("?"), "");
    std::filesystem::remove_all(dir);
}

} // namespace
