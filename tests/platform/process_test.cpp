// Running programs, batch files and the PATH search.
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <string>

using namespace platform;

namespace {
std::string temp_dir() {
    return test_support::scratch_dir("proc");
}
} // namespace

TEST(Process, exit_codes_come_back) {
    // An inherited COMSPEC would choose the interpreter, so it is removed first.
    env_unset("COMSPEC");
    EXPECT_EQ(run_command("exit 7"), 7);
    EXPECT_EQ(run_program("true", {}), 0);
    // 127 is the shell's code for a command that was not found, and a program started directly
    // reports the same.
    EXPECT_EQ(run_program("no-such-program-here", {}), 127);
}

// The print spooler's way: fed from memory, its output kept off the screen, and a run
// that hangs given up on request.
TEST(Process, a_captured_run_keeps_the_output_and_can_be_given_up) {
    struct Case {
        std::vector<std::string> args;
        std::string data;
        int code;
        std::string output;
    };
    // The first case expects standard error in the same text as standard output. The second offers
    // 1 MiB to a program that exits without reading, so feeding it must neither block on a full
    // pipe nor end the caller when the pipe breaks. In the third, only three of the six bytes are
    // read.
    const Case cases[] = {
        {{"-c", "cat; echo err >&2; exit 3"}, "fed\n", 3, "fed\nerr\n"},
        {{"-c", "exit 0"}, std::string(1 << 20, 'x'), 0, ""}, // input it never reads
        {{"-c", "head -c 3; echo"}, "abcdef", 0, "abc\n"},
    };
    for (const Case &c : cases) {
        platform::CapturedRun r = platform::run_program_captured("sh", c.args, c.data, nullptr);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        EXPECT_EQ(r.output, c.output) << c.args[1];
        EXPECT_FALSE(r.given_up);
    }
    EXPECT_EQ(platform::run_program_captured("no-such-program-here", {}, "x", nullptr).code, 127);

    // A static variable can be used in the lambda without a capture. It is set to 0 separately
    // because its value would survive a repeated run of this test.
    static int asked;
    asked = 0;
    const auto started = std::chrono::steady_clock::now();
    // The callback answers true at the fourth question, when the count exceeds 3. The program
    // would sleep for 30 seconds, so finishing within 10 shows that the run did not wait for it.
    platform::CapturedRun hung =
        platform::run_program_captured("sh", {"-c", "sleep 30"}, "job", [] { return ++asked > 3; });
    EXPECT_TRUE(hung.given_up);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(Process, batch_arguments_stay_separate_and_are_never_run) {
    std::string dir = temp_dir();
    // The batch file writes each argument followed by a bar, so the expected text shows both the
    // content of the arguments and where one ends and the next begins.
    ASSERT_TRUE(write_whole_file(dir + "UNARC.BAT", "printf '%s|' \"$@\" > \"$0.out\"\n"));
    // If a shell read this argument as code, the part after the semicolon would create the file
    // looked for at the end.
    std::string hostile = "x; touch " + dir + "pwned";
    EXPECT_EQ(run_batch(dir + "UNARC.BAT", {hostile, "two words", "$(id)"}), 0);
    EXPECT_EQ(read_whole_file(dir + "UNARC.BAT.out"), hostile + "|two words|$(id)|");
    EXPECT_FALSE(file_exists(dir + "pwned"));
}

TEST(Process, quoted_values_survive_the_shell) {
    std::string dir = temp_dir();
    for (std::string v : {"plain", "it's", "a b", "$(echo hi)", "`x`", "\"q\""}) {
        // Comparing two quoted copies shows that the value stays one word, but both could be
        // altered alike. The round trip through a file below therefore checks the bytes
        // themselves.
        EXPECT_EQ(run_command("test " + shell_quote(v) + " = " + shell_quote(v)), 0) << v;
        EXPECT_EQ(run_command("printf %s " + shell_quote(v) + " > " + dir + "v"), 0);
        EXPECT_EQ(read_whole_file(dir + "v"), v);
    }
}

TEST(Environment, interpreter_falls_back_from_comspec_to_shell_to_sh) {
    auto old_shell = env_get("SHELL");
    // The interpreter names are only compared as text and nothing is run, so these programs need
    // not be installed.
    env_set("COMSPEC", "/bin/dash");
    EXPECT_EQ(command_interpreter(), "/bin/dash");
    env_unset("COMSPEC");
    env_set("SHELL", "/bin/bash");
    EXPECT_EQ(command_interpreter(), "/bin/bash");
    env_unset("SHELL");
    EXPECT_EQ(command_interpreter(), "/bin/sh");
    // No else branch is needed: if SHELL was not set at the start, the test has already left it
    // unset.
    if (old_shell)
        env_set("SHELL", *old_shell);
}

TEST(Environment, program_search_finds_names_case_insensitively_along_path) {
    std::string dir = temp_dir();
    ASSERT_TRUE(write_whole_file(dir + "Route.Bat", "exit 0\n"));
    auto old_path = env_get("PATH").value_or("");
    // The first entry does not exist, so the search has to go on past it. The trailing slash is
    // cut from the second, and the result must come back with the separator and the spelling found
    // on disk.
    env_set("PATH", "/nonexistent:" + dir.substr(0, dir.size() - 1));
    EXPECT_EQ(find_on_path("ROUTE.BAT"), dir + "Route.Bat");
    EXPECT_FALSE(find_on_path("MISSING.BAT"));
    env_set("PATH", old_path);
}

TEST(Memory, allocation_limit_refuses_larger_requests) {
    // The limit is inclusive: 1000 bytes are granted and 1001 are refused. Setting it to 0 removes
    // it, as the request for 100000 shows.
    set_allocation_limit(1000);
    EXPECT_EQ(try_allocate(1001), nullptr);
    auto ok = try_allocate(1000);
    ASSERT_NE(ok, nullptr);
    // The last byte is read to show that the memory is zeroed right up to its end.
    EXPECT_EQ(ok[999], 0);
    set_allocation_limit(0);
    EXPECT_NE(try_allocate(100000), nullptr);
}
