// The ncurses backend writing to a file as an xterm: glyphs as UTF-8, PC colours as the
// terminal's, and later frames only with what changed.
#include "terminal/terminal_ncurses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <string>
#include <unistd.h>

using namespace platform;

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

} // namespace
