// The console reporter used before the screen exists and in batch runs.
#include "msgbase/reporter.h"

#include <cstdio>

namespace msgbase {
namespace {

void put_line(std::FILE *out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}
void console_error(std::string_view text) {
    put_line(stderr, text);
}
void console_note(std::string_view text) {
    put_line(stdout, text);
}
void no_popup() {}
void console_error_output(std::string_view line) {
    put_line(stderr, line);
}
void console_text(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

Reporter console_reporter() {
    return Reporter{console_error, console_note,         no_popup,
                    no_popup,      console_error_output, console_text};
}

Reporter &reporter() {
    static Reporter r = console_reporter();
    return r;
}

} // namespace msgbase
