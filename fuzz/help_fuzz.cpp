// Feeds arbitrary bytes to the help index builder and reads every topic back.
#include "ui/help_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    for (const auto &topic : ui::help_parse_index(text)) {
        auto lines = ui::help_topic_lines(text, topic);
        if (lines.size() > static_cast<std::size_t>(topic.rows))
            __builtin_trap();
    }
    return 0;
}
