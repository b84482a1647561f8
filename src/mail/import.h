// Tossing inbound packets into the message base: the whole run over the inbound
// directory (packets, then bundles unpacked by UNARC.BAT), one packet, one message.
#pragma once

#include "mail/mail_settings.h"
#include "mail/packed_message.h"
#include "msgbase/batch_append.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mail {

inline constexpr std::size_t mail_counter_slots = 4096;

struct ImportRun {
    explicit ImportRun(MailSettings &s) : settings(s) {}
    MailSettings &settings;
    std::vector<std::uint16_t> counters = std::vector<std::uint16_t>(mail_counter_slots);
    std::uint32_t total = 0;
    std::uint16_t packet_message_number = 0;
    bool mailerless = false;
    // Areas stay open across a packet, so that messages of interleaved areas cost no
    // reopening; everything is flushed before a packet is deleted.
    std::vector<msgbase::BatchAppend> open_areas;
    msgbase::BatchAppend *area = nullptr; // the target of the last message
    bool write_failed = false;            // some message of this packet did not reach its area
    int problems = 0;                     // packets or areas that could not be handled
    // The last echo tag looked up and its table position, since tags come in runs.
    std::string last_tag;
    int last_tag_index = -1;
    std::unordered_map<std::string, int> tag_index; // upper-case tag -> first table entry
    // The bytes of the packet being tossed, reused for the next one.
    std::unique_ptr<char[]> packet_buffer;
    std::size_t packet_capacity = 0;
    std::string progress_line;     // room reused by the line said for each message
    msgbase::MessageHeader header; // the same for the header of each message
};

// The whole run with its summary. Returns the number of packets and messages that could
// not be handled (unreadable or refused packets, unknown areas, unwritable area files).
int import_mail(MailSettings &settings);

// 0 done (also for short and refused packets), -1 cannot open, -2 no memory.
[[nodiscard]] int import_packet(ImportRun &run, const std::string &path);
// 0 stored, 1 unknown area, 2 area files cannot be opened.
[[nodiscard]] int store_imported_message(ImportRun &run, PackedMessage &msg);
// Renames a refused packet to ".BKT", replacing an older one.
void set_packet_aside(const MailSettings &settings, const std::string &path);
// Flushes and closes the open area.
void import_close_area(ImportRun &run);

} // namespace mail
