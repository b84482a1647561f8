// One batch pass (import, export) at a time per message base: two tossers storing the
// same packet, or two exporters marking the same messages, would duplicate or lose mail.
// The pass holds an exclusive lock on a file in the base's directory; the kernel drops
// the lock when the process ends, however it ends.
#pragma once

#include "platform/files.h"

#include <optional>
#include <string>

namespace msgbase {

// "%sMAILPASS.BSY" beside the message files.
[[nodiscard]] std::string pass_lock_file_name(const std::string &path);

enum class PassLock { taken, busy, failed };
// Takes the lock into `held`, waiting up to wait_ms (0: not at all) while another pass
// holds it. `busy` when it stayed held, `failed` when the file could not be opened.
[[nodiscard]] PassLock take_pass_lock(const std::string &path, int wait_ms,
                                      platform::OwnedFile &held);

} // namespace msgbase
