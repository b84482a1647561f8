// `brevutil demo DIR`: a complete demo setup for trying the program, with every kind of
// area and message the reader knows how to show.
#pragma once

#include <string>

namespace app {

struct DemoOptions {
    std::string help_file; // brevora.hlp to copy; empty: none
};

// Writes the configuration, area table, messages, origins, nodelist, user list, file area
// list, help file and last-read pointers into dir (created when missing). 0 or negative.
[[nodiscard]] int write_demo_base(const std::string &dir, const DemoOptions &options);

// The help file shipped with the program, looked for in the usual places; empty if none.
[[nodiscard]] std::string find_shipped_help_file();

} // namespace app
