// The mini text editor: one text file in a window, with word wrap, paragraph
// reformatting, quoting, line blocks, file functions and macros.
#pragma once

#include "msgbase/message_base.h"
#include "platform/charset.h"
#include "platform/shell_command.h"

#include <string>
#include <vector>

namespace writer {

// What the editor starts in other subsystems; app/ fills them in. A missing one answers
// " Not available yet ".
struct EditorHooks {
    // Handed to every hook as its first argument: what app/ runs them over.
    void *context = nullptr;
    // A command line, or the command interpreter for an empty one, with the screen
    // handed over meanwhile.
    void (*shell_out)(void *context, const platform::ShellCommand &command) = nullptr;
    // Ctrl-E: the header form in new mode on the current header, then the header shown
    // again above the editor window.
    void (*edit_header)(void *context) = nullptr;
    // Ctrl-O once the default origin is switched on.
    void (*edit_default_origin)(void *context) = nullptr;
    // No memory for the text: deletes MSGTMP and MSGTMP.INF.
    void (*delete_work_files)(void *context) = nullptr;
};

struct EditorSession {
    // The file edited; "MSGTMP" (any case) is a message body. Load and Change Name
    // change it.
    std::string file_name = "MSGTMP";
    // The current area, message and header (the new message's header while composing):
    // the quote string, the escapes of macros and FKEY commands, the ANSI flag.
    msgbase::MessageBaseState *base = nullptr;
    msgbase::Toggles *toggles = nullptr;    // Ctrl-W flips wrap_on, Ctrl-O always_default_origin
    std::vector<std::string> function_keys; // FKEY slots 1-10
    std::string typeahead;                  // keys taken before the keyboard (macros)
    EditorHooks hooks;
    int grid_lines = 0; // 0: editor_max_lines; tests and benchmarks choose their own
    // The set the file's bytes are in (a message's own set): shown, typed and saved in it.
    platform::Charset text_set = platform::cp437_charset();
};

// Opens the window, loads the file, edits it, and saves it (or, aborted, deletes MSGTMP).
void run_editor(EditorSession &s);

// The quote string for text written to `to`: a blank, the first letter of the name and
// of its second word, and "> ".
[[nodiscard]] std::string editor_quote_string(const std::string &to,
                                              const platform::Charset &set = {});

[[nodiscard]] bool is_message_work_file(const std::string &name);

} // namespace writer
