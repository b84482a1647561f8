// Default services of the mail passes: the output road, no key wait, batch files run
// from the current directory or PATH with separate arguments.
#include "mail/mail_settings.h"

#include "platform/environment.h"
#include "platform/output.h"
#include "platform/process.h"

namespace mail {
namespace {

void no_wait() {}

int run_found_batch(const std::string &name, const std::vector<std::string> &args) {
    auto found = platform::find_on_path(name);
    if (!found)
        return -1;
    return platform::run_batch(*found, args);
}

} // namespace

MailIo console_mail_io() {
    return {platform::output_out, no_wait, run_found_batch};
}

bool mail_pass_waits(std::uint8_t domail) {
    return domail != 2 && domail != 4 && domail != 6;
}

} // namespace mail
