// brevutil init DIR [--address ADDR] [--name NAME]: a new, empty message base.
#include "brevutil/command.h"
#include "demo/new_base.h"

#include <cstdio>

namespace app::brevutil {
namespace {

constexpr const char *init_usage =
    "usage: brevutil init DIR [--address ZONE:NET/NODE[.POINT][@DOMAIN]] [--name NAME]\n";

// The folder and the options, or false after the usage line.
bool parse_init_arguments(const std::vector<std::string> &args, std::string &dir,
                          NewBaseOptions &options) {
    // Options and folder may come in either order, and a repeated option keeps its last value. The
    // word after an option is taken as its value whatever it looks like. An option that stands
    // last has no value, fails the first test, and is refused by the second because it starts with
    // "--".
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if ((a == "--address" || a == "--name") && i + 1 < args.size()) {
            (a == "--address" ? options.address : options.name) = args[++i];
        } else if (!a.starts_with("--") && dir.empty()) {
            // Reached only while no folder is set, so a second folder ends in the refusal below.
            dir = a;
        } else {
            return false;
        }
    }
    return !dir.empty();
}

int run_init(const Options &, const std::vector<std::string> &args) {
    std::string dir;
    NewBaseOptions options;
    if (!parse_init_arguments(args, dir, options)) {
        std::fputs(init_usage, stderr);
        return 2;
    }
    // The address may be left out; the closing lines then ask the user to fill it in. The parsed
    // result serves only as a test here, and write_new_base gets the text as typed.
    if (!options.address.empty() && !parse_strict_address(options.address)) {
        std::fprintf(stderr,
                     "brevutil init: \"%s\" is not an address such as 2:250/1 or "
                     "2:250/1.3@fidonet\n",
                     options.address.c_str());
        return 2;
    }
    // Not tied to --name: without that option, the name NewBaseOptions starts with goes through
    // the same test.
    if (!is_usable_name(options.name)) {
        std::fprintf(stderr, "brevutil init: a name is 1 to 35 printable characters\n");
        return 2;
    }
    // A folder name that can't be used exits with 2, like the other command line errors. An
    // existing base and a failed write exit with 1.
    switch (write_new_base(dir, options)) {
    case new_base_ok:
        break;
    case new_base_exists:
        std::fprintf(stderr,
                     "brevutil init: %s already holds a configuration or a message "
                     "base; nothing was changed\n",
                     dir.c_str());
        return 1;
    case new_base_bad_folder:
        std::fprintf(stderr,
                     "brevutil init: the full name of %s is too long (at most 69 "
                     "characters) or holds control characters\n",
                     dir.c_str());
        return 2;
    // Takes every result not named above, so a further failure code from write_new_base would not
    // pass as success.
    default:
        std::fprintf(stderr, "brevutil init: could not write the message base into %s\n",
                     dir.c_str());
        return 1;
    }
    std::printf("New message base in %s.\nNext: cd there, add echo areas with "
                "\"brevutil areas add TAG\", check with \"brevutil config --check\", "
                "then run brevora.\n",
                dir.c_str());
    if (options.address.empty())
        std::printf("Fill in your ADDRESS line in Brevora.CFG first.\n");
    return 0;
}

const Registration reg{{"init",
                        "DIR [--address ADDR] [--name NAME]: make a new, empty message base "
                        "with a commented Brevora.CFG",
                        run_init}};

} // namespace
} // namespace app::brevutil
