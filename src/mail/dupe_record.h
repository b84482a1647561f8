// The record of recently stored echomail (area and MSGID) that keeps duplicates out of the
// areas. It is read once per import into a hash set and written once per batch, only for
// messages whose batch reached the area files, so a killed or failed run never records a
// message that was not stored. Only the import knows the file; the pass lock serialises it.
#pragma once

#include "mail/mail_settings.h"
#include "platform/background.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mail {

// One line per stored message, "cccccccc area msgid\n", where the 8 hex digits are the
// high half of a 64-bit hash of "area msgid". A line that is cut short or fails its check
// is skipped, so a write cut by a kill or a full disk costs at most the lines it was
// writing. Lines are only appended; once the file holds as many as are remembered it is
// renamed to the older file (replacing the one before), and a load reads the older file
// and then the current one and takes the newest lines of the two.
[[nodiscard]] std::string dupe_file_name(const std::string &path);
[[nodiscard]] std::string dupe_old_file_name(const std::string &path);
// The "area msgid" of a record line (without its line end) when the line is whole and
// checks; empty for a line a load skips.
[[nodiscard]] std::string_view dupe_line_key(std::string_view line);

// Called after each write to the record; tests stop the process there.
inline void (*dupe_after_write)() = nullptr;

struct DupeEntry {
    std::uint32_t check = 0; // the check of its line
    std::uint32_t at = 0;    // where its key is in the store DupeRecord::store_text names
    std::uint32_t size : 30 = 0;
    std::uint32_t store : 2 = 0;
};

struct DupeSlot {
    std::uint32_t check = 0; // the entry's check, whose low bits tell the slot's place
    std::uint32_t entry = 0; // the entry's number + 1, 0 for a free slot
};

// The lines are made while the keys are at hand, so that writing the batch reads no
// entry again.
struct DupeQueue {
    std::vector<std::uint32_t> entries;
    std::string lines; // their record lines
};

struct DupeRecord {
    std::uint32_t limit = 0; // messages remembered; 0 = no duplicate check
    std::string file;        // the current record, appended to
    std::string old_file;    // the one before it
    // The keys ("area msgid") of the entries: the current file and the newest part of the
    // older one, whose lines they point into, and those added in this pass. An entry that
    // is forgotten leaves its bytes there.
    std::string keys;
    std::string old_keys;
    std::string new_keys;
    std::vector<DupeEntry> entries;
    // Open addressing with linear probes over every message stored (remembered) or queued
    // in this pass. It pays: loading 100,000 lines and as many lookups take 4.8 ms against
    // 11.3 ms with a reserved std::unordered_map (bench_hash_tables).
    std::vector<DupeSlot> table;
    std::size_t in_table = 0;
    std::uint64_t table_changes = 0; // raised whenever a slot changes
    // Per area, the entries queued since its last batch was written.
    std::unordered_map<std::uint16_t, DupeQueue> queued;
    // Per area, the entries whose texts are written and whose headers are held.
    std::unordered_map<std::uint16_t, DupeQueue> held;
    std::string unsaved;            // lines of stored messages not yet in the file
    std::uint64_t file_records = 0; // lines in the current file
    bool torn = false;              // the current file may end inside a line
    bool unsynced = false;          // appended to since the last dupe_sync
    bool listed = false;            // the current file's folder entry is known to be on disk
    bool failure_said = false;
    std::string key; // the key of the message last asked about, empty for none
    std::uint32_t key_check = 0;
    std::size_t key_slot = 0;      // its slot, as found ...
    std::uint64_t key_changes = 0; // ... when table_changes was this
    std::string ahead_key;         // the key of the message to be asked about next
    std::uint32_t ahead_check = 0;
    std::vector<std::uint32_t> skipped; // duplicates per area table position
    std::uint32_t skipped_total = 0;
    std::unique_ptr<platform::BackgroundJob> closing; // closes the older file set aside
};

// Reads the record of the base at settings.message_path when settings.dupes asks for one;
// an unreadable record is said and the pass goes on without the check.
void dupe_load(DupeRecord &d, const MailSettings &settings);
// The MSGID of a text: the rest of its first "\x01MSGID:" line, without blanks around it.
// Empty when there is none, or when it is too long to be kept.
[[nodiscard]] std::string_view dupe_msgid(std::string_view text);
// Hashes the key of a message that dupe_seen will soon be asked about and fetches its
// slot into the cache, so that the import's work in between hides the memory's delay.
void dupe_prefetch(DupeRecord &d, std::uint16_t area, std::string_view msgid);
// Whether a message of this area and MSGID was stored, or queued in this pass. Never for
// an empty MSGID or when the check is off. The message asked about is the one the next
// dupe_queued or dupe_stored means, so its text may change in between.
[[nodiscard]] bool dupe_seen(DupeRecord &d, std::uint16_t area, std::string_view msgid);
// That message was queued for the area: remembered once the area's batch is written.
void dupe_queued(DupeRecord &d, std::uint16_t area);
// That message was found stored by an interrupted run.
void dupe_stored(DupeRecord &d);
// The area's queued messages were written (or, when not, were not stored at all).
void dupe_batch_written(DupeRecord &d, std::uint16_t area, bool written);
// The area's queued messages have their texts written and their headers held: they are
// remembered or forgotten when dupe_held_written says whether the headers were written.
void dupe_batch_held(DupeRecord &d, std::uint16_t area);
void dupe_held_written(DupeRecord &d, std::uint16_t area, bool written);
// A duplicate not stored, counted under the area table position.
void dupe_skipped(DupeRecord &d, int table_position);
// Writes what was stored since the last save in one append, after setting a full record
// aside; a failure is said once per pass and the lines are tried again at the next save.
void dupe_save(DupeRecord &d, const MailSettings &settings);
// Puts what dupe_save appended on disk; false when the sync failed.
[[nodiscard]] bool dupe_sync(DupeRecord &d);
// The summary lines of the duplicates skipped, per area and in all.
void dupe_summary(const DupeRecord &d, const MailSettings &settings);

} // namespace mail
