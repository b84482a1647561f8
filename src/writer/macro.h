// Keyboard macros of the mini editor (BREVMACR.DEF) and the *-escapes that put the
// current message's fields into macro and command texts.
#pragma once

#include "msgbase/message_base.h"
#include "platform/shell_command.h"

#include <string>
#include <string_view>

namespace writer {

// *# message number, *a area number, *N area name, *A the name with blanks as "_", *P the
// message path, *f *t *d from, to, date (*F *T *D with blanks as "_"); "*" before any
// other character stays. The text is cut to 255 characters first, the result to 363: the
// fields as they are, for text typed into the editor.
[[nodiscard]] std::string expand_command(std::string_view text,
                                         const msgbase::MessageBaseState &base);
// The same for a command to run. Message fields are outside input: each one reaches the
// command interpreter as a value of its own (a sender named "x; rm -rf ~" or "$(reboot)"
// stays text in any quoting the command puts around the escape); numbers are written in.
[[nodiscard]] platform::ShellCommand expand_shell_command(std::string_view text,
                                                          const msgbase::MessageBaseState &base);

// The macro of `key` from BREVMACR.DEF ("|" is Enter), expanded and cut to 255 characters,
// replacing what `typeahead` held: 1 found, 0 no line for the key, -1 no file (after its
// message).
[[nodiscard]] int run_macro(int key, const msgbase::MessageBaseState &base, std::string &typeahead);

} // namespace writer
