// The start-up mail passes on the mail exchange, with the screen toolkit's key wait.
#include "app/mail_pass.h"

#include "app/mail_glue.h"
#include "mail/export.h"
#include "mail/import.h"
#include "ui/keys.h"

namespace app {
namespace {

// The passes learn from DOMAIL whether to pause after their totals.
mail::MailSettings pass_settings(const ProgramState &state, bool pause_after_totals) {
    mail::MailSettings s = mail_settings_from(state);
    s.domail = pause_after_totals ? 1 : 2;
    s.io.wait_key = ui::wait_key_and_dismiss;
    return s;
}

} // namespace

void run_mail_import(ProgramState &state, bool pause_after_totals) {
    mail::MailSettings s = pass_settings(state, pause_after_totals);
    (void)mail::import_mail(s);
    mail_settings_back(state, s);
}

void run_mail_export(ProgramState &state, bool pause_after_totals) {
    mail::MailSettings s = pass_settings(state, pause_after_totals);
    (void)mail::export_mail(s);
    mail_settings_back(state, s);
}

} // namespace app
