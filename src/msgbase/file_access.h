// Opening message-base files the way every operation here needs: a sharing mode, the
// "access denied" retries with their note, and the messages for each use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "msgbase/header_change.h"
#include "platform/files.h"

#include <span>
#include <vector>

namespace msgbase {

// The texts one kind of open shows; an empty text shows nothing.
struct OpenTexts {
    std::string_view waiting_note; // shown before each retry
    std::string_view denied_error; // access still denied after the last attempt
    std::string_view failed_error; // any other failure
    bool wait_after_denied = false;
    bool wait_after_failed = false;
};

// Up to `attempts` opens one second apart while access is denied (0: until it succeeds).
// The note is removed once the file opens; failures report once and give none.
[[nodiscard]] std::optional<platform::OwnedFile> open_waiting(const std::string &name,
                                                              platform::Access access,
                                                              platform::Share share, unsigned flags,
                                                              int attempts, const OpenTexts &texts);

// Locks `length` bytes where the file ends, the end rounded down to whole units of `unit`
// bytes (a torn last header record is overwritten instead of shifting every later one).
// Another writer may append while we wait, so the end is checked again once the lock is
// ours. The start of the locked region, or none when the lock could not be had.
[[nodiscard]] std::optional<std::uint64_t> lock_file_end(platform::File &f, std::uint64_t length,
                                                         std::uint64_t unit, int wait_ms);

enum class RecordChange { ok, locked, short_read, write_failed };
// Applies one change to each of the consecutive records from index `first` (0-based)
// under one write lock on them, after reading them again under it. `last` (when given)
// gets the last record as written, `written` (when given) the bytes of all of them,
// `changed` (when given) how many records the changes altered.
[[nodiscard]] RecordChange change_records(platform::File &f, std::uint64_t first,
                                          std::span<const HeaderChange *const> changes,
                                          MessageHeader *last = nullptr,
                                          std::vector<unsigned char> *written = nullptr,
                                          std::size_t *changed = nullptr);

// Counts the headers this program has written, so read-ahead knows when it is stale.
[[nodiscard]] inline std::uint64_t &header_writes() {
    static std::uint64_t n = 0;
    return n;
}
// Counts header reads from the files: a text read ahead before a header was read may be
// older than that header (its text may have been packed in place before the header was
// written), so text read-ahead is only trusted while no header was read since.
[[nodiscard]] inline std::uint64_t &header_reads() {
    static std::uint64_t n = 0;
    return n;
}
// Counts text bytes this program has written in place or appended.
[[nodiscard]] inline std::uint64_t &text_writes() {
    static std::uint64_t n = 0;
    return n;
}

// How long a reader waits for a writer's lock on the bytes it reads, and a writer for
// another writer's lock on its record.
constexpr int reader_lock_wait_ms = 5000;
constexpr int writer_lock_wait_ms = 10000;

} // namespace msgbase
