// Keyboard macros of the mini editor (BREVMACR.DEF) and the *-escapes that put the
// current message's fields into macro and command texts.
#pragma once

#include "msgbase/message_base.h"

#include <string>
#include <string_view>

namespace writer {

// Message fields are outside input: a command line gets each one shell-quoted, so a
// sender named "x; rm -rf ~" stays one word; text typed into the editor gets them as-is.
enum class Substitution { as_typed, shell_quoted };

// *# message number, *a area number, *N area name, *A the name with blanks as "_", *P the
// message path, *f *t *d from, to, date (*F *T *D with blanks as "_"); "*" before any
// other character stays. The text is cut to 255 characters first; typed results to 363.
[[nodiscard]] std::string expand_command(std::string_view text,
                                         const msgbase::MessageBaseState &base,
                                         Substitution how = Substitution::shell_quoted);

// The macro of `key` from BREVMACR.DEF ("|" is Enter), expanded and cut to 255 characters,
// replacing what `typeahead` held: 1 found, 0 no line for the key, -1 no file (after its
// message).
[[nodiscard]] int run_macro(int key, const msgbase::MessageBaseState &base, std::string &typeahead);

} // namespace writer
