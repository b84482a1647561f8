// The mail passes that start-up runs by DOMAIL and the main menu runs on request.
#pragma once

namespace app {

struct ProgramState;

// Packet import from the inbound directory. With pause_after_totals a key is waited for
// after the totals unless DOMAIL is 2, 4 or 6; without it never.
void run_mail_import(ProgramState &state, bool pause_after_totals);
// Packet export into the outbound directory; the pause as for the import.
void run_mail_export(ProgramState &state, bool pause_after_totals);

} // namespace app
