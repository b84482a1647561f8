// The utilities run over the program state: the information pages, kill junk and the
// echo breakdown, each given the parts it uses.
#pragma once

#include "msgbase/message_base.h"
#include "tools/echo_breakdown.h"
#include "tools/message_out.h"

namespace app {

struct ProgramState;
struct Environment;

struct Settings;

// The print settings of the run start from the configuration.
void configure_printing(tools::PrintSettings &p, const Settings &settings);
void run_information(const ProgramState &state);
void run_kill_junk(Environment &env);
void run_print_messages(Environment &env);
// The writer's prompts and the print spooler.
[[nodiscard]] tools::BreakdownServices breakdown_services(Environment &env);
// The reader's breakdown hook, over the base of the environment its context points at.
void echo_breakdown_hook(void *context);

} // namespace app
