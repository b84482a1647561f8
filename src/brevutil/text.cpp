// brevutil text AREA N: the bytes of one message text exactly as the reader gets them,
// cleaned (and rewritten in place) or decompressed as reading does; on a terminal with
// its controls escaped.
#include <cstdio>
#include <string>

#include "brevutil/base_access.h"
#include "msgbase/message_base.h"
#include "platform/environment.h"

namespace app::brevutil {
namespace {

int run_text(const Options &options, const std::vector<std::string> &args) {
    auto area = args.size() == 2 ? parse_area_number(args[0]) : std::nullopt;
    auto number = args.size() == 2 ? parse_message_number(args[1]) : std::nullopt;
    if (!area || !number) {
        std::fprintf(stderr, "usage: brevutil text AREA (1-4095) N (1-65535)\n");
        return 2;
    }
    auto state = open_base(options);
    if (!state)
        return 3;
    select_base_area(*state, *area);
    auto &base = state->base;
    // Reading clamps a number out of range to message 1; a script asked for this one.
    if (*number > base.message_count) {
        std::fprintf(stderr, "brevutil: area %u has no message %u\n", static_cast<unsigned>(*area),
                     static_cast<unsigned>(*number));
        return 1;
    }
    base.current_message = *number;
    if (!msgbase::read_header(base, false))
        return 1;
    auto text = msgbase::read_text(base);
    if (!text)
        return 1;
    // A file or a pipe gets the bytes exactly; a terminal would act on the controls of a
    // text from another system, so it is shown them escaped.
    if (platform::standard_output_is_terminal()) {
        const std::string shown = printable_text(*text);
        std::fwrite(shown.data(), 1, shown.size(), stdout);
    } else {
        std::fwrite(text->data(), 1, text->size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const Registration reg{{"text", "AREA N: write one message text to standard output", run_text}};

} // namespace
} // namespace app::brevutil
