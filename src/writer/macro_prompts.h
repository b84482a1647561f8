// The two small prompts every writing screen uses: a one-line text answer (" Answer or
// Die ") and a yes/no question (" Yes or No ").
#pragma once

#include "platform/charset.h"

#include <string>
#include <string_view>

namespace writer {

// The entered text without trailing blanks; empty unless the field was left with F10 or
// Enter. The width is held to 76, the prompt to 76 characters. `kind` is a form field
// type: 'a' as typed, 'A' capitals, 'N' digits. The text is typed in `set` (none: code
// page 437), for answers that go into a message.
[[nodiscard]] std::string answer_or_die(std::string_view prompt, int width,
                                        std::string_view start = {}, char kind = 'a',
                                        const platform::Charset *set = nullptr);

// Enter, Escape, 'N' or 'Y' (letters in either case); other keys are ignored. The prompt
// may hold line breaks. Leaves the editor's help topic current.
[[nodiscard]] int yes_no(std::string_view prompt);

} // namespace writer
