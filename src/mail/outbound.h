// The outbound directory the mailer reads: packet, request and attach names built from
// net and node in hexadecimal, flavour letters, and the sibling directory of another zone.
#pragma once

#include "msgbase/net_address.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace mail {

using NetAddress = msgbase::NetAddress;

// All four numbers and the domain.
[[nodiscard]] bool same_address(const NetAddress &a, const NetAddress &b);

// The directory for a zone: OUTBOUND itself for the primary zone, else OUTBOUND without
// its final separator, ".", the zone as three lower-case hex digits and "/".
[[nodiscard]] std::string outbound_directory(const std::string &outbound,
                                             std::uint16_t primary_zone, std::uint16_t zone);
// "NNNNnnnn.EXT" in that directory; ext is "OUT", "REQ" or "FLO".
[[nodiscard]] std::string outbound_name(const std::string &outbound, std::uint16_t primary_zone,
                                        const NetAddress &to, std::string_view ext);
// Hold wins over Crash; the letter replaces the third character from the end.
[[nodiscard]] std::string with_flavour(std::string name, std::uint16_t attr, std::uint16_t attr2);

} // namespace mail
