// Storing a new message so that another program never sees a header whose text is not
// complete: both new regions are locked, the text goes in before the header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "msgbase/message_header.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace msgbase {

struct NewMessage {
    std::string path;
    std::uint16_t area = 0;
    platform::OwnedFile header_file;
    platform::OwnedFile text_file;
    std::uint64_t header_lock_start = 0; // the header file's size when opened
    std::uint64_t text_lock_start = 0;   // the text file's size when opened
    bool header_locked = false;
    bool text_locked = false;
    std::uint32_t text_offset = 0;
    std::uint32_t text_bytes = 0; // written so far, without the NUL
};

// " Area #N is full ": the note for an area that holds most_area_messages.
[[nodiscard]] std::string area_full_note(std::uint16_t area);

// Opens and locks both files, waiting while another program denies access. An area that
// is full is refused with its note.
[[nodiscard]] std::optional<NewMessage> new_message_open(const std::string &path,
                                                         std::uint16_t area);
// Appends a piece of the text (control lines, body, origin and tear lines).
[[nodiscard]] int new_message_write(NewMessage &m, std::string_view bytes);
// Writes the NUL, sets `text_offset` and `text_length` of `h` and unlocks the text region.
[[nodiscard]] int new_message_end_text(NewMessage &m, MessageHeader &h);
// The stored text as written, for compressing it: the bytes from its offset up to its NUL
// (at most text_length - 1 of them). None when fewer than text_length - 1 bytes could be
// read.
[[nodiscard]] std::optional<std::string> new_message_read_back(NewMessage &m,
                                                               const MessageHeader &h);
// Writes the compressed form over the plain text (the file is not shortened) and marks
// `h` Packed with `text_length` = stored.size().
[[nodiscard]] int new_message_overwrite_text(NewMessage &m, std::string_view stored,
                                             MessageHeader &h);
// Dates the header, clears `timesread`, sets Treated, appends the header record, unlocks and
// closes both files. Returns the new message's number, or negative.
[[nodiscard]] int new_message_finish(NewMessage &m, MessageHeader &h,
                                     const platform::LocalTime &now);
// Unlocks and closes without writing a header.
void new_message_abandon(NewMessage &m);

} // namespace msgbase
