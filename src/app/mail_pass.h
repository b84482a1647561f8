// The mail passes that start-up runs by DOMAIL and the main menu runs on request.
#pragma once

namespace app {

struct ProgramState;

// Packet import from the inbound directory; pause_after_totals waits for a key after the
// totals (DOMAIL 1, 5 and the menu), not in the unattended modes (2, 6).
void run_mail_import(ProgramState &state, bool pause_after_totals);
// Packet export into the outbound directory (DOMAIL 3, 5; 4, 6 without the pause).
void run_mail_export(ProgramState &state, bool pause_after_totals);

} // namespace app
