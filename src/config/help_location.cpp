// Where brevora.hlp is looked for besides the current directory and PATH: beside the
// program, its share folder and the configured data folder. The build copies the file into
// BUILD/share/brevora/, so a program run from any build tree finds it as an installed one does.
#include "config/help_location.h"

#include "platform/environment.h"

namespace app {

std::vector<std::string> help_data_dirs() {
    std::vector<std::string> dirs;
    if (const auto bin = platform::program_directory()) {
        dirs.push_back(*bin);
        dirs.push_back(*bin + "../share/brevora/");
    }
    dirs.emplace_back(BREVORA_DATA_DIR);
    return dirs;
}

} // namespace app
