// Console streams on the standard files.
#include "app/console.h"

#include <cstdio>

namespace app {
namespace {

void write_to(std::FILE *f, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), f);
    // Flushed on each call, so text without a line end goes out at once.
    std::fflush(f);
}
void standard_out(std::string_view text) {
    write_to(stdout, text);
}
void standard_err(std::string_view text) {
    write_to(stderr, text);
}

} // namespace

Console standard_console() {
    return Console{standard_out, standard_err};
}

Console &console() {
    // Built on the first call and handed out by reference, so assigning to console().out redirects
    // later console_out calls as well.
    static Console c = standard_console();
    return c;
}

void console_out(std::string_view text) {
    console().out(text);
}

void console_err(std::string_view text) {
    console().err(text);
}

} // namespace app
