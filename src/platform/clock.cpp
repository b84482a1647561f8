// The system clock behind the Clock record.
#include "platform/clock.h"

#include <ctime>

namespace platform {
namespace {

std::int64_t real_now() {
    return static_cast<std::int64_t>(::time(nullptr));
}

// The monotonic clock does not jump when the system date is changed, so differences between two
// readings stay usable as durations.
std::uint64_t real_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 +
           static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

LocalTime real_local_time() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    LocalTime t = to_local_time(ts.tv_sec);
    // to_local_time works in whole seconds, so the hundredths come from the same reading:
    // 987654321 ns gives 98.
    t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    return t;
}

std::uint32_t real_ticks() {
    // Multiplying before dividing keeps the fraction of 18.2: 10000 ms give 182 ticks. The cast
    // keeps the low 32 bits, so the counter wraps.
    return static_cast<std::uint32_t>(real_ms() * 182 / 10000);
}

void real_sleep_ms(int ms) {
    struct timespec ts {
        ms / 1000, (ms % 1000) * 1000000L
    };
    // A signal ends nanosleep early and leaves the rest in ts, so the repeat sleeps only what
    // remains.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void real_sleep_one_second() {
    real_sleep_ms(1000);
}

} // namespace

LocalTime to_local_time(std::int64_t seconds) {
    time_t s = static_cast<time_t>(seconds);
    struct tm tm {};
    localtime_r(&s, &tm);
    LocalTime t;
    // struct tm counts years from 1900 and months from 0: 126 and 0 become 2026 and 1.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.weekday = tm.tm_wday;
    return t;
}

Clock real_clock() {
    return Clock{real_now, real_local_time,       real_ticks,
                 real_ms,  real_sleep_one_second, real_sleep_ms};
}

Clock &clock() {
    static Clock c = real_clock();
    return c;
}

} // namespace platform
