// The message files of an area: counting, reading and rewriting headers, reading and
// appending texts. Every file is opened with a sharing mode and closed before returning,
// because the BBS, the tosser and other copies of this program use the same files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/area_table.h"
#include "msgbase/header_change.h"
#include "msgbase/message_header.h"
#include "platform/charset.h"
#include "platform/files.h"

namespace msgbase {

// The message-base part of the program-wide state.
struct MessageBaseState {
    std::string current_path; // prefix of the file names, used unchanged ("" = here)
    std::uint16_t current_area = 0;
    std::uint16_t current_message = 0; // 1-based, 0 = none
    std::uint16_t message_count = 0;
    MessageHeader current_header;
    MessageHeader scratch_header; // used by lists and scans
    AreaEntry current_area_entry = default_area_entry(0);
};

// Message numbers are 16 bits: an area never holds more messages than this, or the
// reader could not reach them.
inline constexpr std::uint32_t most_area_messages = 65535;

// "%sMDATA.%03x" and "%sMTEXT.%03x"; MDUPS belongs to other programs and is only looked for.
[[nodiscard]] std::string header_file_name(const std::string &path, std::uint16_t area);
[[nodiscard]] std::string text_file_name(const std::string &path, std::uint16_t area);
[[nodiscard]] std::string dups_file_name(const std::string &path, std::uint16_t area);

// Messages in the area, from the header file's size alone. 0 leaves the note
// " No messages in area #N " on the screen.
[[nodiscard]] std::uint16_t count_messages(const std::string &path, std::uint16_t area);
// The same without the note, for lists that only show the figure.
[[nodiscard]] std::uint16_t count_messages_quietly(const std::string &path, std::uint16_t area);

// Reads the current message (1 when it is 0 or above the count) into the current or the
// scratch header.
[[nodiscard]] bool read_header(MessageBaseState &state, bool into_scratch);
// Reads message `number` of an area under the record's shared lock, so a record another
// program is writing is never seen half written. False after its message.
[[nodiscard]] bool header_read(const std::string &path, std::uint16_t area, std::uint16_t number,
                               MessageHeader &out);

// The one way a stored header is rewritten: take the record's write lock, read the record
// again, apply only what `change` changes, write, unlock. Other programs change headers
// under that lock while we run, so nothing read earlier is ever written back whole. The
// header as now stored, or none (after its message) when nothing was written.
[[nodiscard]] std::optional<MessageHeader> change_header(const std::string &path,
                                                         std::uint16_t area, std::uint16_t number,
                                                         const HeaderChange &change);
// The same for the current message (nothing when it is 0 or above the count); the current
// header becomes the record as stored.
[[nodiscard]] bool change_current_header(MessageBaseState &state, const HeaderChange &change);
// Called by change_header before it takes the record lock; tests let another process
// write the record there.
inline void (*header_before_change)() = nullptr;

// The current message's text, cleaned of line feeds and soft returns (and then rewritten
// in place) unless the area is ANSI, and decompressed when Packed. Without its NUL.
[[nodiscard]] std::optional<std::string> read_text(MessageBaseState &state);

// Cleans line feeds and soft returns as the stored-text rules say (soft returns only in
// texts of code page 437), and ends the text with a carriage return. Returns whether
// anything changed.
bool clean_text(std::string &text);

// Scans over many headers and texts keep the file open across reads. A scan in order
// (either direction) reads records ahead in growing blocks; a header rewritten by this
// program drops the block.
struct HeaderScan {
    platform::OwnedFile file;
    std::vector<unsigned char> ahead;
    std::uint16_t ahead_first = 0; // number of the first record held, 0 = none
    std::uint16_t ahead_count = 0;
    std::uint16_t ahead_size = 0; // records the next block may hold
    std::uint16_t last_read = 0;
    std::uint64_t ahead_generation = 0;
    HeaderRecord single{};
};
[[nodiscard]] std::optional<HeaderScan> header_scan_open(const std::string &path,
                                                         std::uint16_t area);
[[nodiscard]] bool header_scan_read(HeaderScan &scan, std::uint16_t number, MessageHeader &out);
// The stored record of message `number`, valid until the next read of the scan; null when
// it could not be read.
[[nodiscard]] const unsigned char *header_scan_record(HeaderScan &scan, std::uint16_t number);
void header_scan_close(HeaderScan &scan);

// Texts read in order come from blocks read under one shared lock each; a text outside the
// block, or a block older than the last header read, reads a new one.
struct TextScan {
    platform::OwnedFile file;
    std::string ahead;
    std::size_t ahead_length = 0; // bytes of ahead read
    std::uint64_t ahead_first = 0;
    std::uint64_t ahead_headers = 0; // header_reads() when the block was read
    std::uint64_t ahead_texts = 0;   // text_writes() then
    bool ahead_valid = false;
    unsigned ahead_used = 0; // texts served from the block
    std::size_t ahead_size = 0;
    std::uint64_t served_end = 0;  // the end of the last text served from a block
    std::uint64_t stale_first = 0; // the first text read since headers last made a block stale
    std::uint64_t stale_took = 0;  // the bytes the texts between the last two such times took
    std::string copy;              // a text that reading changed, for text_scan_view
    // Where the control lines of the last text viewed start, seen by the view's own pass;
    // for that text only (controls_of and controls_size are its bytes), none when it had
    // too many.
    std::array<std::uint32_t, 16> controls{};
    std::size_t control_count = 0;
    const char *controls_of = nullptr;
    std::size_t controls_size = 0;
};
[[nodiscard]] std::optional<TextScan> text_scan_open(const std::string &path, std::uint16_t area);
// The text of `h`, cleaned and decompressed like read_text but never rewritten.
[[nodiscard]] std::optional<std::string> text_scan_read(TextScan &scan, const MessageHeader &h,
                                                        const AreaEntry &area);
// The same text for a stored record, without a copy when reading changes nothing in it: a
// view into the block read ahead (or into the scan), valid until the scan's next read.
[[nodiscard]] std::optional<std::string_view> text_scan_view(TextScan &scan, const HeaderView &v,
                                                             const AreaEntry &area);
// The stored form of a Packed text straight from the block read ahead, without its final
// byte (decoding reads it as zero), to be unpacked elsewhere; valid until the scan's next
// read. None when the text is not Packed or no block holds it: text_scan_view reads it.
[[nodiscard]] std::optional<std::string_view> text_scan_packed(TextScan &scan, const HeaderView &v);
void text_scan_close(TextScan &scan);
// text_charset(text, area) for the text the scan's last view gave, without a pass of its
// own over it; any other text is looked through.
[[nodiscard]] platform::Charset text_scan_charset(const TextScan &scan, std::string_view text,
                                                  std::uint16_t area);

} // namespace msgbase
