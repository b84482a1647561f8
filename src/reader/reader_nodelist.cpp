// The reader's ways into the nodelist and the header editor: the origin's node shown,
// the nodelist scanner, and the header editor on the current message.
#include "nodelist_ui/lookup.h"
#include "reader/reader_loop.h"
#include "reader/viewer.h"

namespace reader {
namespace {

// A session without one has no nodelist: the lookups say so.
template <class Run> void with_nodelist(Session &s, Run run) {
    if (s.nodelist) {
        run(*s.nodelist);
        return;
    }
    nodelist::NodelistSession none;
    run(none);
}

} // namespace

Outcome show_origin_node_info(Viewer &v, int) {
    const msgbase::MessageHeader &h = v.s.base->current_header;
    with_nodelist(v.s, [&](nodelist::NodelistSession &n) {
        static_cast<void>(nodelist::show_node_info(n, {h.orig_zone, h.orig_net, h.orig_node}));
    });
    return Outcome::stay;
}

Outcome review_nodelist(Viewer &v, int) {
    with_nodelist(v.s, [](nodelist::NodelistSession &n) { nodelist::scan_nodelist(n); });
    return Outcome::stay;
}

Next edit_message_header(ReaderRun &r, int key) {
    if (!r.s.hooks.edit_header)
        return reader_not_yet(r, key);
    static_cast<void>(r.s.hooks.edit_header(r.s.hooks.context));
    return Next::show;
}

} // namespace reader
