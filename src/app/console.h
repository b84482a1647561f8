// The console streams of start-up and the batch passes. Plain standard output and error
// until the screen toolkit points them at its console interpreter; tests capture them.
#pragma once

#include <string_view>

namespace app {

struct Console {
    void (*out)(std::string_view text); // standard output
    void (*err)(std::string_view text); // standard error
};

Console &console();
[[nodiscard]] Console standard_console();
void console_out(std::string_view text);
void console_err(std::string_view text);

} // namespace app
