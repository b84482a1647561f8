// Reader commands that run a utility over the area being read.
#include "reader/reader_loop.h"
#include "tools/kill_junk.h"
#include "tools/message_out.h"

namespace reader {
Next kill_junk(ReaderRun &r, int) {
    Session &s = r.s;
    tools::JunkBase b{*s.base, *s.areas, s.area_settings, *s.identity};
    tools::JunkCriteria fresh = tools::junk_example();
    tools::kill_junk(b, s.kept_junk ? *s.kept_junk : fresh);
    return Next::show; // the message shown may have been marked
}

Next export_message(ReaderRun &r, int) {
    tools::MessageOut m{*r.s.base, r.s.toggles->show_control_lines, *r.s.print};
    tools::export_message_dialog(m);
    return Next::show;
}

} // namespace reader
