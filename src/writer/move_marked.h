// Moving, copying or forwarding many messages of the current area into another area in one
// step, with one form, one question and a count.
#pragma once

#include "writer/move_message.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace writer {

struct MarkedMoved {
    std::vector<std::uint16_t> moved; // the sources whose copies were stored
    std::size_t originals_deleted = 0;
    std::size_t unreadable = 0; // sources skipped: their text could not be read
    bool failed = false;        // nothing counts: a copy could not be stored
    bool full = false;          // the target area had no room for all of them
    bool stopped = false;       // Escape ended it early; what was copied counts
};

// Copies the messages `numbers` of the current area into `target_area` as the choices say
// (the carbon choice aside), storing and syncing all copies before the originals are
// marked deleted; comes back to the current area and message.
[[nodiscard]] MarkedMoved move_messages_to(MoveContext &ctx, const MoveChoices &choices,
                                           std::span<const std::uint16_t> numbers,
                                           std::uint16_t target_area);

// The form (target area, forward, delete original: `choices` gives the first answers),
// one question with the count, the move, then a note of what was done. The sources whose
// copies were stored.
[[nodiscard]] std::vector<std::uint16_t> move_marked_dialog(MoveContext &ctx, MoveChoices choices,
                                                            std::span<const std::uint16_t> numbers,
                                                            const char *title);

} // namespace writer
