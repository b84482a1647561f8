// The reader loop's commands: what it does with a key the viewer handed back. Each is a
// ReaderAction named by a line of the reader key table.
#pragma once

#include "reader/reader_moves.h"

namespace reader {

// show: read the current header and show it; show_in_place: the screen stays; leave:
// store the highest read and return; leave_unsaved: return without storing it.
enum class Next { show, show_in_place, leave, leave_unsaved };

using ReaderAction = Next (*)(ReaderRun &r, int key);

// " Not available yet ", then the message again.
Next reader_not_yet(ReaderRun &r, int key);

Next show_again(ReaderRun &r, int key);
Next go_next(ReaderRun &r, int key);
Next go_previous(ReaderRun &r, int key);
Next go_to_bookmark(ReaderRun &r, int key);
Next store_bookmark(ReaderRun &r, int key);
Next leave_area(ReaderRun &r, int key);
Next next_area(ReaderRun &r, int key);
Next previous_area(ReaderRun &r, int key);
Next back_to_thread_start(ReaderRun &r, int key);
Next net_reply(ReaderRun &r, int key);
Next write_reply(ReaderRun &r, int key);
Next write_new_message(ReaderRun &r, int key);
Next write_edited_text(ReaderRun &r, int key);
Next move_current_message(ReaderRun &r, int key);
Next edit_message_header(ReaderRun &r, int key);
Next step_colour(ReaderRun &r, int key);
// Kill junk over the base; the position comes back as it was.
Next kill_junk(ReaderRun &r, int key);
// The export dialog over the area being read.
Next export_message(ReaderRun &r, int key);

} // namespace reader
