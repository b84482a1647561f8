// Placeholder passes until packet import and export exist.
#include "app/mail_pass.h"

#include "app/console.h"

namespace app {

void run_mail_import(ProgramState &, bool) {
    console_out("\nPacket import is not built in yet.\n");
}

void run_mail_export(ProgramState &, bool) {
    console_out("\nPacket export is not built in yet.\n");
}

} // namespace app
