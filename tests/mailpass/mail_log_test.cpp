// LOGFILE: the mail passes' lines with time stamps.
#include "mailpass/mail_log.h"
#include "platform/files.h"
#include "platform/output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::TempDir;

// Checks how a log line is laid out and which program output ends up in the log file. While a log
// object lives, what goes to the platform's output sink is turned into stamped lines, and the sink
// found at the start is put back at the end. That sink is shared by the whole process, so the test
// saves it first and restores it before reading the file.
std::string read(const std::string &path) {
    return platform::read_whole_file(path).value_or("");
}

TEST(MailLog, lines_carry_the_tosser_time_stamp) {
    EXPECT_EQ(app::mail_log_line('+', "Importing mail...", 4, 1, 9, 5, 7),
              "+ 04 Jan 09:05:07 BREV  Importing mail...\n");
    EXPECT_EQ(app::mail_log_line('!', "x", 31, 12, 23, 59, 59), "! 31 Dec 23:59:59 BREV  x\n");
}

// Only the lines that stay reach the log: a line rewritten in place leaves its last state,
// screen sequences none.
TEST(MailLog, keeps_the_lines_that_stay_and_restores_the_sink) {
    TempDir dir("mail-log");
    const platform::OutputSink before = platform::output_sink();
    platform::output_sink() = platform::silent_output_sink();
    const auto silent = platform::output_sink().write;
    {
        const app::MailLog log(dir.file("mail.log"), "import");
        // A log opened inside another leaves the output to the outer one, so its own file is not
        // even created.
        const app::MailLog nested(dir.file("other.log"), "export");
        platform::output_out("\x1b[2JImporting mail...\n");
        // Both area lines end in a carriage return and are overwritten by the next text, so
        // neither is logged.
        platform::output_out("\x1b[KPkt area A\r\x1b[KPkt area B\r");
        platform::output_out("Tossed 3\n");
        platform::output_err("Can't open packet");
    }
    EXPECT_EQ(platform::output_sink().write, silent);
    platform::output_sink() = before;
    const std::string log = read(dir.file("mail.log"));
    std::vector<std::string> texts;
    for (std::size_t at = 0; at < log.size();) {
        const auto nl = log.find('\n', at);
        // The mark with its space takes 2 characters, the stamp and BREV with their spaces 22, so
        // the text starts at 24. The stamp is left out because it differs from run to run.
        texts.push_back(log.substr(at, 2) + log.substr(at + 24, nl - at - 24));
        at = nl + 1;
    }
    const std::vector<std::string> want{"+ Begin, Brevora " BREVORA_VERSION " (import)",
                                        "+ Importing mail...", "+ Tossed 3", "! Can't open packet",
                                        "+ End"};
    EXPECT_EQ(texts, want) << log;
    EXPECT_FALSE(platform::file_exists(dir.file("other.log")));
}

} // namespace
