// One piece of work run on a second thread while the caller goes on: for waits on the
// disk (freeing the blocks of a large deleted file) that the caller need not sit through.
#pragma once

#include <functional>

#include <pthread.h>

namespace platform {

class BackgroundJob {
  public:
    BackgroundJob() = default;
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;
    ~BackgroundJob() {
        wait();
    }

    // Waits for the job before, then starts this one; a job that cannot be given a
    // thread runs at once.
    void start(std::function<void()> job);
    // Returns once the job has ended (at once when there is none).
    void wait();

  private:
    static void *run(void *self);

    std::function<void()> job_;
    pthread_t thread_{};
    bool running_ = false;
};

} // namespace platform
