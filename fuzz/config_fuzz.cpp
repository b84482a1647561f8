// The configuration parser and its checker on arbitrary bytes: the first byte chooses whether an
// application block is asked for.
#include "config/config.h"
#include "config/config_check.h"
#include "config/console.h"
#include "msgbase/reporter.h"
#include "platform/output.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static bool quiet = [] {
        platform::output_sink() = platform::silent_output_sink();
        msgbase::reporter().error = [](void *, std::string_view) {};
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    app::Configuration c;
    (void)app::parse_configuration(text, data[0] & 1 ? "point" : "", c);
    (void)app::check_configuration_text(text);
    return 0;
}
