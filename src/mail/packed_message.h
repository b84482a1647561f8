// One packed message as the importer assembles it: the header fields it fills (named as
// in the stored header), the area tag of echomail and the cleaned text.
#pragma once

#include "msgbase/message_header.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mail {

struct PackedMessage {
    std::uint16_t orig_zone = 0, orig_net = 0, orig_node = 0, orig_point = 0;
    std::uint16_t dest_zone = 0, dest_net = 0, dest_node = 0, dest_point = 0;
    std::uint16_t attr = 0;
    std::uint16_t attr2 = 0;
    std::uint16_t cost = 0;
    std::uint16_t text_length = 0;
    std::string date; // at most 19 characters
    std::string to;   // at most 35
    std::string from; // at most 35
    std::string subj; // at most 63
    bool echomail = false;
    std::string area_tag;
    std::string text;
};

// A packet held in memory with a read position; blocks are views into it.
struct PacketStream {
    std::string_view data;
    std::size_t pos = 0;
    bool eof = false; // set when a block read came up short, cleared by a seek
};

// Reads the next packed message into msg (zeroed first) and leaves the stream at the
// start of the following one; -2 when the packet has ended. buffer_size is the largest
// block taken at once. The text is cleaned and its routing and control lines applied.
[[nodiscard]] int read_packed_message(PacketStream &stream, std::size_t buffer_size,
                                      bool mailerless, PackedMessage &msg);

} // namespace mail
