// Where brevora.hlp is looked for besides the current directory and PATH: beside the
// program, its installed share folder, a source tree's data/ and the configured data folder.
#include "app/help_location.h"

#include "platform/environment.h"

namespace app {

std::vector<std::string> help_data_dirs() {
    std::vector<std::string> dirs;
    if (const auto bin = platform::program_directory()) {
        dirs.push_back(*bin);
        dirs.push_back(*bin + "../share/brevora/");
        dirs.push_back(*bin + "../../data/"); // BUILD/src/ of a source tree
    }
    dirs.emplace_back(BREVORA_DATA_DIR);
    return dirs;
}

} // namespace app
