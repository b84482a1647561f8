// brevutil demo DIR: writes the demo setup that `scripts/demo.sh` starts the reader on.
#include "brevutil/command.h"
#include "demo/demo_base.h"

#include <cstdio>

namespace {

int run_demo(const app::brevutil::Options &, const std::vector<std::string> &args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: brevutil demo DIR\n");
        return 2;
    }
    app::DemoOptions options;
    // A missing help file is only a warning: the demo is still written, with help_file left empty.
    options.help_file = app::find_shipped_help_file();
    if (options.help_file.empty())
        std::fprintf(stderr, "brevutil demo: brevora.hlp not found; F1 will show no help\n");
    const int rc = app::write_demo_base(args[0], options);
    // This test has to come before the one for rc < 0. -2 is negative too, and would otherwise be
    // reported as a failed write instead of a folder that already holds a base. Both cases exit
    // with 1.
    if (rc == -2) {
        std::fprintf(stderr, "brevutil demo: %s already holds a message base\n", args[0].c_str());
        return 1;
    }
    if (rc < 0) {
        std::fprintf(stderr, "brevutil demo: could not write the demo into %s\n", args[0].c_str());
        return 1;
    }
    std::printf("Demo message base written to %s; start brevora there.\n", args[0].c_str());
    return 0;
}

const app::brevutil::Registration reg{
    {"demo", "DIR: write a demo configuration and message base into DIR", run_demo}};

} // namespace
