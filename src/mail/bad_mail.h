// Echomail kept in the BADAREA area (its AREA line in front) goes back through the
// import once an echo area takes its tag.
#pragma once

#include "mail/mail_settings.h"

#include <string>

namespace mail {

// Writes the bad-mail messages whose tag an echo area now has into an inbound packet,
// which the same import then tosses, and marks them Deleted in BADAREA. The packet is on
// disk before any mark and is put among the packets only after the last one, so a pass
// stopped at any point neither loses nor repeats a message. The number of problems.
[[nodiscard]] int retoss_bad_mail(const MailSettings &settings);

// Called after each step that changes a file; tests stop the process there.
inline void (*bad_mail_after_step)() = nullptr;

} // namespace mail
