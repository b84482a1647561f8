// A small pool of worker threads, started on first use and kept until exit. One run at a
// time: a run hands its indices out one by one through a shared counter, the caller
// takes part, and the last worker to leave wakes it.
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>

namespace platform {
namespace {

// More threads than this rarely pay for coding texts of a few kilobytes each.
constexpr unsigned most_workers = 31;

thread_local bool inside_job = false;

struct Pool {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t work = PTHREAD_COND_INITIALIZER;
    pthread_cond_t done = PTHREAD_COND_INITIALIZER;
    pthread_mutex_t run_lock = PTHREAD_MUTEX_INITIALIZER; // one run at a time
    std::vector<pthread_t> threads;
    bool started = false;
    bool stopping = false;
    unsigned limit = 0;

    // The current run.
    std::uint64_t generation = 0;
    void (*job)(void *, std::size_t) = nullptr;
    void *context = nullptr;
    std::size_t count = 0;
    unsigned helpers = 0; // workers asked to join this run
    unsigned joined = 0;
    unsigned active = 0; // workers inside the run now
    std::atomic<std::size_t> next{0};

    ~Pool() {
        pthread_mutex_lock(&lock);
        stopping = true;
        pthread_cond_broadcast(&work);
        pthread_mutex_unlock(&lock);
        for (pthread_t t : threads)
            pthread_join(t, nullptr);
    }
};

Pool &pool() {
    static Pool p;
    return p;
}

// Takes indices until none are left.
void take_indices(Pool &p, void (*job)(void *, std::size_t), void *context, std::size_t count) {
    for (;;) {
        std::size_t i = p.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= count)
            return;
        job(context, i);
    }
}

void *worker(void *arg) {
    Pool &p = *static_cast<Pool *>(arg);
    inside_job = true;
    std::uint64_t seen = 0;
    pthread_mutex_lock(&p.lock);
    for (;;) {
        while (!p.stopping && (p.generation == seen || p.joined >= p.helpers))
            pthread_cond_wait(&p.work, &p.lock);
        if (p.stopping)
            break;
        seen = p.generation;
        ++p.joined;
        ++p.active;
        auto job = p.job;
        void *context = p.context;
        std::size_t count = p.count;
        pthread_mutex_unlock(&p.lock);
        take_indices(p, job, context, count);
        pthread_mutex_lock(&p.lock);
        if (--p.active == 0)
            pthread_cond_signal(&p.done);
    }
    pthread_mutex_unlock(&p.lock);
    return nullptr;
}

unsigned machine_threads() {
    unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, most_workers + 1);
}

// The workers block the signals sent to the process (they inherit the mask they are
// started with): Ctrl-C, resizes and the like stay with the main thread, as before there
// were workers. A fault of their own still reaches its handler on them.
void start_workers(Pool &p) {
    p.started = true;
    sigset_t all, before;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        sigdelset(&all, fault);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    for (unsigned i = 1; i < machine_threads(); ++i) {
        pthread_t t;
        if (pthread_create(&t, nullptr, worker, &p) != 0)
            break;
        p.threads.push_back(t);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

unsigned parallel_width() {
    Pool &p = pool();
    pthread_mutex_lock(&p.lock);
    if (!p.started)
        start_workers(p);
    unsigned n = static_cast<unsigned>(p.threads.size()) + 1;
    if (p.limit != 0)
        n = std::min(n, p.limit);
    pthread_mutex_unlock(&p.lock);
    return n;
}

void parallel_set_limit(unsigned threads) {
    Pool &p = pool();
    pthread_mutex_lock(&p.lock);
    p.limit = threads;
    pthread_mutex_unlock(&p.lock);
}

void parallel_run(std::size_t count, void (*job)(void *, std::size_t), void *context) {
    if (count == 0)
        return;
    unsigned width = count > 1 && !inside_job ? parallel_width() : 1;
    if (width <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            job(context, i);
        return;
    }
    Pool &p = pool();
    pthread_mutex_lock(&p.run_lock);
    pthread_mutex_lock(&p.lock);
    p.job = job;
    p.context = context;
    p.count = count;
    p.next.store(0, std::memory_order_relaxed);
    p.helpers = static_cast<unsigned>(std::min<std::size_t>(width - 1, count - 1));
    p.joined = 0;
    ++p.generation;
    pthread_cond_broadcast(&p.work);
    pthread_mutex_unlock(&p.lock);

    inside_job = true;
    take_indices(p, job, context, count);
    inside_job = false;
    // Every index is taken; the workers still inside finish theirs, and no other joins
    // (one that joined late would take indices of the next run with this run's job).
    pthread_mutex_lock(&p.lock);
    p.helpers = 0;
    while (p.active > 0)
        pthread_cond_wait(&p.done, &p.lock);
    pthread_mutex_unlock(&p.lock);
    pthread_mutex_unlock(&p.run_lock);
}

} // namespace platform
