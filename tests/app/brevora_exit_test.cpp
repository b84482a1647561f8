// The built program in a temporary directory: where it finds its configuration and the
// exit codes of its start-up failures.
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string temp_dir() {
    return test_support::scratch_dir("run");
}

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Each test gets three new directories, one for each place that is searched, so a file put in one
// of them can't be mistaken for one in another. File names are appended directly, so the paths
// must end in a slash.
struct BrevoraRun : ::testing::Test {
    std::string work = temp_dir(); // the current directory
    std::string home = temp_dir(); // HOME, empty unless a test fills it
    std::string path = temp_dir(); // the only PATH directory

    ~BrevoraRun() override {
        for (const auto &d : {work, home, path})
            std::filesystem::remove_all(d);
    }

    // The program is started by its full path because PATH holds only the test's directory. `args`
    // is not quoted, so "Brevora.CFG point" arrives as two arguments. Input comes from /dev/null,
    // so no run can wait for the keyboard. Both outputs are written to `work`, which is removed
    // with the rest.
    Outcome run(const std::string &args = "") {
        using platform::shell_quote;
        std::string bin = std::string(BREVORA_BIN_DIR) + "/brevora";
        std::string cmd = "cd " + shell_quote(work) + " && HOME=" + shell_quote(home) +
                          " PATH=" + shell_quote(path) + " " + shell_quote(bin) + " " + args +
                          " >" + shell_quote(work + "out") + " 2>" + shell_quote(work + "err") +
                          " </dev/null";
        Outcome r;
        r.code = platform::run_command(cmd);
        r.out = platform::read_whole_file(work + "out").value_or("");
        r.err = platform::read_whole_file(work + "err").value_or("");
        return r;
    }
};

// The smallest configuration that starts: without either statement the exit code is 1, as the
// cases further down show.
const std::string identity = "ALIAS Joe Bloggs\nUSERNUMBER 1\n";

TEST_F(BrevoraRun, an_empty_directory_and_home_cannot_open_the_configuration) {
    Outcome r = run();
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.out.ends_with("Version MBrv 1.17")) << r.out;
    EXPECT_TRUE(r.err.ends_with("\n Can't open ctl file \nLooked for Brevora.CFG in the current "
                                "folder, along PATH and in " +
                                home + ".config/brevora/\n"))
        << r.err;
}

TEST_F(BrevoraRun, the_configuration_is_found_in_any_letter_case) {
    struct Case {
        std::string file;
        std::string args;
    };
    // The first three cases use the default name in the current directory, along PATH and under
    // HOME; the last two name the file as an argument, in other letter case than on disk.
    const Case cases[] = {
        {work + "brevora.cfg", ""},
        {path + "BREVORA.CFG", ""},
        {home + ".config/brevora/Brevora.cfg", ""},
        {work + "Other.Cfg", "other.cfg"},
        {work + "sub/point.cfg", "sub/POINT.CFG"},
    };
    ASSERT_TRUE(platform::make_directory(home + ".config"));
    ASSERT_TRUE(platform::make_directory(home + ".config/brevora"));
    ASSERT_TRUE(platform::make_directory(work + "sub"));
    for (const auto &c : cases) {
        ASSERT_TRUE(platform::write_whole_file(c.file, identity));
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, 0) << c.file << r.out << r.err;
        EXPECT_NE(r.err.find("Parsing config file..."), std::string::npos) << c.file;
        // Must go before the next case, or a file found earlier in the search could answer for the
        // one being tested.
        EXPECT_TRUE(platform::file_delete(c.file));
    }
}

TEST_F(BrevoraRun, exit_codes_of_the_start_up_failures) {
    struct Case {
        std::string config;
        std::string args;
        int code;
        const char *text;
    };
    // A section named on the command line must exist (code 3 without it), but its letter case is
    // free: POINT finds "APPLICATION point".
    const Case cases[] = {
        {"USERNUMBER 1\n", "", 1, "Name and/or user # missing in config file!"},
        {"ALIAS Joe\n", "", 1, "Name and/or user # missing in config file!"},
        {"; only comments\n", "", 3, " APPLICATION statement not matched or empty file "},
        {identity, "Brevora.CFG point", 3, " APPLICATION statement not matched or empty file "},
        {"APPLICATION point\n" + identity, "Brevora.CFG POINT", 0, "Version MBrv 1.17"},
        {identity + "TOTALAREAS 10\n", "", 0, "Tracking LMRs for 10 areas"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(platform::write_whole_file(work + "Brevora.CFG", c.config));
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.config;
        // The two outputs are searched together, since the texts do not all appear on the same
        // one.
        EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << c.config << r.out << r.err;
    }
}

// The directories are as empty as in the first test, which ends with code 3, so code 0 shows that
// both options are answered without a configuration.
TEST_F(BrevoraRun, help_and_version_need_no_configuration) {
    Outcome help = run("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: brevora"), std::string::npos);
    Outcome version = run("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("brevora ") + BREVORA_VERSION + "\n");
}

} // namespace
