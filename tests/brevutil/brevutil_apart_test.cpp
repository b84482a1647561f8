// brevutil stands apart from the interactive program: it runs where no terminal library is
// installed, carries none of the reader's or writer's code, and shows every keyword the
// configuration table reads.
#include "config/config_forms.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace {

using platform::shell_quote;

const std::string brevutil_path = std::string(BREVORA_BIN_DIR) + "/brevutil";

// The standard output of a command line run in dir; nullopt when it failed.
std::optional<std::string> output_of(const test_support::TempDir &dir, const std::string &cmd) {
    if (platform::run_command("cd " + shell_quote(dir.path()) + " && " + cmd +
                              " >out 2>err </dev/null") != 0)
        return std::nullopt;
    return platform::read_whole_file(dir.file("out"));
}

bool tool_present(const char *name) {
    return platform::run_command(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

TEST(BrevutilApart, links_no_terminal_library) {
    if (!tool_present("ldd"))
        GTEST_SKIP() << "ldd is not installed";
    test_support::TempDir dir("apart");
    const auto libraries = output_of(dir, "ldd " + shell_quote(brevutil_path));
    ASSERT_TRUE(libraries) << "ldd failed";
    EXPECT_FALSE(std::regex_search(*libraries, std::regex("curses|tinfo"))) << *libraries;
}

TEST(BrevutilApart, holds_no_code_of_the_reader_the_writer_or_the_terminal_backend) {
    if (!tool_present("nm"))
        GTEST_SKIP() << "nm is not installed";
    test_support::TempDir dir("apart");
    const auto symbols = output_of(dir, "nm -C " + shell_quote(brevutil_path));
    ASSERT_TRUE(symbols) << "nm failed";
    ASSERT_NE(symbols->find("app::brevutil::"), std::string::npos) << "no symbols to check";
    const std::regex forbidden(R"((^|[ (,<*&])(reader|writer)::|platform::open_terminal|ncurses)");
    std::istringstream lines(*symbols);
    std::string found;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, forbidden))
            found += line + "\n";
    EXPECT_EQ(found, "");
}

// Every keyword given once (lists with one entry), so each one must have its line.
TEST(BrevutilApart, config_shows_every_keyword_of_the_table) {
    test_support::TempDir dir("apart");
    std::string text;
    for (const std::string &name : app::config_forms::keyword_names())
        text += name + " 1 x\n";
    ASSERT_TRUE(platform::write_whole_file(dir.file("every.cfg"), text));
    const auto shown =
        output_of(dir, "HOME=" + shell_quote(dir.path()) + " " + shell_quote(brevutil_path) +
                           " --config every.cfg config");
    ASSERT_TRUE(shown) << "brevutil config failed";
    for (const std::string &name : app::config_forms::keyword_names())
        EXPECT_NE(("\n" + *shown).find("\n" + name + " "), std::string::npos) << name << "\n"
                                                                              << *shown;
    for (const char *name : {"PACKEDUSER", "CHARSET", "DUPES"})
        EXPECT_NE(shown->find(std::string("\n") + name + " "), std::string::npos) << name;
}

// The key screen is brevora's; a brevutil without one beside it says so and fails, and
// never runs a brevora found elsewhere.
TEST(BrevutilApart, keys_without_brevora_beside_it_fails_with_a_line) {
    test_support::TempDir dir("apart");
    ASSERT_EQ(platform::run_command("cp " + shell_quote(brevutil_path) + " " +
                                    shell_quote(dir.file("brevutil"))),
              0);
    const int code = platform::run_command("cd " + shell_quote(dir.path()) +
                                           " && PATH=" + shell_quote(BREVORA_BIN_DIR) +
                                           ":/usr/bin:/bin ./brevutil keys >out 2>err </dev/null");
    EXPECT_EQ(code, 1);
    const std::string err = platform::read_whole_file(dir.file("err")).value_or("");
    EXPECT_EQ(err.rfind("brevutil keys: cannot start /", 0), 0u) << err;
    EXPECT_TRUE(err.ends_with("/brevora\n")) << err;
}

} // namespace
