// Storing one message by itself: the reader's saves, moved copies, the demo. It is the
// batch append of many messages with a run of one, so every message stored goes through
// the same locks, the same pack rule and the same full-area refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "msgbase/message_header.h"
#include "platform/clock.h"

namespace msgbase {

// " Area #N is full ": the note for an area that holds most_area_messages.
[[nodiscard]] std::string area_full_note(std::uint16_t area);

// The longest text a header can describe: text_length counts the text, its NUL and one
// byte more in 16 bits.
inline constexpr std::size_t most_text_bytes = 65535 - 2;

struct AppendOptions {
    // Packed when longer than this many bytes (a CompOK area's COMPRESS); none: as given.
    std::optional<std::size_t> pack_over;
    // A new message: every header is dated then, read no times and Treated. None keeps the
    // headers' own (a moved copy keeps its date).
    std::optional<platform::LocalTime> dated;
    // Waits while another program denies access to a file and tells the user of every
    // failure (the reporter's notes and errors, each waited for); quiet callers say what a
    // failure means themselves.
    bool report = true;
    // The text is stored as given and the headers keep their text_length and Packed bit (a
    // copy of a stored text, which may be packed or end at its NUL).
    bool as_given = false;
};

// Appends `text` (without its NUL) once, then every one of `headers` pointing at it (the
// first addressee, then carbon or bomb copies), under one lock on each new region: the
// text is on disk before a header names it. An area without room for all the headers takes
// none. The headers get their offset, length and, when packed here, the Packed bit (a bit
// they bring is kept: the text may be a packed form already). The first
// new message's number, -2 when the area is full, -1 after another failure (nothing of the
// message is then stored, unless only a sync failed after the headers were written).
[[nodiscard]] int append_message(const std::string &path, std::uint16_t area,
                                 std::span<MessageHeader> headers, std::string_view text,
                                 const AppendOptions &options = {});

// The quiet append of one stored text as given (moves, copies): the new message's number,
// -2 when the area is full, or -1.
[[nodiscard]] int append_one(const std::string &path, std::uint16_t area, MessageHeader &header,
                             std::string_view stored);

} // namespace msgbase
