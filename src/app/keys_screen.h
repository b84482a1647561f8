// The key screen that brevutil keys shows (run as brevora --keys).
#pragma once

namespace app {

// 0 after Esc twice; 1 when standard input and output are not a terminal (already said).
[[nodiscard]] int run_keys_screen();

} // namespace app
