// brevutil stats AREA: the echo breakdown of a whole area as plain text, for scripts; the
// counts are those of the breakdown on the screen.
#include <cstdio>
#include <string>

#include "brevutil/base_access.h"
#include "platform/output.h"
#include "tools/echo_breakdown.h"

namespace app::brevutil {
namespace {

int run_stats(const Options &options, const std::vector<std::string> &args) {
    auto area = args.size() == 1 ? parse_area_number(args[0]) : std::nullopt;
    if (!area) {
        std::fprintf(stderr, "usage: brevutil stats AREA (1-4095)\n");
        return 2;
    }
    auto state = open_base(options);
    if (!state)
        return 3;
    select_base_area(*state, *area);
    msgbase::MessageBaseState &base = state->base;
    tools::Breakdown b;
    if (base.message_count > 0) {
        // The coder's lines for Packed texts are drawn for a screen; a script has none.
        const platform::OutputSink sink = platform::output_sink();
        platform::output_sink() = platform::silent_output_sink();
        b = tools::scan_breakdown(base, 1, base.message_count);
        platform::output_sink() = sink;
    }
    tools::sort_breakdown(b);
    char head[256];
    std::snprintf(head, sizeof head, "Summary of echo area #%u  \"%s\":\nScanned %lu msgs\n\n",
                  unsigned{base.current_area}, base.current_area_entry.name.c_str(),
                  static_cast<unsigned long>(b.scanned));
    // Texts come from other systems: the plain filter keeps their controls off the terminal.
    std::string report = platform::plain_text(head + tools::breakdown_tables(b, "\n", true));
    bool written = std::fwrite(report.data(), 1, report.size(), stdout) == report.size() &&
                   std::fflush(stdout) == 0;
    if (!written) {
        std::fprintf(stderr, "brevutil stats: can't write the report\n");
        return 1;
    }
    return 0;
}

const Registration reg{{"stats", "AREA: the echo breakdown of an area as plain text", run_stats}};

} // namespace
} // namespace app::brevutil
