// What the mail passes take from the program: the settings they use, the areas, and the
// few services of the program frame (console, key wait, batch files). app/ fills it.
#pragma once

#include "mail/outbound.h"
#include "msgbase/area_table.h"
#include "platform/files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

struct MailIo {
    // Handed to every hook as its first argument: what the one who set it runs them over.
    void *context = nullptr;
    void (*console)(void *context, std::string_view text) = nullptr; // the output road
    void (*wait_key)(void *context) = nullptr;                       // the pause after a summary
    // Runs UNARC.BAT or ROUTE.BAT with its arguments kept apart; the exit code.
    int (*run_batch)(void *context, const std::string &name,
                     const std::vector<std::string> &args) = nullptr;
};

// The hooks, each given its context.
inline void io_console(const MailIo &io, std::string_view text) {
    io.console(io.context, text);
}
inline void io_wait_key(const MailIo &io) {
    io.wait_key(io.context);
}
inline int io_run_batch(const MailIo &io, const std::string &name,
                        const std::vector<std::string> &args) {
    return io.run_batch(io.context, name, args);
}

[[nodiscard]] MailIo console_mail_io();

struct MailSettings {
    std::string inbound;      // INBOUND, a prefix ending in a separator
    std::string outbound;     // OUTBOUND, likewise
    std::string message_path; // current_path: prefix of the message base files
    std::vector<NetAddress> own_addresses;
    NetAddress current_address; // changed by the import
    std::uint16_t netboard = 0; // raised from 0 to 1 by the import
    std::uint16_t badarea = 0;  // BADAREA: echomail for unknown areas is kept there; 0 = none
    std::uint16_t compress = 2048;
    bool seen_by = true;     // exported echomail gets SEEN-BY and PATH lines (NOSEENBY turns off)
    std::uint32_t dupes = 0; // echo MSGIDs remembered against duplicates; 0 = no check
    std::uint8_t domail = 0;
    std::vector<std::pair<NetAddress, std::string>> packet_passwords; // PKTPASSWORD lines
    std::vector<msgbase::AreaEntry> areas;
    std::string areas_problem; // why the area table could not be loaded; the passes refuse
    MailIo io = console_mail_io();
    int pass_lock_wait_ms = 60000; // how long a pass waits for another on the same base
};

// The packet password configured for a link; none when it has none. A zone of 0 on
// either side matches any zone.
[[nodiscard]] const std::string *packet_password(const MailSettings &settings,
                                                 const NetAddress &link);

// Takes the message base's pass lock into `held`, waiting with a note while another pass
// holds it; false after saying why the pass cannot run.
[[nodiscard]] bool lock_mail_pass(const MailSettings &settings, platform::OwnedFile &held);

// DOMAIL 2, 4 and 6 run the passes without the pause after their totals.
[[nodiscard]] bool mail_pass_waits(std::uint8_t domail);

} // namespace mail
