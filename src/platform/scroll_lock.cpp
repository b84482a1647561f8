// The keyboard flags of a virtual console (not its lights, which a program may set
// apart from the flags).
#include "platform/scroll_lock.h"

#if defined(__linux__)
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace platform {

std::optional<bool> console_scroll_lock() {
#if defined(__linux__)
    char flags = 0;
    if (ioctl(STDIN_FILENO, KDGKBLED, &flags) == 0)
        return (flags & LED_SCR) != 0;
#endif
    return std::nullopt;
}

} // namespace platform
