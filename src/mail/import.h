// Tossing inbound packets into the message base: the whole run over the inbound
// directory (packets, then bundles unpacked by UNARC.BAT), one packet, one message.
#pragma once

#include "mail/dupe_record.h"
#include "mail/mail_settings.h"
#include "mail/packed_message.h"
#include "msgbase/batch_append.h"
#include "platform/background.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mail {

inline constexpr std::size_t mail_counter_slots = 4096;

// One area open for the run, with what its queued messages count for.
struct ImportArea {
    msgbase::BatchAppend batch;
    std::vector<std::uint16_t> pending_slots; // counter slot of each queued message
    // With syncing, the headers of written texts wait for the group's end: their slots.
    std::vector<std::uint16_t> held_slots;
    bool journaled = false; // its record count is in the resume file since the last checkpoint
    // A rerun looks for what an interrupted run stored among these records.
    bool resuming = false;
    std::uint32_t resume_from = 0;
    std::uint32_t resume_to = 0;
    // Its header count when last looked at, and the messages queued since: near the limit
    // the file is looked at again, since other programs add to it too.
    std::uint32_t records = 0;
    std::uint32_t queued_since = 0;
};

// How far a packet got, in a small file beside it ("NAME.PKT.RSM"): an identity line for
// the packet ("S size hash"), then for each checkpoint the record counts of the areas
// about to be written ("A area count") and, once all of them are written, the offset of
// the first message not yet handled ("P offset"). A rerun starts at the last P and finds
// the messages stored after it by their headers, so nothing is stored twice.
struct PacketResume {
    std::string name;                    // the file's name; empty when no packet is being tossed
    std::string identity;                // the S line of this packet
    std::string text;                    // what the file holds, replaced whole at each change
    bool started = false;                // the file holds this packet's S line
    std::size_t start = 0;               // where this toss began in the packet
    bool broken = false;                 // a message of this packet did not reach its area
    bool said = false;                   // why has been said, the kept packet needs no word
    bool write_failed = false;           // an area or resume write failed
    std::vector<std::uint16_t> unopened; // areas whose files could not be opened
    std::vector<std::uint16_t> full;     // areas that took no more messages
    std::unordered_map<std::uint16_t, std::uint32_t> cursors; // area -> first record to look at
};

struct ImportRun {
    explicit ImportRun(MailSettings &s) : settings(s) {}
    MailSettings &settings;
    // Messages stored, per area table slot and in all.
    std::vector<std::uint16_t> counters = std::vector<std::uint16_t>(mail_counter_slots);
    std::uint32_t total = 0;
    std::vector<std::uint16_t> shown = std::vector<std::uint16_t>(mail_counter_slots);
    std::uint16_t packet_message_number = 0;
    bool mailerless = false;
    // Areas stay open across a packet, so that messages of interleaved areas cost no
    // reopening; everything is flushed before a packet is deleted.
    std::vector<ImportArea> open_areas;
    ImportArea *area = nullptr; // the target of the last message
    PacketResume resume;
    DupeRecord dupes;
    int problems = 0; // packets or areas that could not be handled
    // The last echo tag looked up and its table position, since tags come in runs.
    std::string last_tag;
    int last_tag_index = -1;
    std::unordered_map<std::string, int> tag_index; // upper-case tag -> first table entry
    // The same for the message read ahead, whose duplicate record slot is fetched early.
    std::string ahead_tag;
    int ahead_tag_index = -1;
    // The bytes of the packet being tossed, reused for the next one.
    std::unique_ptr<char[]> packet_buffer;
    std::size_t packet_capacity = 0;
    std::string progress_line;     // room reused by the line said for each message
    msgbase::MessageHeader header; // the same for the header of each message
    // Tossed packets wait until what they stored is synced, one sync per file for a group
    // of them; then they are deleted (and then their resume files) while the next ones
    // are read: freeing a large file's blocks can wait for the disk.
    struct Tossed {
        std::string path;
        std::string identity; // the S line of its resume file
        std::size_t size = 0;
        bool deleted = false, resume_deleted = false;
    };
    std::vector<Tossed> tossed;
    bool held_failed = false; // held headers were not written: the group's packets stay
    // New resume files not yet synced: put on disk before the headers they speak for.
    std::vector<std::string> resumes_unsynced;
    std::size_t tossed_bytes = 0;
    std::vector<Tossed> deleting;
    platform::BackgroundJob delete_job; // last, so it is waited for first
};

// The whole run with its summary. Returns the number of packets and messages that could
// not be handled (unreadable or refused packets, unknown areas, unwritable area files).
int import_mail(MailSettings &settings);

// 0 done (also for short, refused and kept packets), -1 cannot open, -2 no memory. A
// tossed packet waits for import_finish_delete, or for the group it is in to fill.
[[nodiscard]] int import_packet(ImportRun &run, const std::string &path);
// Syncs what the tossed packets stored and deletes them, waiting for the deletes, and
// says what failed.
void import_finish_delete(ImportRun &run);
// 0 queued (or found stored by an earlier run, or skipped as a duplicate), 1 unknown
// area, 2 area files cannot be opened.
[[nodiscard]] int store_imported_message(ImportRun &run, PackedMessage &msg);
// Renames a refused packet to the first free name of ".BKT", ".BK1" ... ".BK9", ".BKA" ...
// ".BKZ", so that no earlier refused packet is replaced; false after its message when
// none is free or the rename failed.
bool set_packet_aside(const MailSettings &settings, const std::string &path);
// Writes what is queued and closes every open area.
void import_close_area(ImportRun &run);
// The resume file of a packet.
[[nodiscard]] std::string resume_file_name(const std::string &packet);

} // namespace mail
