// The Scroll Lock state of the Linux console's keyboard. Terminal emulators do not
// report it, so there is none to read there and the program keeps a state of its own.
#pragma once

#include <optional>

namespace platform {

// On, off, or none when standard input is not a Linux virtual console.
[[nodiscard]] std::optional<bool> console_scroll_lock();

} // namespace platform
