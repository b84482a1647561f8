// brevutil areas: the area table as brevora loads it, one area per line.
#include <cstdio>
#include <string>

#include "brevutil/base_access.h"

namespace app::brevutil {
namespace {

std::string attribute_bits(std::uint16_t attr) {
    std::string s(16, '-');
    for (int i = 0; i < 16; ++i)
        if (attr & (1u << i))
            s[static_cast<std::size_t>(i)] = 'X';
    return s;
}

int run_areas(const Options &options, const std::vector<std::string> &args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: brevutil areas\n");
        return 2;
    }
    auto state = open_base(options);
    if (!state)
        return 3;
    std::printf("# number attr [bits] max_msgs address_index alias_index name\n");
    for (const auto &e : state->area_table.entries)
        std::printf("%u\t0x%04x\t[%s]\t%u\t%u\t%u\t%s\n", static_cast<unsigned>(e.number),
                    static_cast<unsigned>(e.attr), attribute_bits(e.attr).c_str(),
                    static_cast<unsigned>(e.max_msgs), static_cast<unsigned>(e.address_index),
                    static_cast<unsigned>(e.alias_index), printable_field(e.name).c_str());
    return 0;
}

const Registration reg{{"areas", "print the area table as loaded", run_areas}};

} // namespace
} // namespace app::brevutil
