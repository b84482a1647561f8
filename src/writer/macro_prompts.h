// The two small prompts every writing screen uses: a one-line text answer (" Answer or
// Die ") and a yes/no question (" Yes or No ").
#pragma once

#include <string>
#include <string_view>

namespace writer {

// The entered text without trailing blanks; empty unless the field was left with F10 or
// Enter. The width is held to 76, the prompt to 76 characters. `kind` is a form field
// type: 'a' as typed, 'A' capitals, 'N' digits.
[[nodiscard]] std::string answer_or_die(std::string_view prompt, int width,
                                        std::string_view start = {}, char kind = 'a');

// Enter, Escape, 'N' or 'Y' (letters in either case); other keys are ignored. The prompt
// may hold line breaks. Leaves the editor's help topic current.
[[nodiscard]] int yes_no(std::string_view prompt);

} // namespace writer
