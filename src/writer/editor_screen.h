// What the editor's key loop, window and file functions share: the open editor and
// the operations that draw it and move its text to and from files.
#pragma once

#include "ui/window.h"
#include "writer/editor.h"
#include "writer/editor_text.h"

#include <string>

namespace writer {

enum class Then { stay, save, abort };

struct Editor {
    EditorSession &s;
    EditorText t;
    ui::OwnedWindow window;
    int rows = 18;         // text lines in the window
    int top = 0;           // first grid line shown
    unsigned laid_out = 0; // the screen size serial the window was placed for
    // A file longer than the grid was loaded: only part of it is here, so the text is
    // never saved over it (blocks can still be written).
    bool read_only = false;
};

[[nodiscard]] bool editor_open_window(Editor &e);
// Places the window again when the screen changed size since it was placed (the grid
// keeps its width: the text and the cursor stay where they are); whether it was.
bool editor_follow_screen(Editor &e);
// Early, so that what follows the editor is drawn over the screen it covered.
void editor_close_window(Editor &e);
// Scrolls to the cursor and draws the lines, the frame's name and position and the cursor;
// `frame` draws the frame again too (after a shell or another window).
void editor_draw(Editor &e, bool frame);

// Load into the grid from `at` (replacing to the end), with its messages.
void editor_load_file(Editor &e, int at);
// The whole text, or the marked block, to `name`; false after its message (also for the
// whole text of a read-only editor).
[[nodiscard]] bool editor_save(Editor &e, const std::string &name, bool block, bool append);

void editor_file_menu(Editor &e);
void editor_load_function(Editor &e);
void editor_change_name(Editor &e);
void editor_read_block(Editor &e);
void editor_write_block(Editor &e);

} // namespace writer
