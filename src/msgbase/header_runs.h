// One change made to many messages of an area at once (the reader's marked messages):
// consecutive numbers go in runs, each run under one write lock with its records read
// again under it, exactly as change_header does for one record.
#pragma once

#include "msgbase/header_change.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace msgbase {

// Told after each run; false stops before the next one.
struct RunProgress {
    void *context = nullptr;
    bool (*after_run)(void *context, std::size_t done, std::size_t total) = nullptr;
};

struct HeadersChanged {
    std::size_t done = 0;    // messages the change was applied to (written)
    std::size_t altered = 0; // of them, those the change altered (a Keep one is left as is)
    bool failed = false;     // a run could not be written (after its message)
    bool stopped = false;    // progress asked to stop
};

// `numbers` ascending, without repeats; numbers past the area's end are not written.
[[nodiscard]] HeadersChanged change_headers(const std::string &path, std::uint16_t area,
                                            std::span<const std::uint16_t> numbers,
                                            const HeaderChange &change, RunProgress progress = {});

} // namespace msgbase
