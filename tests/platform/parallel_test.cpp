// The pool runs each index once per run, run after run, and keeps nested runs and limits
// on the calling thread.
#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Parallel, runs_every_index_once_in_each_of_many_runs) {
    for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1000}}) {
        for (int run = 0; run < 200; ++run) {
            // The counters are atomic because the jobs may run on different threads. Each is
            // checked for exactly 1, which catches an index that was skipped as well as one that
            // ran twice.
            std::vector<std::atomic<int>> seen(count);
            platform::parallel_for(count, [&](std::size_t i) { seen[i].fetch_add(1); });
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(seen[i].load(), 1) << "count " << count << " run " << run;
        }
    }
}

TEST(Parallel, a_run_inside_a_job_stays_on_its_thread) {
    std::atomic<int> total{0};
    platform::parallel_for(8, [&](std::size_t) {
        const auto self = std::this_thread::get_id();
        // The inner run must finish on the thread of its outer job. The 8 outer jobs with 4 inner
        // ones each give the total of 32.
        platform::parallel_for(4, [&](std::size_t) {
            EXPECT_EQ(std::this_thread::get_id(), self);
            total.fetch_add(1);
        });
    });
    EXPECT_EQ(total.load(), 32);
}

TEST(Parallel, a_limit_of_one_runs_on_the_caller) {
    platform::parallel_set_limit(1);
    const auto self = std::this_thread::get_id();
    // A plain int is enough here, because with a limit of one only the calling thread touches it.
    int done = 0;
    platform::parallel_for(50, [&](std::size_t) {
        EXPECT_EQ(std::this_thread::get_id(), self);
        ++done;
    });
    // The limit outlasts the run, so it is set back for the tests that follow.
    platform::parallel_set_limit(0);
    EXPECT_EQ(done, 50);
}

} // namespace
