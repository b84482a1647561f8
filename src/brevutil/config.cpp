// brevutil config: reads the configuration as brevora does and prints every value.
#include "config/config.h"
#include "brevutil/command.h"
#include "config/config_check.h"
#include "config/config_dump.h"
#include "config/console.h"
#include "platform/files.h"
#include "platform/output.h"

#include <cstdio>

namespace app::brevutil {
namespace {

// Works on the text of the file alone and fills no Configuration. A name that find_config_file
// can't place comes back empty and takes the same way out as a file that can't be read: exit 3.
// Otherwise the exit code is 1 with problems and 0 without.
int check_config(const Options &options) {
    const std::string name =
        options.config_file.empty() ? default_config_name : options.config_file;
    const std::string file = find_config_file(name);
    const auto text = file.empty() ? std::nullopt : platform::read_whole_file(file);
    if (!text) {
        // Shows the name that was asked for, since the found path is empty when the search failed.
        std::fprintf(stderr, "brevutil config: cannot open %s\n", name.c_str());
        return 3;
    }
    const auto problems = check_configuration_text(*text);
    for (const ConfigProblem &p : problems) {
        if (p.line == 0)
            std::printf("%s: %s\n", file.c_str(), p.text.c_str());
        else
            std::printf("%s:%u: %s\n", file.c_str(), p.line, p.text.c_str());
    }
    if (problems.empty())
        std::printf("%s: no problems found\n", file.c_str());
    return problems.empty() ? 0 : 1;
}

int run_config(const Options &options, const std::vector<std::string> &args) {
    // The option counts only as the sole argument; "--check" with a second word falls through to
    // the usage line.
    if (args.size() == 1 && args[0] == "--check")
        return check_config(options);
    if (!args.empty()) {
        std::fprintf(stderr, "usage: brevutil config [--check]\n");
        return 2;
    }
    // Progress lines go to the error output so that standard output holds only values.
    platform::output_sink() = platform::error_output_sink();
    Configuration c;
    // The loader has already reported its failure, so only the exit code is left to give.
    if (load_configuration(options.config_file, options.application, c) != config_ok)
        return 3;
    app::console_err("\n");
    std::string text = describe_configuration(c);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const Registration reg{
    {"config",
     "[--check]: print the settings as read from the configuration file, or check it: unknown "
     "keywords, values out of range, missing folders (exit 1 when any)",
     run_config}};

} // namespace
} // namespace app::brevutil
