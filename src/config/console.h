// The console lines of start-up and the batch passes. They take platform's output road,
// which the screen toolkit points at its console interpreter; tests capture them there.
#pragma once

#include <string_view>

namespace app {

void console_out(std::string_view text); // standard output
void console_err(std::string_view text); // standard error

} // namespace app
