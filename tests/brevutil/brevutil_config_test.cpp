// brevutil config: the values as the reader parses them, and the reader's exit code when
// the file cannot be used.
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs the built brevutil's config command through the shell in a scratch folder and checks its
// exit code and what it prints. The folder also serves as HOME, which keeps the configuration of
// whoever runs the tests out of the way.
std::string temp_dir() {
    return test_support::scratch_dir("util");
}

int brevutil(const std::string &dir, const std::string &args, std::string &out) {
    using platform::shell_quote;
    std::string cmd = "cd " + shell_quote(dir) + " && HOME=" + shell_quote(dir) + " " +
                      shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") + " " + args +
                      " >out 2>err </dev/null";
    int code = platform::run_command(cmd);
    // No slash is added here, so the folder name has to end in one already.
    out = platform::read_whole_file(dir + "out").value_or("");
    return code;
}

TEST(BrevutilConfig, prints_the_block_of_the_named_application) {
    std::string dir = temp_dir();
    // The block is named in small letters and asked for in capitals. The ALIAS lines before and
    // after it must not replace its own.
    ASSERT_TRUE(platform::write_whole_file(dir + "multi.cfg",
                                           "ALIAS Everyone\nAPPLICATION point\nALIAS Point User\n"
                                           "LINES 5\nAFTERHEADER ~`\nENDAPP\nALIAS Never\n"));
    std::string out;
    ASSERT_EQ(brevutil(dir, "--config multi.cfg --app POINT config", out), 0);
    EXPECT_EQ(out.rfind("ALIAS Point User\nORIGIN \n", 0), 0u) << out;
    EXPECT_NE(out.find("\nLINES 257\n"), std::string::npos);
    EXPECT_NE(out.find("\nAFTERHEADER \\x1b\\x0a\n"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(BrevutilConfig, a_missing_file_ends_with_3) {
    std::string dir = temp_dir();
    std::string out;
    EXPECT_EQ(brevutil(dir, "--config nothing.cfg config", out), 3);
    EXPECT_EQ(out, "");
    std::filesystem::remove_all(dir);
}

} // namespace
