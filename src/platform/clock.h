// Date, time, a tick counter and the one-second sleep of the access retries. Tests swap
// the record's functions so waits cost nothing.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0;  // e.g. 2026
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0; // 0 = Sunday
    int hundredths = 0;
};

struct Clock {
    std::int64_t (*now)();           // seconds since 1970
    LocalTime (*local_time)();       // the local date and time now
    std::uint32_t (*ticks)();        // 18.2 per second, as the BIOS counter
    std::uint64_t (*milliseconds)(); // monotonic
    void (*sleep_one_second)();
    void (*sleep_ms)(int ms);
};

// The clock in use; real by default.
Clock &clock();
[[nodiscard]] Clock real_clock();
[[nodiscard]] LocalTime to_local_time(std::int64_t seconds);

} // namespace platform
