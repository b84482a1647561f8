// The reader's ways into the nodelist and the header editor: the origin's node shown,
// the nodelist scanner, and the header editor on the current message.
#include "nodelist_ui/lookup.h"
#include "reader/reader_loop.h"
#include "reader/viewer.h"

namespace reader {

Outcome show_origin_node_info(Viewer &v, int) {
    const msgbase::MessageHeader &h = v.s.base->current_header;
    static_cast<void>(nodelist::show_node_info({h.orig_zone, h.orig_net, h.orig_node}));
    return Outcome::stay;
}

Outcome review_nodelist(Viewer &, int) {
    nodelist::scan_nodelist();
    return Outcome::stay;
}

Next edit_message_header(ReaderRun &r, int key) {
    if (!r.s.hooks.edit_header)
        return reader_not_yet(r, key);
    static_cast<void>(r.s.hooks.edit_header(r.s.hooks.context));
    return Next::show;
}

} // namespace reader
