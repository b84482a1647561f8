// brevutil export: writes new local mail into outbound packets and flow files and runs
// ROUTE.BAT, for cron jobs: plain output, no waits, non-zero when something failed.
#include "brevutil/command.h"
#include "mailpass/mail_glue.h"

namespace app::brevutil {
namespace {

int run_export(const Options &options, const std::vector<std::string> &) {
    return run_mail_command(options.config_file, options.application, MailPasses::export_only);
}

const Registration reg{{"export", "write new local mail into outbound packets", run_export}};

} // namespace
} // namespace app::brevutil
