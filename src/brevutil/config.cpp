// brevutil config: reads the configuration as brevora does and prints every value.
#include "config/config.h"
#include "brevutil/command.h"
#include "config/config_dump.h"
#include "config/console.h"
#include "platform/output.h"

#include <cstdio>

namespace app::brevutil {
namespace {

int run_config(const Options &options, const std::vector<std::string> &) {
    // Progress lines go to the error output so that standard output holds only values.
    platform::output_sink() = platform::error_output_sink();
    Configuration c;
    if (load_configuration(options.config_file, options.application, c) != config_ok)
        return 3;
    app::console_err("\n");
    std::string text = describe_configuration(c);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const Registration reg{
    {"config", "print the settings as read from the configuration file", run_config}};

} // namespace
} // namespace app::brevutil
