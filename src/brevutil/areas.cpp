// brevutil areas [list]: the area table as brevora loads it, one area per line.
// brevutil areas add TAG: a new area line with its attribute bits worked out.
#include <cstdio>
#include <string>

#include "brevutil/base_access.h"
#include "config/config_check.h"
#include "demo/new_base.h"
#include "platform/ascii.h"

namespace app::brevutil {
namespace {

// Printed for bad arguments of add as well as for an unknown word after "areas", both with exit
// status 2.
constexpr const char *areas_usage =
    "usage: brevutil areas [list]\n"
    "       brevutil areas add NAME [--net|--local] [--number N] [--max N] [--address ADDR]\n";

// Bit 0 stands leftmost, the reverse of the hexadecimal column beside it: 0x0005 gives "X-X"
// followed by thirteen dashes.
std::string attribute_bits(std::uint16_t attr) {
    std::string s(16, '-');
    for (int i = 0; i < 16; ++i)
        if (attr & (1u << i))
            s[static_cast<std::size_t>(i)] = 'X';
    return s;
}

// Status 3 means the base could not be opened, which open_base has reported already. The add
// command uses the same 3, with 2 for wrong arguments and 1 for a refused or failed change.
int list_areas(const Options &options) {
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

// The starting values are those of a bare "areas add NAME": an echo area whose number and address
// are worked out later, once the base is open.
struct NewArea {
    std::string name;
    std::uint16_t attr = area_bits_echo;
    std::uint16_t number = 0; // 0: the first free one
    std::uint16_t max_msgs = 0;
    std::string address; // empty: the first ADDRESS, for echo areas
};

std::optional<std::uint16_t> small_number(const std::string &text, unsigned highest) {
    // The digit test refuses signs and blanks that stoul would accept, and the five-character
    // limit keeps the value at 99999 or less, so stoul cannot overflow. "65536" gets past this
    // line and fails the range test below. Zero is let through; callers that cannot use it must
    // check.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    const unsigned v = static_cast<unsigned>(std::stoul(text));
    return v <= highest ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(v))
                        : std::nullopt;
}

bool parse_add_arguments(const std::vector<std::string> &args, NewArea &a) {
    // Starts at 1 because args[0] is the word "add".
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &s = args[i];
        const bool valued = s == "--number" || s == "--max" || s == "--address";
        // Checked once for all options with a value, so that each ++i below stays inside the list.
        if (valued && i + 1 >= args.size())
            return false;
        if (s == "--net") {
            // --net and --local both set the whole attribute, so the last one given wins.
            a.attr = area_bits_netmail;
        } else if (s == "--local") {
            a.attr = area_bits_local;
        } else if (s == "--number") {
            auto n = small_number(args[++i], 4095);
            // Zero is refused because in NewArea it means that a number is still to be chosen.
            if (!n || *n == 0)
                return false;
            a.number = *n;
        } else if (s == "--max") {
            auto n = small_number(args[++i], 65535);
            if (!n)
                return false;
            a.max_msgs = *n;
        } else if (s == "--address") {
            // Taken as typed; area_address checks it once the configuration is known.
            a.address = args[++i];
        } else if (!s.starts_with("--") && a.name.empty()) {
            // The first bare word is the name. A second one falls through to the refusal, as does
            // an unknown option.
            a.name = s;
        } else {
            return false;
        }
    }
    // name_problem relies on this, as it looks at the first character without testing for an empty
    // name.
    return !a.name.empty();
}

// A name ends at the first comma of its line, and an echo tag travels in AREA lines,
// where a blank would end it.
const char *name_problem(const NewArea &a) {
    // Counted in bytes: 60 pass, 61 do not. The returned texts are endings to "the name ...", as
    // add_area prints them.
    if (a.name.size() > 60)
        return "is longer than 60 characters";
    if (a.name.front() == ';' || a.name.front() == ' ')
        return "may not start with \";\" or a blank";
    for (char c : a.name) {
        // Without the cast, bytes from 128 up would be negative where char is signed, and would be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 32 || c == 127 || c == ',')
            return "may not hold a comma or control characters";
        if (c == ' ' && (a.attr & msgbase::area_echo))
            return "is an echo tag and may not hold blanks";
    }
    return nullptr;
}

// Gives the lowest gap: with areas 1, 2 and 4 in the table the answer is 3. Zero means that all
// numbers up to 4095 are in use.
std::uint16_t first_free_number(const msgbase::AreaTable &table) {
    for (std::uint16_t n = 1; n <= 4095; ++n)
        if (!msgbase::find_area(table, n))
            return n;
    return 0;
}

// The address field: one of the configured addresses, or the first for an echo area.
std::optional<std::string> area_address(const ProgramState &state, const NewArea &a) {
    // There are three outcomes: a configured address as text, an empty string for a non-echo area
    // added without --address, and none when the area must be refused.
    const auto &own = state.own_addresses;
    std::optional<msgbase::NetAddress> want;
    if (!a.address.empty())
        want = parse_strict_address(a.address);
    else if (!(a.attr & msgbase::area_echo))
        return std::string();
    else if (!own.empty())
        want = own.front();
    if (!want)
        return std::nullopt;
    // The text is made from the configured entry that matched, not from what was typed.
    for (const auto &o : own)
        if (msgbase::same_node_and_point(o, *want)) {
            // Room for four unsigned numbers of ten digits, three separators and the closing zero,
            // 44 bytes in all. The point is written even when it is 0, as in "1:2/3.0".
            char text[48];
            std::snprintf(text, sizeof text, "%u:%u/%u.%u", o.zone, o.net, o.node, o.point);
            return std::string(text);
        }
    return std::nullopt;
}

int add_area(const Options &options, const std::vector<std::string> &args) {
    NewArea a;
    // Arguments and name are tested before the base is opened, so a typing mistake is reported
    // even where no configuration is found.
    if (!parse_add_arguments(args, a)) {
        std::fputs(areas_usage, stderr);
        return 2;
    }
    if (const char *problem = name_problem(a)) {
        std::fprintf(stderr, "brevutil areas add: the name %s\n", problem);
        return 2;
    }
    auto state = open_base(options);
    if (!state)
        return 3;
    // Letter case is ignored, so an existing "general" blocks "GENERAL".
    for (const auto &e : state->area_table.entries)
        if (platform::equal_nocase(e.name, a.name)) {
            std::fprintf(stderr, "brevutil areas add: area %u is named %s already\n",
                         static_cast<unsigned>(e.number), printable_field(e.name).c_str());
            return 1;
        }
    if (a.number == 0)
        a.number = first_free_number(state->area_table);
    // Catches both a --number already in the table and a search that found nothing free.
    if (a.number == 0 || msgbase::find_area(state->area_table, a.number)) {
        std::fprintf(stderr, "brevutil areas add: area number %u is taken\n",
                     static_cast<unsigned>(a.number));
        return 1;
    }
    const auto address = area_address(*state, a);
    if (!address) {
        // Without --address, none can only mean an empty address list, as the first address would
        // have matched itself.
        if (a.address.empty())
            std::fprintf(stderr, "brevutil areas add: the configuration has no ADDRESS line; an "
                                 "echo area needs one to send its mail from\n");
        else
            std::fprintf(stderr,
                         "brevutil areas add: %s is not one of the ADDRESS lines of "
                         "the configuration\n",
                         a.address.c_str());
        return 1;
    }
    const msgbase::AreaSettings settings = area_settings(*state);
    // When no area table is found, the configured file name beside the messages is used.
    const std::string file = msgbase::area_table_file(settings, state->base.current_path)
                                 .value_or(state->base.current_path + settings.areas_file);
    const std::string line = area_line(a.name, a.attr, a.max_msgs, a.number, *address);
    // The only write of the command; each check that can refuse the area comes before it.
    if (!append_area_line(file, line)) {
        std::fprintf(stderr, "brevutil areas add: could not write %s; it is as it was\n",
                     file.c_str());
        return 1;
    }
    std::printf("%s", line.c_str());
    // Only a warning, as the area has been added by now: with 200 total areas, number 201 gets the
    // note and the status is still 0.
    if (a.number > state->settings.total_areas)
        std::fprintf(stderr,
                     "brevutil areas add: TOTALAREAS is %u, so area %u keeps no "
                     "last-read pointer; raise it in the configuration\n",
                     static_cast<unsigned>(state->settings.total_areas),
                     static_cast<unsigned>(a.number));
    return 0;
}

int run_areas(const Options &options, const std::vector<std::string> &args) {
    // "list" followed by further words is not accepted and ends at the usage text.
    if (args.empty() || (args.size() == 1 && args[0] == "list"))
        return list_areas(options);
    if (args[0] == "add")
        return add_area(options, args);
    std::fputs(areas_usage, stderr);
    return 2;
}

// Constructing this object is what adds the command to the table, before main looks there, so it
// needs no other mention.
const Registration reg{{"areas",
                        "[list] | add NAME [--net|--local] [--number N] [--max N] [--address "
                        "ADDR]: print the area table as loaded, or add an area to it",
                        run_areas}};

} // namespace
} // namespace app::brevutil
