// The fixed texts every stored message shares: what other readers and trackers look for.
#pragma once

namespace writer {

inline constexpr const char *tear_line = "\r\n--- MORB/Brv 1.17\r\n";
inline constexpr const char *origin_label = " * Origin: ";

} // namespace writer
