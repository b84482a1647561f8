// Writing outbound packets: the packed message bytes, opening or appending to the packet
// of an address, and the request and attach flow files a message asks for.
#pragma once

#include "mail/mail_settings.h"
#include "mail/outbound_stage.h"
#include "mail/packed_message.h"
#include "platform/files.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mail {

// A packet of this run, written into its staging file (stage.end is where its end zeros
// are) and put under its name when the run ends.
struct OutboundPacket {
    platform::OwnedFile file; // the staging file
    StagedFile stage;
    NetAddress address; // the address it was opened for
    std::string name;   // as built, before its letter case was resolved
    bool open = false;
    std::string pending; // messages not yet written, without the end-of-packet zeros
    bool failed = false; // a write failed since it was opened
};

// The staged outbound files of a run. Flow files are staged like packets and their lines
// written at once; they are opened for each write, as a run may touch many.
struct Outbound {
    std::vector<OutboundPacket> packets;
    std::vector<StagedFile> flows;
};

// Called after each write to a packet; tests stop the process there.
inline void (*packet_after_write)() = nullptr;

// The packet file for an address and a message's flavour.
[[nodiscard]] std::string outbound_packet_name(const MailSettings &settings, const NetAddress &to,
                                               std::uint16_t attr, std::uint16_t attr2);

// The bytes of one packed message, ending with the text's NUL and the two end-of-packet
// zeros. msg.date is blank-padded in place, as the rewritten header keeps it.
// The packed message of a stored header, for the export and the bad-mail re-toss.
[[nodiscard]] PackedMessage packed_from_header(const msgbase::MessageHeader &h);
[[nodiscard]] std::string encode_packed_message(PackedMessage &msg, std::string_view text,
                                                const std::string *area_tag);

// Stages the packet for an address (flavour from attr/attr2): a copy of the packet under
// that name, to append over its end-of-packet bytes, or a new packet header from own and
// the end bytes. 0 or -1 (after its message).
[[nodiscard]] int open_outbound_packet(const MailSettings &settings, const NetAddress &to,
                                       std::uint16_t attr, std::uint16_t attr2,
                                       OutboundPacket &packet);
// Writes the pending messages and the end-of-packet zeros; -1 when a write failed. The
// file is a complete packet at every moment: a failed write leaves it as it was.
[[nodiscard]] int flush_outbound_packet(OutboundPacket &packet);

// Where the end-of-packet zeros of a packet are: after the last message that is whole.
// Bytes a failed write left beyond them are not part of it.
[[nodiscard]] std::uint64_t find_packet_end(platform::File &f, std::uint64_t size);

// Writes the flow-file lines a message asks for into the staged flow file, then queues it;
// -1 (after its message) when the flow file or an earlier packet write failed, and the
// message is not queued. Messages reach the file when the packet is flushed. `label` names
// the message in the line that refuses an attach word; `refused` counts those words.
[[nodiscard]] int write_packed_message(const MailSettings &settings, Outbound &out,
                                       OutboundPacket &packet, PackedMessage &msg,
                                       std::string_view text, const std::string *area_tag,
                                       std::string_view label, int &refused);

// Request lines ("word\n").
[[nodiscard]] std::string request_lines(std::string_view subject);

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
