/*
 * Runs one job at a time on a pthread: start waits for the previous job, stores the new one in
 * job_ and creates the thread; wait joins it.
 */
#include "platform/background.h"

namespace platform {

void *BackgroundJob::run(void *self) {
    static_cast<BackgroundJob *>(self)->job_();
    return nullptr;
}

void BackgroundJob::start(std::function<void()> job) {
    // The old thread must have ended before job_ is overwritten, because it runs from that same
    // member.
    wait();
    job_ = std::move(job);
    if (pthread_create(&thread_, nullptr, run, this) == 0) {
        running_ = true;
        return;
    }
    // running_ is still false here, so a later wait has no thread to join.
    job_();
}

void BackgroundJob::wait() {
    if (!running_)
        return;
    pthread_join(thread_, nullptr);
    running_ = false;
}

} // namespace platform
