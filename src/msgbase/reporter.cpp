// The console reporter used before the screen exists and in batch runs.
#include "msgbase/reporter.h"

#include "platform/output.h"

#include <string>

namespace msgbase {
namespace {

// The context goes unused, as console_reporter sets it to null.
void console_error(void *, std::string_view text) {
    platform::output_error_line(text);
}
// The view is copied so that the line end can be added and the note goes out in one call.
void console_note(void *, std::string_view text) {
    std::string line(text);
    line += '\n';
    platform::output_out(line);
}
// Stands in for both close_popup and wait, so a batch run does not stop for a key.
void no_popup(void *) {}

} // namespace

Reporter console_reporter() {
    return Reporter{nullptr, console_error, console_note, no_popup, no_popup};
}

// Built at the first call and handed out by reference: hooks assigned through it serve all later
// reports.
Reporter &reporter() {
    static Reporter r = console_reporter();
    return r;
}

void report_error(std::string_view text) {
    const Reporter &r = reporter();
    r.error(r.context, text);
}

void report_note(std::string_view text) {
    const Reporter &r = reporter();
    r.note(r.context, text);
}

void report_close_popup() {
    const Reporter &r = reporter();
    r.close_popup(r.context);
}

void report_wait() {
    const Reporter &r = reporter();
    r.wait(r.context);
}

} // namespace msgbase
