// The selective search: a criteria dialog (sender, addressee, subject, up to four body
// texts, and the Exclude, Personal, Match any and Backwards flags), kept in the session's
// criteria record for the whole run so that "next match" reuses it.
#pragma once

#include "reader/search_results.h"
#include "reader/session.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace reader {

// F6 (again off), Ctrl-L (again on) and Ctrl-F6 (again and reverse on). The found
// message, or the message current at the start after "Complete." (its header read
// again); the caller makes the result current. A list search leaves the message picked
// from its list in `pick` (when given) for the caller to enter, and returns the current one.
[[nodiscard]] std::uint16_t search_messages(Session &s, bool again, bool reverse,
                                            std::optional<SearchPick> *pick = nullptr);

// The criteria dialog, then every message of the current area that matches it, ascending;
// the current message stays. Empty when nothing matched, none on Escape in the dialog or a
// pattern that cannot be read (said there); a key that stops the search keeps what was
// found until then.
[[nodiscard]] std::optional<std::vector<std::uint16_t>> search_all_matches(Session &s);

} // namespace reader
