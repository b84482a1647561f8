// The console interpreter over arbitrary bytes (message texts are remote input), cut into
// pieces so sequences straddle writes, and the terminal input decoder over the same bytes.
#include "platform/terminal_headless.h"
#include "platform/terminal_input.h"
#include "ui/ansi_console.h"
#include "ui/screen.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check_cursor() {
    const ui::Screen &s = ui::screen();
    if (s.cursor_col < 0 || s.cursor_col >= s.width || s.cursor_row < 0 || s.cursor_row >= s.height)
        __builtin_trap();
}

void decode_all(std::string_view bytes) {
    while (!bytes.empty()) {
        platform::DecodedInput d = platform::decode_input(bytes, false);
        if (d.consumed <= 0 || static_cast<std::size_t>(d.consumed) > bytes.size())
            __builtin_trap();
        bytes.remove_prefix(static_cast<std::size_t>(d.consumed));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static bool started = [] {
        ui::screen_open(platform::headless::start(80, 25));
        return true;
    }();
    static_cast<void>(started);
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        ui::console_write(bytes.substr(at, piece));
        check_cursor();
    }
    decode_all(bytes);
    return 0;
}
