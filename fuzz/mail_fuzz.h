// What the mail fuzz targets share: a quiet mail system in a scratch folder of its own.
#pragma once

#include "mail/mail_settings.h"
#include "support/temp_dir.h"

#include <string>
#include <string_view>
#include <vector>

namespace mailfuzz {

inline void quiet(void *, std::string_view) {}
inline void no_wait(void *) {}
inline void quiet_report(void *, std::string_view) {}
inline void no_report_wait(void *) {}
inline int no_batch(void *, const std::string &, const std::vector<std::string> &) {
    return 0;
}

// The program's one scratch folder, named by the tag of the first call.
inline const std::string &scratch_dir(const char *tag) {
    static test_support::TempDir dir(tag);
    static const std::string path = dir.path().empty() ? std::string("./") : dir.path();
    return path;
}

// Node 1:100/2 with inbound, outbound and base all in dir, netmail to area 1, longer texts
// packed, and nothing said or run; the caller adds its areas.
inline mail::MailSettings quiet_settings(const std::string &dir) {
    mail::MailSettings m;
    m.inbound = dir;
    m.outbound = dir;
    m.message_path = dir;
    m.own_addresses = {{1, 100, 2, 0, ""}};
    m.current_address = m.own_addresses[0];
    m.netboard = 1;
    m.compress = 1024;
    m.io = {nullptr, quiet, no_wait, no_batch};
    return m;
}

} // namespace mailfuzz
