// brevutil import and export on a mail system of files: a configuration, an area table and
// the batch files in the system's root folder, which is the current directory of the run.
#pragma once

#include "mail_fixture.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>

namespace mailtest {

struct Printed {
    int status = -1;
    std::string out;
};

inline std::string folder_of(const std::string &file) {
    return file.substr(0, file.find_last_of('/') + 1);
}

// brevutil COMMAND through bash in the configuration's folder, after `setup` (for example
// a ulimit), with what it printed.
inline Printed brevutil_printed(const std::string &config, const std::string &command,
                                const std::string &setup = "") {
    std::string out = folder_of(config) + "printed.txt";
    std::string cmd = "cd " + platform::shell_quote(folder_of(config)) + "; " + setup +
                      (setup.empty() ? "" : "; ") + "exec " +
                      platform::shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") +
                      " --config " + platform::shell_quote(config) + " " + command + " > " +
                      platform::shell_quote(out) + " 2>&1";
    Printed r;
    r.status = platform::run_program("bash", {"-c", cmd});
    r.out = platform::read_whole_file(out).value_or("");
    return r;
}

inline int brevutil(const std::string &config, const std::string &command) {
    return brevutil_printed(config, command).status;
}

// The configuration and area table of the mail system, with more lines of each when
// given, and a ROUTE.BAT that succeeds.
inline std::string write_config(const MailSystem &sys, const std::string &more_config = "",
                                const std::string &more_areas = "") {
    std::string c = "ALIAS Sysop\nUSERNUMBER 1\nADDRESS 1:100/2@fidonet\n";
    c += "PATH " + sys.settings.message_path + "\nINBOUND " + sys.settings.inbound + "\n";
    c += "OUTBOUND " + sys.settings.outbound + "\nMSGAREAS " + sys.root + "areas.mrb\n";
    c += "NETBOARD 1\n" + more_config;
    std::string name = sys.root + "brevora.cfg";
    EXPECT_TRUE(platform::write_whole_file(name, c));
    EXPECT_TRUE(platform::write_whole_file(
        sys.root + "areas.mrb", "Net mail,32 0 1 0 0\nFIDO.CHAT,16 0 2 0 0\n" + more_areas));
    EXPECT_TRUE(platform::write_whole_file(sys.root + "ROUTE.BAT", "exit 0\n"));
    return name;
}

} // namespace mailtest
