// Default services of the mail passes: standard output, no key wait, batch files run
// from the current directory or PATH with separate arguments.
#include "mail/mail_settings.h"

#include "platform/environment.h"
#include "platform/process.h"

#include <cstdio>

namespace mail {
namespace {

void write_stdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void no_wait() {}

int run_found_batch(const std::string &name, const std::vector<std::string> &args) {
    auto found = platform::find_on_path(name);
    if (!found)
        return -1;
    return platform::run_batch(*found, args);
}

} // namespace

MailIo console_mail_io() {
    return {write_stdout, no_wait, run_found_batch};
}

bool mail_pass_waits(std::uint8_t domail) {
    return domail != 2 && domail != 4 && domail != 6;
}

} // namespace mail
