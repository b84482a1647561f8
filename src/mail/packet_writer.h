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
    bool open = false;
};

// The bytes of one packed message, ending with the text's NUL and the two end-of-packet
// zeros. msg.date is blank-padded in place, as the rewritten header keeps it.
[[nodiscard]] std::string encode_packed_message(PackedMessage &msg, std::string_view text,
                                                const std::string *area_tag);

// Opens the packet for an address (flavour from attr/attr2), appending over its
// end-of-packet bytes, or creates it with a new packet header from own. 0 or -1.
[[nodiscard]] int open_outbound_packet(const MailSettings &settings, const NetAddress &to,
                                       std::uint16_t attr, std::uint16_t attr2,
                                       OutboundPacket &packet);
void close_outbound_packet(OutboundPacket &packet);

// Writes one message and the flow-file lines it asks for; -1 when the packet write failed.
[[nodiscard]] int write_packed_message(const MailSettings &settings, OutboundPacket &packet,
                                       PackedMessage &msg, std::string_view text,
                                       const std::string *area_tag);

// Request lines ("word\n") and attach lines ("path\r\n", wildcards expanded here).
void write_request_lines(const std::string &path, std::string_view subject);
void write_attach_lines(const std::string &path, std::string_view subject);

} // namespace mail
