// Appending many messages to one area at once, for the tosser and other bulk writers.
// Messages are gathered in memory and written in runs: the texts first, under one lock on
// the new text region, then the headers under one lock on theirs, so that the BBS or
// another tosser never sees a header whose text is not complete.
#pragma once

#include "msgbase/message_header.h"
#include "platform/files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

struct BatchAppend {
    std::uint16_t area = 0; // 0 = not open
    platform::OwnedFile header_file;
    platform::OwnedFile text_file;
    std::string texts; // pending text bytes, each with its NUL
    // The first head_count are pending, their offsets relative to texts; the headers past
    // them are kept so that their strings' room serves the next messages.
    std::vector<MessageHeader> heads;
    std::size_t head_count = 0;
    bool failed = false;              // a run could not be written since the flag was last cleared
    bool full = false;                // the last run was refused: the area had no room for it
    bool headers_failed = false;      // the last run's texts were written, its headers not
    std::uint32_t last_run_first = 0; // record index of the first header the last run wrote
    bool unsynced = false;            // written since the last batch_sync
    bool text_unsynced = false;       // texts written since their last sync
    bool created = false;             // a file was created since, so its folder needs a sync
    std::string header_name;          // for the folder sync
    // Texts to be packed when the run is written: their header's place among the pending
    // ones, and where their plain bytes lie in texts.
    struct PackLater {
        std::size_t head, offset, length;
    };
    std::vector<PackLater> pack_later;
    std::size_t pack_failures = 0; // texts left plain at a flush; the caller counts them down
    std::string packed_texts;      // room for a run once packed, reused
    // When set, a flush writes only the texts and holds their headers for batch_sync, which
    // syncs the texts once, then writes and syncs the headers: one sync of each file for
    // many runs, and still no header on disk before its text.
    bool hold_headers = false;
    std::string held; // the held records, in order
    std::uint32_t held_count = 0;
    std::uint32_t held_written = 0; // headers the last batch_sync wrote from held
};

// Called after each write to a file of the area; tests stop the process there.
inline void (*batch_after_write)() = nullptr;

// Opens (creating when missing) both files of an area, without waiting or messages: the
// caller says what a failure means for its pass. -1 when either cannot be opened.
[[nodiscard]] int batch_open(BatchAppend &b, const std::string &path, std::uint16_t area);
// The same over two files already open (another way of opening, with its waits and words).
void batch_adopt(BatchAppend &b, const std::string &path, std::uint16_t area,
                 platform::OwnedFile header_file, platform::OwnedFile text_file, bool created);
// Queues one message: stored (a plain text or a Packed form) is written as is, followed by
// one NUL; the header keeps its text_length. Nothing is written until batch_flush.
void batch_add(BatchAppend &b, const MessageHeader &header, std::string_view stored);
// Queues one more header for the text queued last (a carbon or bomb copy shares its text).
// Not in a run with texts queued for packing.
void batch_add_copy(BatchAppend &b, const MessageHeader &header);
// Queues one message whose text is packed when the run is written, all the run's texts at
// once on every core: then the header gets the Packed bit and the packed length. A text
// that would not shrink is stored as given, with the header's text_length, and counted in
// pack_failures.
void batch_add_packing(BatchAppend &b, const MessageHeader &header, std::string_view text);
// Whether the queue is large enough to be written now.
[[nodiscard]] bool batch_full(const BatchAppend &b);
// Writes what is queued; -1 when a write failed or the area has no room for all of it
// (the queue is dropped and failed set, and full for the latter). Otherwise the number
// of messages written, or with hold_headers whose texts are written and headers held.
[[nodiscard]] int batch_flush(BatchAppend &b);
// Puts what the runs wrote since the last call on disk (both files, and their folder when
// one was created): one sync per file however many runs. Held headers are written in
// between, all or none (held_written says which; none when the area has no room for
// them any more, with full set). False when a sync or that write failed.
[[nodiscard]] bool batch_sync(BatchAppend &b);
// batch_sync in its steps, for many areas synced side by side: the texts (false drops the
// held headers), the held headers written, the headers, and their folder when a file was
// created (one sync serves every area of a folder).
[[nodiscard]] bool batch_sync_texts(BatchAppend &b);
[[nodiscard]] bool batch_write_held(BatchAppend &b);
[[nodiscard]] bool batch_sync_headers(BatchAppend &b);
[[nodiscard]] bool batch_sync_folder(BatchAppend &b);
// Drops the held headers: what they speak for could not be put on disk first.
void batch_drop_held(BatchAppend &b);
// Its folder was synced by the batch_sync_folder of another area in the same folder.
void batch_folder_synced(BatchAppend &b);
// Drops what is queued, writing nothing.
void batch_drop(BatchAppend &b);
// Flushes, syncs and closes; -1 when the flush, sync or the close of a written file failed.
[[nodiscard]] int batch_close(BatchAppend &b);

// The area's header count now, or none.
[[nodiscard]] std::optional<std::uint32_t> batch_record_count(BatchAppend &b);
// Looks for a stored record equal to `header` in everything but its text offset, among
// the record indexes [from, to). Found: from is moved past it. For a rerun that must not
// store again what an interrupted run already stored.
[[nodiscard]] bool batch_find_stored(BatchAppend &b, std::uint32_t &from, std::uint32_t to,
                                     const MessageHeader &header);

// Whether an append to the area could open its files (creating them, as an append does),
// asked before the user is shown anything that leads to one; a refusal has been shown
// (" Access temporarily denied " while another program holds them, else " Can't open
// text database ") and waited for.
[[nodiscard]] bool area_accepts_append(const std::string &path, std::uint16_t area);

} // namespace msgbase
