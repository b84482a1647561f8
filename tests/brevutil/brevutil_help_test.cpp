// brevutil COMMAND --help: every command explains itself without a configuration file.
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::shell_quote;

// Runs the built brevutil in an empty folder and keeps its exit code, standard output and error
// output together in one value. The help test first reads the command names out of the general
// help and then asks each command for its own, so a newly listed command is covered without a
// change here. The version test uses the same helper.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// brevutil ARGS in an empty folder that is also HOME, so no configuration can be found.
Outcome brevutil(const test_support::TempDir &dir, const std::string &args) {
    const std::string cmd = "cd " + shell_quote(dir.path()) +
                            " && HOME=" + shell_quote(dir.path()) + " " +
                            shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") + " " + args +
                            " >out 2>err </dev/null";
    Outcome r;
    r.code = platform::run_command(cmd);
    // An output file that cannot be read counts as empty text, so the exit code has to be checked
    // as well.
    r.out = platform::read_whole_file(dir.file("out")).value_or("");
    r.err = platform::read_whole_file(dir.file("err")).value_or("");
    return r;
}

TEST(BrevutilHelp, each_command_prints_its_usage_without_a_configuration) {
    test_support::TempDir dir("help");
    const Outcome list = brevutil(dir, "--help");
    ASSERT_EQ(list.code, 0);
    std::vector<std::string> names;
    // If the heading is absent, find gives npos and substr throws, which fails the test.
    std::istringstream lines(list.out.substr(list.out.find("commands:")));
    std::string line;
    // Drops the heading itself, so that it is not taken for a command.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        // Only the first word of a line is the name; a blank line yields none and is passed over.
        if (words >> name)
            names.push_back(name);
    }
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_GE(names.size(), 5u) << list.out;
    for (const std::string &name : names)
        for (const char *flag : {"--help", "-h"}) {
            const Outcome r = brevutil(dir, name + " " + flag);
            EXPECT_EQ(r.code, 0) << name << flag << "\n" << r.out << r.err;
            // Searching backwards from position 0 can only match at the very start, so this is a
            // test for a prefix.
            EXPECT_EQ(r.out.rfind("usage: brevutil [--config FILE] [--app NAME] " + name, 0), 0u)
                << r.out;
            EXPECT_EQ(r.err, "") << name;
        }
    const Outcome text = brevutil(dir, "text --help");
    EXPECT_NE(text.out.find(" text AREA N\nwrite one message text"), std::string::npos) << text.out;
}

TEST(BrevutilHelp, version_prints_the_version_and_succeeds) {
    test_support::TempDir dir("version");
    const Outcome r = brevutil(dir, "--version");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string("brevutil ") + BREVORA_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
