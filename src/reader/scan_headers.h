// Finding the next message of a kind by its header alone, or by the first bytes of its
// stored text: unread mail for the user, a subject, a thread's MSGID or REPLY value.
#pragma once

#include "reader/session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reader {

enum class ScanKind {
    to_me,   // addressed to the user, neither deleted nor read
    subject, // the subject begins with the pattern
    text,    // the first bytes of the stored text hold the pattern
};

// Up to five consecutive records are read at a time, so a key can end a long scan.
struct ScanBatch {
    std::uint16_t first = 0; // 0: no batch left
    std::uint16_t last = 0;
};
// The batch after `previous` (none yet: first == 0) for a scan from `start`; forward
// batches stop at `count`, which the caller measures again before each batch.
[[nodiscard]] ScanBatch next_scan_batch(const ScanBatch &previous, std::uint16_t start,
                                        std::uint16_t count, bool backward);

// The first bytes of a stored text as they lie in the file (control lines; the plain
// prefix of a Packed text); none when they cannot be read.
[[nodiscard]] std::optional<std::string> probe_text(msgbase::TextScan &texts,
                                                    const msgbase::MessageHeader &h,
                                                    const msgbase::AreaEntry &area);

// The comparison of the subject scan, both sides already without "RE: ".
[[nodiscard]] bool subject_begins_with(std::string_view subject, std::string_view pattern);

// The number of the first message after (or before) `start` that matches, or 0 when none
// does, a Space or Escape ended the scan, or the files could not be read.
[[nodiscard]] std::uint16_t scan_headers(Session &s, std::uint16_t start, ScanKind kind,
                                         bool backward, std::string_view pattern);

// Follows a thread from the current message: by `value` (a MSGID or REPLY value) in the
// texts, or by the current subject when it is empty. 'F' forward, 'B' backward; from the
// area's first or last message the only way open is taken. The found message becomes
// current; 0 after " No Thread ".
[[nodiscard]] std::uint16_t follow_thread(Session &s, char direction, std::string_view value);

} // namespace reader
