// The start-up mail passes on the mail exchange, with the screen toolkit's key wait.
#include "app/mail_pass.h"

#include "mail/export.h"
#include "mail/import.h"
#include "mailpass/mail_glue.h"
#include "mailpass/mail_log.h"
#include "ui/keys.h"

namespace app {
namespace {

void wait_key(void *) {
    ui::wait_key_and_dismiss();
}

// DOMAIL decides the pause after the totals, also for a run from the main menu; start-up's
// unattended modes ask for none.
mail::MailSettings pass_settings(const ProgramState &state, bool pause_after_totals) {
    mail::MailSettings s = mail_settings_from(state);
    if (!pause_after_totals)
        s.domail = 2;
    s.io.wait_key = wait_key;
    return s;
}

} // namespace

void run_mail_import(ProgramState &state, bool pause_after_totals) {
    mail::MailSettings s = pass_settings(state, pause_after_totals);
    const MailLog log(state.settings.log_file, "import");
    (void)mail::import_mail(s);
    mail_settings_back(state, s);
}

void run_mail_export(ProgramState &state, bool pause_after_totals) {
    mail::MailSettings s = pass_settings(state, pause_after_totals);
    const MailLog log(state.settings.log_file, "export");
    (void)mail::export_mail(s);
    mail_settings_back(state, s);
}

} // namespace app
