// The demo base that brevutil demo makes in a test's folder, and brevutil run inside it.
#pragma once

#include "platform/process.h"

#include <string>

namespace test_support {

// The brevutil of the build, quoted for a shell command.
inline std::string brevutil_tool() {
    return platform::shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil");
}

// brevutil demo base in `folder`, quietly, with its exit code; the base is `folder`/base.
inline int make_demo_base(const std::string &folder) {
    return platform::run_command("cd " + platform::shell_quote(folder) + " && " + brevutil_tool() +
                                 " demo base >/dev/null 2>&1");
}

// The start of a shell command running brevutil in the demo base `base` with its
// configuration: the subcommand and its arguments follow.
inline std::string in_demo_base(const std::string &base) {
    return "cd " + platform::shell_quote(base) + " && " + brevutil_tool() +
           " --config Brevora.CFG ";
}

} // namespace test_support
