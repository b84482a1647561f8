// LOGFILE: the lines of a mail pass appended with time stamps, in the form tossers log in
// ("+ 04 Jan 21:17:00 BREV  text"), so a run from cron leaves a record.
#pragma once

#include <string>

namespace app {

// While it lives, every line the pass writes on the output road is also appended to the
// file; empty `path` logs nothing. A file that cannot be written is said once and the pass
// goes on.
class MailLog {
  public:
    MailLog(const std::string &path, const char *pass);
    ~MailLog();
    MailLog(const MailLog &) = delete;
    MailLog &operator=(const MailLog &) = delete;

  private:
    bool owns_ = false; // the first of nested logs does the work
};

// One log line for `text` at the given local time.
[[nodiscard]] std::string mail_log_line(char mark, const std::string &text, int day, int month,
                                        int hour, int minute, int second);

} // namespace app
