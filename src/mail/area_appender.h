// Appending imported messages to one area. Messages are gathered in memory and written in
// runs: the texts first, under a lock on the new text region, then the headers under a lock
// on theirs, so that the BBS or the tosser never sees a header whose text is not complete.
#pragma once

#include "msgbase/message_header.h"
#include "platform/files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

struct AreaAppender {
    std::uint16_t number = 0; // 0 = no area open
    platform::File header_file;
    platform::File text_file;
    std::string texts; // pending text bytes, each with its NUL
    // The first head_count are pending, their offsets relative to texts; the headers past
    // them are kept so that their strings' room serves the next messages.
    std::vector<msgbase::MessageHeader> heads;
    std::size_t head_count = 0;
    bool failed = false; // a run could not be written since the flag was last cleared
};

// Called after each write to a file of the area; tests stop the process there.
inline void (*appender_after_write)() = nullptr;

// Opens (creating when missing) both files of an area. -1 when either fails.
[[nodiscard]] int appender_open(AreaAppender &a, const std::string &path, std::uint16_t area);
// Queues one message: stored is written as is, followed by one NUL.
void appender_add(AreaAppender &a, const msgbase::MessageHeader &header, std::string_view stored);
// Writes what is queued; -1 when a write failed (the queue is dropped and failed set).
[[nodiscard]] int appender_flush(AreaAppender &a);
// Flushes and closes.
[[nodiscard]] int appender_close(AreaAppender &a);

} // namespace mail
