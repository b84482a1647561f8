// Non-terminal mode: standard input or output is not a terminal (a mail pass from
// cron). Nothing is drawn, console text goes out plainly, waits never block.
#include "platform/terminal.h"

#include <cstdio>
#include <unistd.h>

namespace platform {
namespace {

int plain_width() {
    return 80;
}
int plain_height() {
    return 25;
}
bool no() {
    return false;
}
void no_cells(int, int, const Cell *, int) {}
void no_cursor(int, int) {}
void no_visibility(int) {}
void plain_flush() {
    std::fflush(stdout);
    std::fflush(stderr);
}
InputEvent no_input(int) {
    return {};
}
void plain_bell() {}
void plain_write(OutputStream stream, std::string_view text) {
    std::FILE *f = stream == OutputStream::err ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}
void nothing() {}
void no_mouse(bool) {}

} // namespace

Terminal non_terminal() {
    Terminal t{};
    t.interactive = false;
    t.width = plain_width;
    t.height = plain_height;
    t.has_colours = no;
    t.has_mouse = no;
    t.enable_mouse = no_mouse;
    t.put_cells = no_cells;
    t.set_cursor = no_cursor;
    t.set_cursor_visibility = no_visibility;
    t.flush = plain_flush;
    t.poll = no_input;
    t.bell = plain_bell;
    t.write_plain = plain_write;
    t.suspend = nothing;
    t.resume = nothing;
    t.shutdown = plain_flush;
    return t;
}

bool standard_streams_are_terminals() {
    return isatty(0) == 1 && isatty(1) == 1;
}

} // namespace platform
