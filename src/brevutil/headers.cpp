// brevutil headers AREA: one line per message of an area, tab-separated, as stored.
#include <cstdio>
#include <string>

#include "brevutil/base_access.h"
#include "msgbase/message_base.h"

namespace app::brevutil {
namespace {

// Writes six columns: number, attributes, from, to, subject and date. The four stored texts pass
// through printable_field first.
void print_header(std::uint16_t n, const msgbase::MessageHeader &h) {
    std::printf("%u\t%s\t%s\t%s\t%s\t%s\n", static_cast<unsigned>(n),
                msgbase::header_attribute_picture(h).c_str(), printable_field(h.from).c_str(),
                printable_field(h.to).c_str(), printable_field(h.subj).c_str(),
                printable_field(h.date).c_str());
}

int run_headers(const Options &options, const std::vector<std::string> &args) {
    // A wrong count of arguments and a bad area number both leave the optional empty, so one test
    // covers the two.
    auto area = args.size() == 1 ? parse_area_number(args[0]) : std::nullopt;
    if (!area) {
        std::fprintf(stderr, "usage: brevutil headers AREA (1-4095)\n");
        return 2;
    }
    auto state = open_base(options);
    if (!state)
        return 3;
    // The area has to be selected before message_count is read, because the count belongs to the
    // selected area.
    select_base_area(*state, *area);
    const auto &base = state->base;
    // An empty area is a success with no output, and its header file is not opened for a scan.
    if (base.message_count == 0)
        return 0;
    auto scan = msgbase::header_scan_open(base.current_path, *area);
    if (!scan)
        return 1;
    int rc = 0;
    msgbase::MessageHeader h;
    // The counter is wider than the 16-bit message numbers: with 65535 messages a 16-bit one would
    // wrap to 0 and the loop would not end.
    for (unsigned n = 1; n <= base.message_count; ++n) {
        if (!msgbase::header_scan_read(*scan, static_cast<std::uint16_t>(n), h)) {
            // The scan says nothing when the record stays locked or the file ends early.
            std::fprintf(stderr,
                         "brevutil: can't read the header of message %u from %s (locked by "
                         "another program, or the file is shorter)\n",
                         n, msgbase::header_file_name(base.current_path, *area).c_str());
            rc = 1;
            // Leaves the loop rather than the function, so that the scan is still closed. The
            // lines printed before the failure stay, and the exit code 1 tells a script that the
            // list is incomplete.
            break;
        }
        print_header(static_cast<std::uint16_t>(n), h);
    }
    msgbase::header_scan_close(*scan);
    return rc;
}

const Registration reg{{"headers", "AREA: list the message headers of an area", run_headers}};

} // namespace
} // namespace app::brevutil
