// msgbase reports through pop-ups; in non-terminal mode the pop-ups print themselves as
// lines and the wait returns at once.
#include "app/ui_reporter.h"

#include "msgbase/reporter.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace app {
namespace {

void report_error(void *, std::string_view text) {
    ui::show_error(text);
}
void report_note(void *, std::string_view text) {
    ui::show_note(text);
}
void report_close(void *) {
    ui::close_pending_popup();
}
void report_wait(void *) {
    ui::wait_key_and_dismiss();
}

} // namespace

void install_ui_reporter() {
    msgbase::reporter() =
        msgbase::Reporter{nullptr, report_error, report_note, report_close, report_wait};
}

} // namespace app
