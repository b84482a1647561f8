// The reader's commands that find messages and areas: threads, searches, the scanner,
// the lists and dialogs, and the viewer's name and address choices. The reader key table
// names them.
#pragma once

#include "reader/reader_loop.h"
#include "reader/viewer.h"

namespace reader {

Next open_message_list(ReaderRun &r, int key);  // Alt-L
Next ask_message_number(ReaderRun &r, int key); // F9
Next open_scanner(ReaderRun &r, int key);       // F2
Next new_search(ReaderRun &r, int key);         // F6
Next next_match(ReaderRun &r, int key);         // Ctrl-L
Next previous_match(ReaderRun &r, int key);     // Ctrl-F6
Next follow_by_link(ReaderRun &r, int key);     // Ctrl-F, Ctrl-B
Next follow_by_subject(ReaderRun &r, int key);  // Alt-F, Alt-B
Next ask_area(ReaderRun &r, int key);           // F8
Next open_area_list(ReaderRun &r, int key);     // Alt-A

Outcome pick_user_name(Viewer &v, int key); // Alt-T
Outcome pick_address(Viewer &v, int key);   // Alt-C

} // namespace reader
