// Outbound names as the mailer expects them (BSO): eight hex digits, a dot, three letters.
#include "mail/outbound.h"

#include "mail/packed_message.h"

#include <cstdio>

namespace mail {

bool same_address(const NetAddress &a, const NetAddress &b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point &&
           a.domain == b.domain;
}

std::string outbound_directory(const std::string &outbound, std::uint16_t primary_zone,
                               std::uint16_t zone) {
    // A zone of 0 was never filled in: the message stays in our own zone.
    if (zone == primary_zone || zone == 0 || outbound.empty())
        return outbound;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03x/", static_cast<unsigned>(zone));
    return outbound.substr(0, outbound.size() - 1) + suffix;
}

std::string outbound_name(const std::string &outbound, std::uint16_t primary_zone,
                          const NetAddress &to, std::string_view ext) {
    char name[24];
    std::snprintf(name, sizeof name, "%04x%04x.%.3s", static_cast<unsigned>(to.net),
                  static_cast<unsigned>(to.node), std::string(ext).c_str());
    return outbound_directory(outbound, primary_zone, to.zone) + name;
}

std::string with_flavour(std::string name, std::uint16_t attr, std::uint16_t attr2) {
    if (name.size() < 3)
        return name;
    if (attr2 & msgbase::attr2_hold)
        name[name.size() - 3] = 'H';
    else if (attr & msgbase::attr_crash)
        name[name.size() - 3] = 'C';
    return name;
}

} // namespace mail
