// The ncurses backend writing to a file as an xterm: glyphs as UTF-8, PC colours as the
// terminal's, and later frames only with what changed.
#include "terminal/terminal_ncurses.h"

#include "platform/charset.h"
#include "support/generated_locales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <string>
#include <unistd.h>

using namespace platform;

// glibc keeps the locale search path of LOCPATH for the life of the process: its
// allocation is no leak of ours (read only by LeakSanitizer, in the sanitizer build).
extern "C" const char *__lsan_default_suppressions() {
    return "leak:argz_add_sep\n";
}

namespace {

std::string read_from(int fd, off_t from) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = pread(fd, buf, sizeof buf, from + static_cast<off_t>(out.size()))) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
}

TEST(TerminalNcurses, draws_glyphs_and_colours_then_only_what_changed) {
    char name[] = "/tmp/brevora-ncurses-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    int in = open("/dev/null", O_RDONLY);
    Terminal t = ncurses_terminal_on(in, fd, "xterm-256color", 80, 25);
    ASSERT_TRUE(t.interactive);

    const Cell frame[] = {{0xC9, 0x1E}, {0xCD, 0x1E}, {0xBB, 0x1E}};
    t.put_cells(0, 0, frame, 3);
    t.flush();
    std::string first = read_from(fd, 0);
    EXPECT_NE(first.find("╔═╗"), std::string::npos);
    // Yellow (bright brown) on blue: ANSI bright yellow and blue background.
    EXPECT_TRUE(std::regex_search(first, std::regex("\x1b\\[([0-9]+;)*93[;m]"))) << first;
    EXPECT_TRUE(std::regex_search(first, std::regex("\x1b\\[([0-9]+;)*44[;m]"))) << first;

    const Cell blinking{'x', 0x84}; // red, blinking
    t.put_cells(40, 12, &blinking, 1);
    t.flush();
    std::string second = read_from(fd, static_cast<off_t>(first.size()));
    EXPECT_NE(second.find('x'), std::string::npos) << second;
    EXPECT_EQ(second.find("╔"), std::string::npos) << second;
    EXPECT_TRUE(std::regex_search(second, std::regex("\x1b\\[([0-9]+;)*5[;m]"))) << second;
    t.shutdown();
    close(in);
    close(fd);
}

// Each cell is drawn between "<" and ">" on a row of its own, so the bytes sent for it can
// be found in the output.
std::string drawn_under(const char *locale, const std::string &dir,
                        const std::vector<Cell> &cells) {
    setenv("LOCPATH", dir.c_str(), 1);
    setenv("LC_ALL", locale, 1);
    char name[] = "/tmp/brevora-ncurses-XXXXXX";
    int fd = mkstemp(name);
    unlink(name);
    int in = open("/dev/null", O_RDONLY);
    Terminal t = ncurses_terminal_on(in, fd, "xterm-256color", 80, 25);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell row[] = {{'<', 0x07}, cells[i], {'>', 0x07}};
        t.put_cells(0, static_cast<int>(i), row, 3);
    }
    t.flush();
    std::string out = read_from(fd, 0);
    t.shutdown();
    close(in);
    close(fd);
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    std::setlocale(LC_ALL, "");
    return out;
}

TEST(TerminalNcurses, sends_text_and_frames_in_the_locales_own_codeset) {
    const std::optional<std::string> dir = test_support::generated_locale_dir();
    if (!dir)
        GTEST_SKIP() << test_support::no_localedef;
    const Cell pe{'?', 0x07, U'П'}, zhe{'?', 0x07, U'Ж'};
    const Cell a_umlaut{0x84, 0x07}, double_line{0xCD, 0x07}, close_box{0xFE, 0x07};
    struct Case {
        const char *locale;
        std::vector<Cell> cells;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        // KOI8-R has Cyrillic and box characters of its own, but no "ä".
        {test_support::koi8r_locale,
         {pe, double_line, close_box, a_umlaut},
         {"<\xF0>", "<\xA0>", "<\x94>", "<?>"}},
        // Latin-1 has no frames: they come from the line-drawing set.
        {test_support::latin1_locale, {a_umlaut, zhe, double_line}, {"<\xE4>", "<?>", "<\x1b(0"}},
    };
    for (const Case &c : cases) {
        const std::string out = drawn_under(c.locale, *dir, c.cells);
        for (const std::string &want : c.sent)
            EXPECT_NE(out.find(want), std::string::npos) << c.locale << ": " << want << "\n" << out;
        // Neither the UTF-8 lead byte of box characters nor that of Cyrillic goes out.
        EXPECT_EQ(out.find_first_of("\xE2\xD0"), std::string::npos) << c.locale << "\n" << out;
    }
}

// A wide character goes out once over its two cells; one whose right half was drawn over
// cannot be shown and is a "?", and a right half left alone is a blank.
TEST(TerminalNcurses, sends_a_wide_character_over_both_its_cells_or_not_at_all) {
    setenv("LC_ALL", "C.UTF-8", 1);
    char name[] = "/tmp/brevora-ncurses-XXXXXX";
    int fd = mkstemp(name);
    unlink(name);
    int in = open("/dev/null", O_RDONLY);
    Terminal t = ncurses_terminal_on(in, fd, "xterm-256color", 80, 25);
    const Cell kan{'?', 0x07, U'漢'}, right{' ', 0x07, wide_right_half};
    const Cell whole[] = {{'<', 0x07}, kan, right, {'>', 0x07}};
    const Cell cut[] = {{'[', 0x07}, kan, {'x', 0x07}, {']', 0x07}};
    const Cell alone[] = {{'(', 0x07}, right, {')', 0x07}};
    t.put_cells(0, 0, whole, 4);
    t.put_cells(0, 1, cut, 4);
    t.put_cells(0, 2, alone, 3);
    t.flush();
    const std::string out = read_from(fd, 0);
    t.shutdown();
    close(in);
    close(fd);
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "");
    EXPECT_NE(out.find("<漢>"), std::string::npos) << out;
    EXPECT_NE(out.find("[?x]"), std::string::npos) << out;
    EXPECT_NE(out.find("( )"), std::string::npos) << out;
}

} // namespace
