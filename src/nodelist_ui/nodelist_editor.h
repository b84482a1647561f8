// The nodelist editor: one node's data record changed in place in QNL_DAT.BBS. The index
// is never changed, so a node's address cannot be edited.
#pragma once

namespace nodelist {

struct NodelistSession;

// Runs until Escape in the address form.
void edit_nodelist(NodelistSession &s);

} // namespace nodelist
