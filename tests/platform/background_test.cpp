// A job on the second thread: what it did is seen once waited for, and a new job never
// starts while the last one runs.
#include "platform/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(BackgroundJob, jobs_run_one_after_another_and_are_waited_for) {
    std::atomic<int> running{0};
    int most = 0, done = 0;
    {
        platform::BackgroundJob job;
        for (int i = 0; i < 3; ++i) {
            job.start([&] {
                most = std::max(most, ++running);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                --running;
                ++done;
            });
        }
        job.wait();
        EXPECT_EQ(done, 3);
        job.wait(); // nothing left: returns at once
        job.start([&] { ++done; });
    } // the destructor waits too
    EXPECT_EQ(done, 4);
    EXPECT_EQ(most, 1);
}
