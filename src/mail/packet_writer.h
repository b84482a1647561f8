// Writing outbound packets: the packed message bytes, opening or appending to the packet
// of an address, and the request and attach flow files a message asks for.
#pragma once

#include "mail/mail_settings.h"
#include "mail/packed_message.h"
#include "platform/files.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mail {

struct OutboundPacket {
    platform::OwnedFile file;
    NetAddress address; // the address it was opened for
    std::string name;   // as built, before its letter case was resolved
    bool open = false;
    std::uint64_t end = 0; // where its end-of-packet zeros are
    std::string pending;   // messages not yet written, without the end-of-packet zeros
    bool failed = false;   // a write failed since it was opened
};

// Called after each write to a packet; tests stop the process there.
inline void (*packet_after_write)() = nullptr;

// The packet file for an address and a message's flavour.
[[nodiscard]] std::string outbound_packet_name(const MailSettings &settings, const NetAddress &to,
                                               std::uint16_t attr, std::uint16_t attr2);

// The bytes of one packed message, ending with the text's NUL and the two end-of-packet
// zeros. msg.date is blank-padded in place, as the rewritten header keeps it.
[[nodiscard]] std::string encode_packed_message(PackedMessage &msg, std::string_view text,
                                                const std::string *area_tag);

// Opens the packet for an address (flavour from attr/attr2), to append over its
// end-of-packet bytes, or creates it with a new packet header from own and the end bytes.
// 0 or -1 (after its message).
[[nodiscard]] int open_outbound_packet(const MailSettings &settings, const NetAddress &to,
                                       std::uint16_t attr, std::uint16_t attr2,
                                       OutboundPacket &packet);
// Writes the pending messages and the end-of-packet zeros; -1 when a write failed. The
// file is a complete packet at every moment: a failed write leaves it as it was.
[[nodiscard]] int flush_outbound_packet(OutboundPacket &packet);
// Flushes and closes; -1 when the flush or the close failed.
[[nodiscard]] int close_outbound_packet(OutboundPacket &packet);

// Where the end-of-packet zeros of a packet are: after the last message that is whole.
// Bytes a failed write left beyond them are not part of it.
[[nodiscard]] std::uint64_t find_packet_end(platform::File &f, std::uint64_t size);

// Writes the flow-file lines a message asks for, then queues it; -1 (after its message)
// when the flow file or an earlier packet write failed, and the message is not queued.
// Messages reach the file when the packet is flushed. `label` names the message in the
// line that refuses an attach word; `refused` counts those words.
[[nodiscard]] int write_packed_message(const MailSettings &settings, OutboundPacket &packet,
                                       PackedMessage &msg, std::string_view text,
                                       const std::string *area_tag, std::string_view label,
                                       int &refused);

// Request lines ("word\n"). False when the flow file could not be written.
[[nodiscard]] bool write_request_lines(const std::string &path, std::string_view subject);

// The attach lines of a subject ("path\r\n", wildcards expanded). The mailer acts on a
// line's first character (^ sends and deletes, # truncates, ~ skips, ...), so a word that
// starts with one, or holds a control byte that would start a line of its own, is
// refused. A relative word is taken from `base` (the message base folder) and must name
// regular files; an absolute one that names none is written as it is.
struct AttachLines {
    std::string lines;
    std::vector<std::pair<std::string, const char *>> refused; // word, why
};
[[nodiscard]] AttachLines attach_lines(std::string_view subject, const std::string &base);

} // namespace mail
