// The hooks of a real run. Until the screen toolkit is built in they use the console.
#include "app/mail_pass.h"
#include "app/main_menu.h"
#include "app/startup.h"
#include "msgbase/reporter.h"
#include "platform/console_basics.h"
#include "ui/help.h"
#include "ui/help_file.h"

namespace app {
namespace {

bool not_monochrome() {
    return false;
}

void load_help_file() {
    ui::load_help(ui::find_help_file({BREVORA_DATA_DIR}));
}

// The mouse belongs to the terminal backend; a console has none.
bool no_mouse() {
    return false;
}

ScreenSize terminal_size() {
    auto size = platform::console_size();
    if (!size)
        return ScreenSize{};
    return ScreenSize{size->columns, size->rows};
}

void close_popup() {
    msgbase::reporter().close_popup();
}

} // namespace

StartupHooks default_startup_hooks() {
    StartupHooks h{};
    h.is_monochrome = not_monochrome;
    h.load_help = load_help_file;
    h.detect_mouse = no_mouse;
    h.screen_size = terminal_size;
    h.wait_key = platform::console_wait_key;
    h.close_pending_popup = close_popup;
    h.main_menu = main_menu;
    h.import_mail = run_mail_import;
    h.export_mail = run_mail_export;
    return h;
}

} // namespace app
