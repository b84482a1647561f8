// brevutil subcommands register themselves here, one file each, so adding a command never
// touches another command's file.
#pragma once

#include <string>
#include <vector>

namespace app::brevutil {

struct Options {
    std::string config_file; // --config FILE; empty: found as brevora finds it
    std::string application; // --app NAME
};

using CommandFn = int (*)(const Options &options, const std::vector<std::string> &args);

struct Command {
    const char *name;
    const char *usage; // one line for --help
    CommandFn run;
};

struct Registration {
    explicit Registration(Command c);
};

[[nodiscard]] const std::vector<Command> &commands();

} // namespace app::brevutil
