// The shared open-and-wait step of the message-base operations.
#include "msgbase/file_access.h"

#include "msgbase/reporter.h"
#include "platform/clock.h"

namespace msgbase {
namespace {

// Opens message-base files with a retry loop and locks the end of an open file for a writer.
// Messages pass through show, where an empty text skips the wait as well as the popup. On success
// open_waiting hands over the owned file, and lock_file_end returns with its lock still held.
void show(void (*popup)(std::string_view), std::string_view text, bool wait) {
    if (text.empty())
        return;
    popup(text);
    if (wait)
        report_wait();
}

} // namespace

std::optional<platform::OwnedFile> open_waiting(const std::string &name, platform::Access access,
                                                platform::Share share, unsigned flags, int attempts,
                                                const OpenTexts &texts) {
    bool noted = false;
    for (int attempt = 1;; ++attempt) {
        auto r = platform::file_open(name, access, share, flags);
        if (r.ok()) {
            if (noted)
                report_close_popup();
            return platform::OwnedFile(r.file);
        }
        if (r.error != platform::OpenError::access_denied) {
            show(report_error, texts.failed_error, texts.wait_after_failed);
            return std::nullopt;
        }
        // With attempts at 3, the third denial ends here before another sleep, so there are two
        // sleeps in all.
        if (attempts > 0 && attempt >= attempts) {
            show(report_error, texts.denied_error, texts.wait_after_denied);
            return std::nullopt;
        }
        if (!texts.waiting_note.empty()) {
            report_note(texts.waiting_note);
            noted = true;
        }
        platform::clock().sleep_one_second();
    }
}

std::optional<std::uint64_t> lock_file_end(platform::File &f, std::uint64_t length,
                                           std::uint64_t unit, int wait_ms) {
    for (int tries = 0; tries < 100; ++tries) {
        auto size = platform::file_handle_size(f);
        if (!size)
            return std::nullopt;
        // unit must not be zero. With unit 100 and size 250 the start is 200, so the 50 torn bytes
        // lie inside the lock.
        std::uint64_t start = *size / unit * unit;
        if (!platform::file_lock_wait(f, start, length, wait_ms))
            return std::nullopt;
        auto again = platform::file_handle_size(f);
        if (again && *again / unit * unit == start)
            return start;
        // The end moved or could not be read, so this lock is given back before the next try.
        platform::file_unlock(f, start, length);
    }
    return std::nullopt;
}

} // namespace msgbase
