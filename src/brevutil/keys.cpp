// brevutil keys: the key screen needs the terminal library, which brevutil does not link,
// so it becomes the brevora installed beside it (same process, terminal and exit code).
#include "brevutil/command.h"

#include "platform/environment.h"
#include "platform/process.h"

#include <cstdio>

namespace {

int run_keys(const app::brevutil::Options &, const std::vector<std::string> &) {
    // Beside this program only: a brevora found along PATH could be anyone's.
    const auto dir = platform::program_directory();
    const std::string program = dir ? *dir + "brevora" : std::string();
    if (!program.empty())
        (void)platform::replace_process(program, {"--keys"});
    std::fprintf(stderr, "brevutil keys: cannot start %s\n",
                 program.empty() ? "brevora" : program.c_str());
    return 1;
}

const app::brevutil::Registration reg{
    {"keys", "show the code and name of each key and mouse press (Esc twice leaves)", run_keys}};

} // namespace
