// The log copy of the output road. One log at a time: a log opened while another runs
// leaves the lines to the first.
#include "mailpass/mail_log.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/output.h"

#include <cstdio>

namespace app {
namespace {

// The one state all MailLog objects share. Index 0 of filters and pending belongs to ordinary
// output and 1 to the error stream, so half a line of one never mixes with the other.
struct LogState {
    bool active = false;
    bool failed = false;
    std::string path;
    platform::OutputSink inner{};
    platform::PlainFilter filters[2];
    std::string pending[2];
};

LogState &log_state() {
    static LogState s;
    return s;
}

// Opens, appends and closes for each line, so the file is not held between lines and an error on
// close counts as a failed write too.
void append_to_log(LogState &s, char mark, const std::string &text) {
    const platform::LocalTime t = platform::clock().local_time();
    const std::string line = mail_log_line(mark, text, t.day, t.month, t.hour, t.minute, t.second);
    auto r = platform::file_open_owned(s.path, platform::Access::write, platform::Share::deny_none,
                                       platform::open_create | platform::open_append);
    const bool ok = r.ok() &&
                    platform::file_write(r.file.get(), line.data(), line.size()) ==
                        static_cast<long>(line.size()) &&
                    r.file.close();
    // Later lines are still tried after a failure; only the message is held back. It goes straight
    // to stderr, since the sink would lead back into log_write.
    if (!ok && !s.failed) {
        s.failed = true;
        std::fprintf(stderr, "cannot write the log file %s\n", s.path.c_str());
    }
}

// Complete lines go to the log; of a line rewritten in place only what stayed.
void log_write(void *context, platform::OutputStream stream, std::string_view bytes) {
    LogState &s = *static_cast<LogState *>(context);
    s.inner.write(s.inner.context, stream, bytes);
    const int i = stream == platform::OutputStream::err ? 1 : 0;
    platform::plain_filter(s.filters[i], bytes, s.pending[i]);
    for (auto nl = s.pending[i].find('\n'); nl != std::string::npos; nl = s.pending[i].find('\n')) {
        std::string line = s.pending[i].substr(0, nl);
        s.pending[i].erase(0, nl + 1);
        // The ending '\r' must go before the search for the last one, else a CR LF line would be
        // wiped whole: "10%\r20%\r\n" is cut to "10%\r20%" and then logs "20%".
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (const auto cr = line.rfind('\r'); cr != std::string::npos)
            line.erase(0, cr + 1);
        if (!line.empty())
            append_to_log(s, i == 1 ? '!' : '+', line);
    }
}

platform::ProgressLines log_progress(void *context, platform::OutputStream stream) {
    const LogState &s = *static_cast<const LogState *>(context);
    return s.inner.progress(s.inner.context, stream);
}

// The last text of a stream may lack its line end; the destructor calls this so that it still
// reaches the log, ahead of the End line.
void log_pending(LogState &s, int i) {
    std::string line = s.pending[i];
    s.pending[i].clear();
    if (const auto cr = line.rfind('\r'); cr != std::string::npos)
        line.erase(0, cr + 1);
    if (!line.empty())
        append_to_log(s, i == 1 ? '!' : '+', line);
}

} // namespace

std::string mail_log_line(char mark, const std::string &text, int day, int month, int hour,
                          int minute, int second) {
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char stamp[40];
    // A month outside 1 to 12 takes the first name rather than reading past the table.
    std::snprintf(stamp, sizeof stamp, "%c %02d %s %02d:%02d:%02d BREV  ", mark, day,
                  months[(month >= 1 && month <= 12) ? month - 1 : 0], hour, minute, second);
    return stamp + text + "\n";
}

MailLog::MailLog(const std::string &path, const char *pass) {
    LogState &s = log_state();
    if (path.empty() || s.active)
        return;
    owns_ = true;
    // Starts from nothing, so a failure flag or half a line of an earlier log is not carried over.
    s = LogState{};
    s.active = true;
    s.path = path;
    // Saved before the swap: read afterwards it would be log_write itself, which would then call
    // itself without end.
    s.inner = platform::output_sink();
    platform::output_sink() = platform::OutputSink{&s, log_write, log_progress};
    append_to_log(s, '+', std::string("Begin, Brevora " BREVORA_VERSION " (") + pass + ")");
}

MailLog::~MailLog() {
    if (!owns_)
        return;
    LogState &s = log_state();
    log_pending(s, 0);
    log_pending(s, 1);
    append_to_log(s, '+', "End");
    platform::output_sink() = s.inner;
    s.active = false;
}

} // namespace app
