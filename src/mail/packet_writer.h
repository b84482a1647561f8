// Writing outbound packets: the packed message bytes, opening or appending to the packet
// of an address, and the request and attach flow files a message asks for.
#pragma once

#include "mail/mail_settings.h"
#include "mail/packed_message.h"
#include "platform/files.h"

#include <string>
#include <string_view>

namespace mail {

struct OutboundPacket {
    platform::File file;
    NetAddress address; // the address it was opened for
    std::string name;   // as built, before its letter case was resolved
    bool open = false;
    std::string pending; // messages not yet written, without the end-of-packet zeros
    bool failed = false; // a write failed since it was opened
};

// The packet file for an address and a message's flavour.
[[nodiscard]] std::string outbound_packet_name(const MailSettings &settings, const NetAddress &to,
                                               std::uint16_t attr, std::uint16_t attr2);

// The bytes of one packed message, ending with the text's NUL and the two end-of-packet
// zeros. msg.date is blank-padded in place, as the rewritten header keeps it.
[[nodiscard]] std::string encode_packed_message(PackedMessage &msg, std::string_view text,
                                                const std::string *area_tag);

// Opens the packet for an address (flavour from attr/attr2), appending over its
// end-of-packet bytes, or creates it with a new packet header from own. 0 or -1.
[[nodiscard]] int open_outbound_packet(const MailSettings &settings, const NetAddress &to,
                                       std::uint16_t attr, std::uint16_t attr2,
                                       OutboundPacket &packet);
// Writes the pending messages and the end-of-packet zeros; -1 when a write failed.
[[nodiscard]] int flush_outbound_packet(OutboundPacket &packet);
// Flushes and closes.
void close_outbound_packet(OutboundPacket &packet);

// Queues one message and writes the flow-file lines it asks for; -1 when a packet write
// failed. Messages reach the file at the latest when the packet is flushed.
[[nodiscard]] int write_packed_message(const MailSettings &settings, OutboundPacket &packet,
                                       PackedMessage &msg, std::string_view text,
                                       const std::string *area_tag);

// Request lines ("word\n") and attach lines ("path\r\n", wildcards expanded here).
void write_request_lines(const std::string &path, std::string_view subject);
void write_attach_lines(const std::string &path, std::string_view subject);

} // namespace mail
