// The save prompt's dialogs for more addressees: one carbon copy, or every node of a net.
#pragma once

#include "writer/writer_context.h"

namespace nodelist {
struct NodelistSession;
}

namespace writer {

// Fills one carbon addressee for a message of `area`; false when the user gave up (Escape,
// or no name outside net areas). The name and address are looked up through `nodelist`;
// the name is typed in `set`, the message's (none: code page 437).
[[nodiscard]] bool carbon_dialog(nodelist::NodelistSession &nodelist, CarbonEntry &entry,
                                 const msgbase::AreaEntry &area,
                                 const platform::Charset *set = nullptr);

// Asks for the zone and net whose every listed node of the lookups' index gets a copy,
// starting from the own address; the texts typed stay in `fields` for the next use. False
// on Escape. The nodelist is reloaded first when it changed.
[[nodiscard]] bool bomb_run_dialog(nodelist::NodelistSession &nodelist, BombFields &fields,
                                   BombTarget &target, const msgbase::NetAddress &own);

// Whether the index lists at least one node of the net.
[[nodiscard]] bool net_has_nodes(const nodelist::NodelistIndex &index, std::uint16_t zone,
                                 std::uint16_t net);

} // namespace writer
