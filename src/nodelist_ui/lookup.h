// Looking nodes up in the compiled nodelist: the walks over the in-memory index, the
// Node Info display, the interactive scanner and the checks the address forms attach
// to their fields.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/net_address.h"
#include "nodelist/nodelist_index.h"
#include "ui/window.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nodelist {

struct NodeQuery {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
};

// What the lookups read from the program, and what they keep between calls. app/ keeps one
// in its environment, pointed at the program state, and hands it to every lookup; tests
// fill their own.
struct NodelistSession {
    NodelistIndex *index = nullptr;
    std::string dir;    // NODELIST, used as a prefix exactly as written
    bool reload = true; // cleared by NONODELIST: no index is ever read
    const msgbase::NetAddress *current_address = nullptr;
    const msgbase::AreaEntry *current_area = nullptr;
    bool check = true; // cleared by NOCHECK

    std::uint32_t walk_position = 0;
    ui::PopupWindow *list_window = nullptr; // the scanner's " NodeList " window
    std::array<char, 6> scan_zone{};        // the scanner's texts, kept between uses
    std::array<char, 6> scan_net{};
    std::array<char, 6> edit_zone{}; // the nodelist editor's address texts
    std::array<char, 6> edit_net{};
    std::array<char, 6> edit_node{};
};

// Reads the index again when a compiler has replaced its files since it was read. Every
// search that starts afresh calls it, so no lookup uses an index of other files.
void refresh_nodelist(NodelistSession &s);
[[nodiscard]] bool nodelist_available(const NodelistSession &s);
// A fresh index to start a search on, or " No nodelist available. " until a key: false.
[[nodiscard]] bool nodelist_ready_or_say(NodelistSession &s);

// The data record found through the index is of another node: never shown nor written.
inline constexpr const char *node_mismatch_text = " Nodelist changed, try again ";

enum LookupMode : int {
    lookup_show = 0,      // a new Node Info window
    lookup_list = 1,      // the same search, into the NodeList window
    lookup_net_next = 2,  // the record after the walk position, in the same net
    lookup_zone_nets = 3, // the zone's first record with node 0
    lookup_zone_next = 4, // the next record of the zone with node 0
};

// The index number the mode finds, starting from the walk position where it continues
// one; `stopped` is where the search stopped (the new walk position).
[[nodiscard]] std::optional<std::uint32_t> find_node(const NodelistIndex &index, const NodeQuery &q,
                                                     int mode, std::uint32_t walk_position,
                                                     std::uint32_t &stopped);

// Finds, reads and shows a node; its cost, or -1. A zone of 0 in the query becomes the
// current zone. In lookup_show mode the window it opened (found or not) is handed to
// *info_window, so that it stays up through the caller's wait; without one it closes here.
int lookup_node(NodelistSession &s, NodeQuery &q, int mode, ui::OwnedWindow *info_window = nullptr);
// lookup_show, a wait for a key or click, and the window closed; the cost or -1.
int show_node_info(NodelistSession &s, NodeQuery q);

void scan_nodelist(NodelistSession &s);

// The address fields of a form (header editor, carbon copies): 5 characters each and a
// terminator. Null buffers are left alone; the form is redrawn after a change.
struct AddressFields {
    char *zone = nullptr;
    char *net = nullptr;
    char *node = nullptr;
    char *point = nullptr;
    char *cost = nullptr;
    ui::PopupWindow *form = nullptr;
};
[[nodiscard]] NodeQuery address_query(const AddressFields &f);

// Shows the typed destination in net areas and puts its cost into the cost field.
// Nothing outside net areas, nor with NOCHECK when text is not empty.
void check_destination(NodelistSession &s, std::string_view text, AddressFields &destination);
// Shows the typed origin node in net areas, unless NOCHECK is given.
void show_origin_node(NodelistSession &s, const AddressFields &origin);
// Finds the name in FidoUser.LST and fills the destination fields, then checks them.
void find_fido_user(NodelistSession &s, std::string_view name, AddressFields &destination);

} // namespace nodelist
