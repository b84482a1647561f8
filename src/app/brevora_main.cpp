// brevora: the message reader.
#include "app/keys_screen.h"
#include "app/startup.h"
#include "state/program_state.h"

#include "platform/files.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// ProgramState lives for the whole run.
app::ProgramState state;

} // namespace

int main(int argc, char **argv) {
    // Comes before the options are looked at, so the keys screen and the reader both run with it
    // in effect.
    platform::ignore_file_size_signal();
    // The program name is dropped: "brevora my.cfg point" gives args[0] "my.cfg" and args[1]
    // "point".
    std::vector<std::string> args(argv + 1, argv + argc);
    // Options count only in first place, and the empty test must precede args[0], which does not
    // exist in a bare run.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("usage: brevora [configuration file [application name]]\n"
                    "  The configuration file defaults to Brevora.CFG, looked for in the\n"
                    "  current directory, along PATH and in ~/.config/brevora/.\n"
                    "       brevora --keys\n"
                    "  Shows what the terminal sends for each key (what brevutil keys runs).\n");
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("brevora %s\n", BREVORA_VERSION);
        return 0;
    }
    if (!args.empty() && args[0] == "--keys") // what brevutil keys runs
        return app::run_keys_screen();
    // Also reached with an unknown option, which is passed on as args[0].
    return app::run_brevora(args, state, app::default_startup_hooks());
}
