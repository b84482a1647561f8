// brevutil: the sysop's command-line companion. Global options, then a subcommand.
#include "brevutil/command.h"

#include "platform/files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace app::brevutil {

namespace {
// Created at the first call, so it exists whenever a Registration in another source file runs its
// constructor, whatever order those files are initialised in.
std::vector<Command> &table() {
    static std::vector<Command> t;
    return t;
}
} // namespace

Registration::Registration(Command c) {
    // Commands are listed and searched in the order they arrive here, so nothing may depend on
    // that order.
    table().push_back(c);
}

const std::vector<Command> &commands() {
    return table();
}

} // namespace app::brevutil

namespace {

void print_usage(std::FILE *out) {
    std::fprintf(out, "usage: brevutil [--config FILE] [--app NAME] COMMAND [ARGS...]\n"
                      "       brevutil --version\n\n"
                      "commands:\n");
    for (const auto &c : app::brevutil::commands())
        std::fprintf(out, "  %-10s %s\n", c.name, c.usage);
}

bool asks_for_help(const std::vector<std::string> &args) {
    for (const std::string &a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

// One command's usage. It reads no configuration, so it works where none is found.
void print_command_usage(const app::brevutil::Command &c) {
    // Splits the usage string at its first ": ". For "[list]: print the table" the arguments are
    // "[list]" and the description is "print the table"; without a colon the whole string is the
    // description.
    const std::string usage = c.usage;
    const auto colon = usage.find(": ");
    const std::string args = colon == std::string::npos ? "" : " " + usage.substr(0, colon);
    const std::string what = colon == std::string::npos ? usage : usage.substr(colon + 2);
    std::printf("usage: brevutil [--config FILE] [--app NAME] %s%s\n%s\n", c.name, args.c_str(),
                what.c_str());
}

} // namespace

int main(int argc, char **argv) {
    platform::ignore_file_size_signal();
    app::brevutil::Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t i = 0;
    // Global options count only before the command; the first word not handled here ends the loop.
    for (; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            print_usage(stdout);
            return 0;
        }
        if (args[i] == "--version") {
            std::printf("brevutil %s\n", BREVORA_VERSION);
            return 0;
        }
        // A --config or --app with nothing after it fails this test and is then looked up as a
        // command, ending in "unknown command" and status 2.
        if ((args[i] == "--config" || args[i] == "--app") && i + 1 < args.size()) {
            (args[i] == "--config" ? options.config_file : options.application) = args[i + 1];
            ++i;
            continue;
        }
        break;
    }
    // Usage goes to the error output with status 2 here, but to standard output with 0 when it was
    // asked for.
    if (i >= args.size()) {
        print_usage(stderr);
        return 2;
    }
    for (const auto &c : app::brevutil::commands()) {
        if (args[i] == c.name) {
            // The command's own name is left out, so args[0] in a command is its first argument.
            std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
            // Matches anywhere after the command, even where an option expects its value, and the
            // command is then not run.
            if (asks_for_help(rest)) {
                print_command_usage(c);
                return 0;
            }
            return c.run(options, rest);
        }
    }
    std::fprintf(stderr, "brevutil: unknown command '%s'\n", args[i].c_str());
    print_usage(stderr);
    return 2;
}
