// The mail passes seen from the program frame: their settings filled from the program
// state (the DOMAIL passes of mail_pass.h use them) and the passes brevutil runs for cron.
#pragma once

#include "mail/mail_settings.h"
#include "state/program_state.h"

#include <string>

namespace app {

// The settings of the mail passes from the program state (with its area table loaded).
[[nodiscard]] mail::MailSettings mail_settings_from(const ProgramState &state);
// What a pass changes that outlives it: the current address and a NETBOARD raised to 1.
void mail_settings_back(ProgramState &state, const mail::MailSettings &settings);

enum class MailPasses { import_only, export_only };
// brevutil: reads the configuration and the area table as brevora does, runs the pass with
// plain output and no waits. 0 success, 1 when something could not be handled, 3 when the
// configuration could not be read.
[[nodiscard]] int run_mail_command(const std::string &config_file, const std::string &application,
                                   MailPasses passes);

} // namespace app
