// msgbase reports through pop-ups; in non-terminal mode the pop-ups print themselves as
// lines and the wait returns at once.
#include "app/ui_reporter.h"

#include "msgbase/reporter.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace app {
namespace {

void report_error(std::string_view text) {
    ui::show_error(text);
}
void report_note(std::string_view text) {
    ui::show_note(text);
}
void report_close() {
    ui::close_pending_popup();
}
void report_wait() {
    ui::wait_key_and_dismiss();
}

} // namespace

void install_ui_reporter() {
    msgbase::reporter() = msgbase::Reporter{report_error, report_note, report_close, report_wait};
}

} // namespace app
