#pragma once
// printf-style text into a std::string of whatever length it needs.
#include <cstdio>
#include <string>

namespace platform {

template <typename... Args> [[nodiscard]] std::string format(const char *fmt, Args... args) {
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
    return out;
}

} // namespace platform
