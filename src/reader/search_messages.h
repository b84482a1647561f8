// The selective search: a criteria dialog (sender, addressee, subject, up to four body
// texts, and the Exclude, Personal, Match any and Backwards flags), kept for the whole
// run so that "next match" reuses it.
#pragma once

#include "reader/search_results.h"
#include "reader/session.h"

#include <array>
#include <cstdint>
#include <optional>

namespace reader {

// Form buffers: each holds its field's characters and a terminator; flags "X" or "-".
struct SearchCriteria {
    std::array<char, 36> from{};
    std::array<char, 36> to{};
    std::array<char, 64> subj{};
    std::array<std::array<char, 79>, 4> body{};
    std::array<char, 2> exclude{'-', 0};
    std::array<char, 2> personal{'-', 0};
    std::array<char, 2> match_any{'-', 0};
    std::array<char, 2> backwards{'-', 0};
    // Areas to search ("ALL" or numbers) and plain texts or regular expressions: either
    // makes the search list what it finds.
    std::array<char, 31> areas{};
    std::array<char, 2> regex{'-', 0};
};

[[nodiscard]] SearchCriteria &search_criteria();

// F6 (again off), Ctrl-L (again on) and Ctrl-F6 (again and reverse on). The found
// message, or the message current at the start after "Complete." (its header read
// again); the caller makes the result current. A list search leaves the message picked
// from its list in `pick` (when given) for the caller to enter, and returns the current one.
[[nodiscard]] std::uint16_t search_messages(Session &s, bool again, bool reverse,
                                            std::optional<SearchPick> *pick = nullptr);

} // namespace reader
