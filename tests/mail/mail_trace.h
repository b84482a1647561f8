// Running the real brevutil under strace, for the tests of what reaches the disk in which
// order: a mail system's configuration, whether strace can trace here, the traced lines.
#pragma once

#include "brevutil_run.h"
#include "mail_fixture.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace mailtest {

// The mail system's configuration with the duplicate record on, and NOSYNC when asked.
inline std::string write_trace_config(const MailSystem &sys, bool nosync = false) {
    return write_config(sys, std::string("DUPES 1000\n") + (nosync ? "NOSYNC\n" : ""));
}

inline bool strace_works(const std::string &dir) {
    return platform::run_command("strace -f -o " + platform::shell_quote(dir + "probe.log") +
                                 " true >/dev/null 2>&1") == 0;
}

// The traced calls of `brevutil COMMAND`, one line each.
// The calls that change files, syncs, deletes and renames; with_data adds the opens and
// every written byte (as \xHH), for replaying the writes.
inline std::vector<std::string> traced(const MailSystem &sys, const std::string &config,
                                       const char *command, bool with_data = false) {
    std::string log = sys.root + "trace.log";
    std::string calls = "write,pwrite64,ftruncate,fsync,fdatasync,unlink,unlinkat,rename,"
                        "renameat,renameat2";
    std::string cmd =
        "strace -f -y " +
        std::string(with_data ? "-xx -s 1000000 -e trace=openat," : "-s 0 -e trace=") + calls +
        " -o " + platform::shell_quote(log) + " " +
        platform::shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") + " --config " +
        platform::shell_quote(config) + " " + command + " >/dev/null 2>&1";
    (void)platform::run_command(cmd);
    std::vector<std::string> lines;
    std::istringstream in(platform::read_whole_file(log).value_or(""));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace mailtest
