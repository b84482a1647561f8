// Default services of the mail passes: the output road, no key wait, batch files run
// from the current directory or PATH with separate arguments.
#include "mail/mail_settings.h"

#include "msgbase/pass_lock.h"
#include "platform/environment.h"
#include "platform/output.h"
#include "platform/process.h"

namespace mail {
namespace {

void print(void *, std::string_view text) {
    platform::output_out(text);
}

void no_wait(void *) {}

// Returns -1 in place of an exit code when the name is found nowhere, and then nothing is run.
int run_found_batch(void *, const std::string &name, const std::vector<std::string> &args) {
    auto found = platform::find_on_path(name);
    if (!found)
        return -1;
    return platform::run_batch(*found, args);
}

} // namespace

// The context stays null because all three hooks ignore it; the initializers follow the field
// order of MailIo.
MailIo console_mail_io() {
    return {nullptr, print, no_wait, run_found_batch};
}

bool lock_mail_pass(const MailSettings &settings, platform::OwnedFile &held) {
    using msgbase::PassLock;
    // The first try waits 0 ms, so the waiting note appears only when the lock is really held; the
    // second may wait pass_lock_wait_ms.
    PassLock got = msgbase::take_pass_lock(settings.message_path, 0, held);
    if (got == PassLock::busy) {
        io_console(settings.io, "\nAnother mail pass is using this message base; waiting...\n");
        got = msgbase::take_pass_lock(settings.message_path, settings.pass_lock_wait_ms, held);
    }
    if (got == PassLock::taken)
        return true;
    io_console(settings.io,
               got == PassLock::busy
                   ? "\nAnother mail pass is still using this message base; nothing done.\n"
                   : "\nCan't open " + msgbase::pass_lock_file_name(settings.message_path) +
                         "; nothing done.\n");
    return false;
}

// The first matching entry wins and domains are not compared: an entry for 0:20/5 matches link
// 2:20/5, one for 1:20/5 does not. The pointer leads into settings.packet_passwords, so it lasts
// only until that list changes.
const std::string *packet_password(const MailSettings &settings, const NetAddress &link) {
    for (const auto &[a, password] : settings.packet_passwords)
        if ((a.zone == link.zone || a.zone == 0 || link.zone == 0) && a.net == link.net &&
            a.node == link.node && a.point == link.point)
            return &password;
    return nullptr;
}

bool mail_pass_waits(std::uint8_t domail) {
    return domail != 2 && domail != 4 && domail != 6;
}

} // namespace mail
