// Messages with every header field the scans and lists compare, appended to a fixture's
// base, and the keys typed ahead that a finished wait leaves behind.
#pragma once

#include "reader_fixture.h"

#include <string>
#include <utility>

namespace reader_test {

using Made = test_support::TestMessage;

inline void add_made(Fixture &f, std::uint16_t area, const Made &m) {
    ASSERT_TRUE(test_support::append_test_message(f.dir, area, m));
}

inline void drop_waiting_keys() {
    while (ui::key_waiting())
        (void)ui::get_key();
}

// The position after the frame's character that begins a screen row (UTF-8 text).
inline std::size_t after_frame(const std::string &screen, std::size_t row_start) {
    std::size_t at = row_start + 1;
    while (at < screen.size() && (static_cast<unsigned char>(screen[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// The first and last numbers of the lines "NNNNN ..." of a recorded list screen.
inline std::pair<int, int> listed_range(const std::string &screen) {
    int first = 0, last = 0;
    std::size_t at = 0;
    while ((at = screen.find('\n', at)) != std::string::npos) {
        ++at;
        const std::size_t start = after_frame(screen, at);
        if (start + 6 > screen.size() || screen[start + 5] != ' ')
            continue;
        int n = 0;
        bool digits = true;
        for (std::size_t i = 0; i < 5; ++i) {
            const char c = screen[start + i];
            digits = digits && c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        if (!digits)
            continue;
        if (first == 0)
            first = n;
        last = n;
    }
    return {first, last};
}

} // namespace reader_test
