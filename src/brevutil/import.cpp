// brevutil import: tosses the inbound packets and bundles into the message base, for
// cron jobs: plain output, no waits, non-zero when something could not be handled.
#include "brevutil/command.h"
#include "mailpass/mail_glue.h"

namespace app::brevutil {
namespace {

int run_import(const Options &options, const std::vector<std::string> &) {
    return run_mail_command(options.config_file, options.application, MailPasses::import_only);
}

const Registration reg{{"import", "toss the inbound packets into the message base", run_import}};

} // namespace
} // namespace app::brevutil
