// The programs as a sysop gets them: installed into a prefix by `cmake --install`, and
// unpacked from the Debian package, with their help, manual pages and examples.
#include "config/config_forms.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::shell_quote;
using test_support::TempDir;

const std::string build_dir = BREVORA_BUILD_DIR;

// Runs a command line with its output in a file; the exit code and that output.
struct Outcome {
    int code = -1;
    std::string out;
};
// The parentheses make the redirections cover the whole line, be it a pipeline or an && list.
// Error output is caught along with the rest, and input from /dev/null keeps a command from
// waiting for typing. Each call overwrites run.out in the folder, so only the returned copy lasts.
Outcome run_in(const TempDir &dir, const std::string &line) {
    const std::string out = dir.file("run.out");
    Outcome r;
    r.code = platform::run_command("(" + line + ") >" + shell_quote(out) + " 2>&1 </dev/null");
    r.out = platform::read_whole_file(out).value_or("");
    return r;
}

// One prefix for the whole program: installing is the slow part.
class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The folder must exist before the install is run, because run_in puts its output file
        // there too; run.out therefore ends up inside the prefix.
        prefix_ = std::make_unique<TempDir>("install");
        const Outcome r = run_in(*prefix_, "cmake --install " + shell_quote(build_dir) +
                                               " --prefix " + shell_quote(prefix_->path()));
        ASSERT_EQ(r.code, 0) << r.out;
    }
    static void TearDownTestSuite() {
        prefix_.reset();
    }
    // Joined without a slash: the folder's path already ends in one, so the relative name must not
    // begin with one.
    static std::string at(const std::string &relative) {
        return prefix_->path() + relative;
    }
    // A page as man shows it on an 80-column terminal, with what groff warned about.
    static Outcome render(const std::string &page) {
        // groff's warnings go to error output, past the pipe, and run_in gathers them into the
        // same text as the page. Emptying MAN_KEEP_FORMATTING lets man drop its formatting when
        // not writing to a terminal, and col -b removes the overstrikes that are left, so headings
        // can be searched as plain words.
        return run_in(*prefix_, "MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l " +
                                    shell_quote(at(page)) + " | col -b");
    }
    static std::unique_ptr<TempDir> prefix_;
};
std::unique_ptr<TempDir> Installed::prefix_;

const char *const man_pages[] = {"share/man/man1/brevora.1.gz", "share/man/man1/brevutil.1.gz",
                                 "share/man/man5/brevora.cfg.5.gz"};

TEST_F(Installed, puts_programs_help_pages_and_examples_into_the_prefix) {
    const char *const files[] = {
        "bin/brevora",
        "bin/brevutil",
        "share/brevora/brevora.hlp",
        "share/doc/brevora/README.md",
        "share/doc/brevora/copyright",
        "share/doc/brevora/changelog.gz",
        "share/doc/brevora/examples/Brevora.CFG",
        "share/doc/brevora/examples/MSGAREAS.MRB",
        "share/doc/brevora/examples/ROUTE.BAT",
        "share/doc/brevora/examples/UNARC.BAT",
        "share/doc/brevora/examples/brevora-mail.cron",
        "share/doc/brevora/examples/brevora-mail.service",
        "share/doc/brevora/examples/brevora-mail.timer",
    };
    for (const char *f : files)
        EXPECT_TRUE(platform::file_exists(at(f))) << f;
    for (const char *f : man_pages)
        EXPECT_TRUE(platform::file_exists(at(f))) << f;
    // The example names no folder of the machine it was built on.
    const std::string example =
        platform::read_whole_file(at("share/doc/brevora/examples/Brevora.CFG")).value_or("");
    EXPECT_NE(example.find("PATH /srv/bbs/\n"), std::string::npos) << example;
    EXPECT_EQ(example.find(build_dir), std::string::npos);
}

TEST_F(Installed, every_manual_page_renders_without_warnings) {
    // In the order of man_pages, since the loop pairs the two by index.
    const char *const titles[] = {"BREVORA(1)", "BREVUTIL(1)", "BREVORA.CFG(5)"};
    for (std::size_t i = 0; i < std::size(man_pages); ++i) {
        const Outcome r = render(man_pages[i]);
        EXPECT_EQ(r.code, 0) << man_pages[i];
        EXPECT_EQ(r.out.rfind(titles[i], 0), 0u) << r.out.substr(0, 200);
        for (const char *section : {"\nNAME\n", "\nDESCRIPTION\n", "\nSEE ALSO\n"})
            EXPECT_NE(r.out.find(section), std::string::npos) << man_pages[i] << section;
        EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    }
}

// Looks for the word with no letter or digit touching it on either side. In "XPATH PATH" the hit
// for "PATH" at 1 fails because of the X before it, and the search goes on from 2 to the hit at 6,
// which ends with the text and counts.
bool has_word(const std::string &text, const std::string &word) {
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        // The cast is needed because isalnum is undefined for negative values, which bytes above
        // 127 are where char is signed.
        const bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        const std::size_t end = at + word.size();
        if (starts && (end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end]))))
            return true;
    }
    return false;
}

TEST_F(Installed, configuration_page_names_every_keyword) {
    const std::string page = render("share/man/man5/brevora.cfg.5.gz").out;
    for (std::string_view k : app::config_forms::known_keywords())
        EXPECT_TRUE(has_word(page, std::string(k))) << k;
}

// Every option brevora's usage names has an entry in its page.
TEST_F(Installed, brevora_page_describes_every_option) {
    const Outcome help = run_in(*prefix_, shell_quote(at("bin/brevora")) + " --help");
    ASSERT_EQ(help.code, 0) << help.out;
    const std::string page = render("share/man/man1/brevora.1.gz").out;
    // Searching from this heading on keeps a mention in the synopsis from passing for an entry.
    const auto options = page.find("\nOPTIONS\n");
    ASSERT_NE(options, std::string::npos);
    int named = 0;
    for (auto at = help.out.find("--"); at != std::string::npos; at = help.out.find("--", at + 2)) {
        // The option ends at a blank, line end, bar or bracket, so "[--help]" gives "--help". With
        // none of these left, the huge length makes substr take the rest of the text.
        const std::string option = help.out.substr(at, help.out.find_first_of(" \n|]", at) - at);
        ++named;
        // man indents entries by seven columns. The line end after the name means it must stand
        // alone on its line, and a longer option with the same beginning does not count.
        EXPECT_NE(page.find("\n       " + option + "\n", options), std::string::npos) << option;
    }
    // Without this a usage text naming no option would pass, as the loop would check nothing.
    EXPECT_GT(named, 0) << help.out;
}

// Every command brevutil lists starts an entry of its page's COMMANDS section.
TEST_F(Installed, brevutil_page_describes_every_command) {
    const Outcome help = run_in(*prefix_, shell_quote(at("bin/brevutil")) + " --help");
    ASSERT_EQ(help.code, 0) << help.out;
    const std::string page = render("share/man/man1/brevutil.1.gz").out;
    const auto commands = page.find("\nCOMMANDS\n");
    ASSERT_NE(commands, std::string::npos);
    std::istringstream lines(help.out.substr(help.out.find("commands:")));
    std::string line;
    std::getline(lines, line);
    int listed = 0;
    while (std::getline(lines, line)) {
        // The first word of each line that is not blank is taken as a command, so the help text
        // must keep a command and its description on one line.
        std::istringstream words(line);
        std::string name;
        if (!(words >> name))
            continue;
        ++listed;
        const std::string entry = "\n       " + name;
        bool found = false;
        // A hit counts only when a blank or line end follows, so "init" is not satisfied by an
        // entry for "initial"; a failed hit moves the search on. Indexing at the very end of the
        // page reads a null character, which matches neither.
        for (auto at = page.find(entry, commands); at != std::string::npos && !found;
             at = page.find(entry, at + 1))
            found = std::string_view(" \n").find(page[at + entry.size()]) != std::string_view::npos;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_GT(listed, 5);
}

// The installed reader on a base made by the installed brevutil, with a PATH and HOME that
// lead nowhere near the build: it finds its help in the prefix.
TEST_F(Installed, reader_opens_a_new_base_and_shows_its_help) {
    if (!test_support::TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    TempDir home("install-home");
    const std::string env = "HOME=" + shell_quote(home.path()) + " PATH=/usr/bin:/bin ";
    const Outcome init =
        run_in(home, env + shell_quote(at("bin/brevutil")) + " init " +
                         shell_quote(home.file("bbs")) + " --address 2:250/1.3 --name 'Jane Doe'");
    ASSERT_EQ(init.code, 0) << init.out;
    test_support::TmuxSession tmux("installed");
    ASSERT_TRUE(
        tmux.start(env + "TERM=xterm " + shell_quote(at("bin/brevora")), 80, 24, home.file("bbs")));
    ASSERT_TRUE(tmux.wait_for("[R]ead messages")) << tmux.screen();
    EXPECT_TRUE(tmux.wait_for("#1/NETMAIL")) << tmux.screen();
    tmux.keys({"F1"});
    EXPECT_TRUE(tmux.wait_for("The main menu: every command")) << tmux.screen();
    EXPECT_TRUE(tmux.wait_for(" Help! ")) << tmux.screen();
}

// The package as dpkg would unpack it: built from this build tree into a folder of its own.
TEST(DebianPackage, unpacks_into_a_scratch_root_and_runs) {
    TempDir work("deb");
    if (run_in(work, "command -v dpkg-deb && command -v cpack").code != 0)
        GTEST_SKIP() << "dpkg-deb or cpack is not installed";
    const Outcome pack =
        run_in(work, "cpack -G DEB --config " + shell_quote(build_dir + "/CPackConfig.cmake") +
                         " -B " + shell_quote(work.file("out")));
    ASSERT_EQ(pack.code, 0) << pack.out;
    // The pattern stays outside the quotes so the shell expands it; the package's file name need
    // not be known here.
    const Outcome found = run_in(work, "ls " + shell_quote(work.path()) + "out/*.deb");
    ASSERT_EQ(found.code, 0) << found.out;
    const std::string file = found.out.substr(0, found.out.find('\n'));

    const Outcome depends = run_in(work, "dpkg-deb -f " + shell_quote(file) + " Depends");
    EXPECT_NE(depends.out.find("libncursesw"), std::string::npos) << depends.out;
    const Outcome listing = run_in(work, "dpkg-deb -c " + shell_quote(file));
    // The listing's lines end with the path, so the line end after each name rules out longer
    // paths.
    for (const char *f :
         {"./usr/bin/brevora", "./usr/bin/brevutil", "./usr/share/brevora/brevora.hlp",
          "./usr/share/man/man5/brevora.cfg.5.gz",
          "./usr/share/doc/brevora/examples/brevora-mail.timer"})
        EXPECT_NE(listing.out.find(std::string(f) + "\n"), std::string::npos) << f;

    // dpkg -x only unpacks: it runs no package scripts and leaves the system's package database
    // alone.
    ASSERT_EQ(
        run_in(work, "dpkg -x " + shell_quote(file) + " " + shell_quote(work.file("root"))).code,
        0);
    const std::string brevutil = shell_quote(work.file("root/usr/bin/brevutil"));
    const Outcome version = run_in(work, brevutil + " --version");
    EXPECT_EQ(version.code, 0) << version.out;
    // The whole output must match, and run_in mixes in error output, so a stray warning fails this
    // too.
    EXPECT_EQ(version.out, "brevutil " BREVORA_VERSION "\n");
    const Outcome help = run_in(work, brevutil + " --help");
    EXPECT_EQ(help.code, 0) << help.out;
    EXPECT_NE(help.out.find("init"), std::string::npos) << help.out;
}

} // namespace
