// Work spread over the machine's cores: one call runs a job for every index below a count,
// on worker threads kept for the rest of the run and on the calling thread, and returns
// when all are done. For coding many message texts at once (packing on import, unpacking
// for a search); the jobs touch only what their index names.
#pragma once

#include <cstddef>

namespace platform {

// The threads a run may use, the calling one included (1 where no worker can be started).
[[nodiscard]] unsigned parallel_width();

// Runs job(context, i) for each i below count; the order among indices is not kept. A
// call from inside a job runs its indices on the calling thread.
void parallel_run(std::size_t count, void (*job)(void *context, std::size_t i), void *context);

template <typename Job> void parallel_for(std::size_t count, Job &&job) {
    parallel_run(
        count, [](void *c, std::size_t i) { (*static_cast<Job *>(c))(i); },
        static_cast<void *>(&job));
}

// At most this many threads, whatever the machine has (0 lifts the limit); for tests and
// for the sysop who wants cores kept free.
void parallel_set_limit(unsigned threads);

} // namespace platform
