// Start-up's console streams on the output road.
#include "config/console.h"

#include "platform/output.h"

namespace app {

void console_out(std::string_view text) {
    platform::output_out(text);
}

void console_err(std::string_view text) {
    platform::output_err(text);
}

} // namespace app
