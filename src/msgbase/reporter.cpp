// The console reporter used before the screen exists and in batch runs.
#include "msgbase/reporter.h"

#include "platform/output.h"

#include <string>

namespace msgbase {
namespace {

void console_error(std::string_view text) {
    platform::output_error_line(text);
}
void console_note(std::string_view text) {
    std::string line(text);
    line += '\n';
    platform::output_out(line);
}
void no_popup() {}

} // namespace

Reporter console_reporter() {
    return Reporter{console_error, console_note, no_popup, no_popup};
}

Reporter &reporter() {
    static Reporter r = console_reporter();
    return r;
}

} // namespace msgbase
