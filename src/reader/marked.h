// Marking messages of the current area and acting on all marked ones at once: the viewer's
// M marks the message shown, Alt-M opens the marked messages window.
#pragma once

#include "reader/reader_loop.h"
#include "reader/session.h"
#include "reader/viewer.h"

namespace reader {

// Marks or unmarks the current message; false when there is none (or no marks kept).
bool toggle_current_mark(Session &s);
// Notes which header file the area's marks were made on (marks_still_apply).
void note_marks_file(Session &s);
// The window of marking commands and commands over the marked set; false when nothing was
// chosen.
bool marked_window(Session &s);

Outcome toggle_mark(Viewer &v, int key);        // M
Next open_marked_window(ReaderRun &r, int key); // Alt-M

} // namespace reader
