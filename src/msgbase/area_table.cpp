// MSGAREAS.MRB: a name up to the first comma, five numeric tokens split by blanks and
// commas, then comma fields of which the fifth is the area's address and the sixth its
// alias. The BBS owns the format; fields this program does not read are skipped exactly.
#include "msgbase/area_table.h"

#include <cstdio>

#include "msgbase/reporter.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace msgbase {
namespace {

constexpr std::size_t max_line = 254;
constexpr std::uint16_t highest_area_number = 4095;

// Lines as text mode reads them: CR LF ends a line, byte 26 ends the file, and a line
// longer than the line buffer is read as several.
std::vector<std::string_view> table_lines(std::string_view text) {
    auto eof = text.find('\x1a');
    if (eof != std::string_view::npos)
        text = text.substr(0, eof);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Runs at least once, so an empty line gives one empty piece; 600 characters give pieces
        // of 254, 254 and 92.
        do {
            lines.push_back(line.substr(0, max_line));
            line = line.size() > max_line ? line.substr(max_line) : std::string_view();
        } while (!line.empty());
    }
    return lines;
}

// Serves both the count and the reading in parse_areas, so the two agree. Only a ';' in the first
// column makes a comment.
bool is_area_line(std::string_view line) {
    return !line.empty() && line.front() != ';';
}

// Leading decimal digits after any white space, as the C library reads them; anything
// else is 0.
std::uint16_t leading_number(std::string_view s) {
    auto digits = s.find_first_not_of(" \t\n\v\f\r");
    s = digits == std::string_view::npos ? std::string_view() : s.substr(digits);
    std::uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        // Cut to 16 bits at each digit, so a large number wraps and v itself cannot overflow:
        // "70000" gives 4464.
        v = (v * 10 + static_cast<std::uint32_t>(c - '0')) & 0xffff;
    }
    return static_cast<std::uint16_t>(v);
}

bool is_separator(char c) {
    return c == ' ' || c == ',';
}

// Takes the next token; `rest` continues after the character that ended it.
std::string_view next_token(std::string_view &rest) {
    std::size_t i = 0;
    // A run of blanks and commas counts as one separator here, so an empty numeric field is passed
    // over and the next one takes its place.
    while (i < rest.size() && is_separator(rest[i]))
        ++i;
    std::size_t start = i;
    while (i < rest.size() && !is_separator(rest[i]))
        ++i;
    std::string_view token = rest.substr(start, i - start);
    // Drops just the one character that ended the token, so empty fields after the numbers keep
    // their place: from "0,,b" the rest is ",b", which comma_fields splits into an empty field and
    // "b".
    rest = i < rest.size() ? rest.substr(i + 1) : std::string_view();
    return token;
}

std::vector<std::string_view> comma_fields(std::string_view rest) {
    std::vector<std::string_view> fields;
    for (;;) {
        auto comma = rest.find(',');
        fields.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        rest = rest.substr(comma + 1);
    }
}

NetAddress parse_address(std::string_view s) {
    NetAddress a;
    a.zone = leading_number(s);
    auto take = [&s](char sep, std::uint16_t &part) {
        auto at = s.find(sep);
        if (at == std::string_view::npos) {
            // A missing separator empties the text, so the parts after it keep their defaults:
            // "5/7" without a ':' sets only the zone, to 5.
            s = {};
            return;
        }
        s = s.substr(at + 1);
        part = leading_number(s);
    };
    take(':', a.net);
    take('/', a.node);
    take('.', a.point);
    return a;
}

// The index counts from 1, as 0 stands for no match; looking at 255 addresses at most keeps it
// within the byte.
std::uint8_t address_index_of(const NetAddress &a, const std::vector<NetAddress> &own) {
    for (std::size_t i = 0; i < own.size() && i < 255; ++i)
        if (same_node_and_point(a, own[i]))
            return static_cast<std::uint8_t>(i + 1);
    return 0;
}

std::uint8_t alias_index_of(std::string_view alias, const std::vector<std::string> &names) {
    for (std::size_t i = 0; i < names.size() && i < 255; ++i)
        if (platform::equal_nocase(alias, names[i]))
            return static_cast<std::uint8_t>(i + 1);
    return 0;
}

// The line "Chat,3,200,5,0,0,a,b,c,d,1:2/3,Bob" gives name "Chat", attr 3, max_msgs 200 and number
// 5; two tokens are passed over, and of the comma fields left, [4] is "1:2/3" and [5] is "Bob".
AreaEntry parse_area_line(std::string_view line, const AreaSettings &settings) {
    AreaEntry e;
    auto comma = line.find(',');
    e.name = std::string(line.substr(0, comma));
    std::string_view rest =
        comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    // The token calls must stay in this order, one for each token, since each moves `rest` on.
    e.attr = leading_number(next_token(rest));
    e.max_msgs = leading_number(next_token(rest));
    e.number = leading_number(next_token(rest));
    // Numbers beyond three hex digits name no files; such a line can never be selected.
    if (e.number > highest_area_number)
        e.number = 0;
    (void)next_token(rest);
    (void)next_token(rest);
    auto fields = comma_fields(rest);
    // An address that is not among our own gives 0, and follow_area_attributes then leaves the
    // current address as it was.
    if (fields.size() > 4 && !fields[4].empty())
        e.address_index = address_index_of(parse_address(fields[4]), settings.own_addresses);
    if (fields.size() > 5 && !fields[5].empty())
        e.alias_index = alias_index_of(fields[5], settings.user_names);
    return e;
}

void report_name_memory(std::uint16_t area) {
    char text[64];
    std::snprintf(text, sizeof text, " No memory for name of area %u", static_cast<unsigned>(area));
    report_error(text);
    platform::clock().sleep_one_second();
}

std::optional<std::string> find_table_file(const AreaSettings &settings,
                                           const std::string &message_path) {
    bool has_path = platform::name_has_path(settings.areas_file);
    // Joined as it stands, so a message_path that names a folder must end in its separator.
    std::string name = has_path ? settings.areas_file : message_path + settings.areas_file;
    if (platform::file_exists(name))
        return name;
    // A name with a path means that one file; only a bare name is looked for further, through
    // find_on_path.
    if (has_path)
        return std::nullopt;
    return platform::find_on_path(settings.areas_file);
}

} // namespace

AreaEntry default_area_entry(std::uint16_t number) {
    return AreaEntry{"Unknown", area_private | area_public, 0, number, 0, 0};
}

AreaTable parse_areas(std::string_view text, const AreaSettings &settings) {
    AreaTable table;
    auto lines = table_lines(text);
    // Counts before storing, so room is reserved once and a table too large is refused before any
    // line is parsed.
    std::size_t count = 0;
    for (auto line : lines)
        count += is_area_line(line) ? 1 : 0;
    if (!platform::allocation_fits((count + 1) * sizeof(AreaEntry))) {
        report_error(" No memory for areas ");
        table.problem = "No memory for the area table";
        return table;
    }
    table.entries.reserve(count);
    for (auto line : lines) {
        if (!is_area_line(line))
            continue;
        AreaEntry e = parse_area_line(line, settings);
        if (!platform::allocation_fits(e.name.size() + 1)) {
            report_name_memory(e.number);
            // No half table is handed out: the entries read so far go, and `problem` tells the
            // caller why.
            release_areas(table);
            table.problem = "No memory for the area table";
            return table;
        }
        table.entries.push_back(std::move(e));
    }
    return table;
}

std::optional<std::string> area_table_file(const AreaSettings &settings,
                                           const std::string &message_path) {
    return find_table_file(settings, message_path);
}

AreaTable load_areas(const AreaSettings &settings, const std::string &message_path) {
    auto name = find_table_file(settings, message_path);
    // A missing table is told only through `problem`; one that was found but cannot be read is
    // also reported at once.
    if (!name) {
        AreaTable none;
        none.problem = "Area table " + settings.areas_file + " not found";
        return none;
    }
    auto text = platform::read_whole_file(*name);
    if (!text) {
        report_error(" Can't open MSGAREAS.MRB ");
        AreaTable none;
        none.problem = "Can't read the area table " + *name;
        return none;
    }
    return parse_areas(*text, settings);
}

void release_areas(AreaTable &table) {
    table.entries.clear();
    table.entries.shrink_to_fit();
}

// With duplicate numbers the first line of the table wins. The pointer goes into table.entries, so
// it must not be used after release_areas or a reload.
const AreaEntry *find_area(const AreaTable &table, std::uint16_t number) {
    for (const auto &e : table.entries)
        if (e.number == number)
            return &e;
    return nullptr;
}

std::uint16_t highest_area(const AreaTable &table) {
    std::uint16_t high = 0;
    for (const auto &e : table.entries)
        high = e.number > high ? e.number : high;
    return high;
}

namespace {

void follow_area_attributes(const AreaEntry &e, const AreaSettings &s, Identity &identity) {
    const auto &names = s.user_names;
    // The area's own alias goes first, even with no_track set: index 2 means names[1], and an
    // index past the names is ignored. Otherwise areas with area_real take names[0] and the others
    // names[1]; with no_track or fewer than two names the current name stays.
    if (e.alias_index != 0 && e.alias_index <= names.size())
        identity.current_user_name = names[e.alias_index - 1u];
    else if (!s.no_track && names.size() > 1)
        identity.current_user_name = (e.attr & area_real) ? names[0] : names[1];
    if (e.address_index != 0 && e.address_index <= s.own_addresses.size())
        identity.current_address = s.own_addresses[e.address_index - 1u];
}

} // namespace

bool select_area(const AreaTable &table, const AreaSettings &settings, std::uint16_t area,
                 AreaEntry &entry, Identity &identity) {
    // Lines whose number was out of range are stored as 0, so 0 must not reach find_area. Entry
    // and identity stay untouched.
    if (area == 0)
        return false;
    if (const AreaEntry *e = find_area(table, area)) {
        entry = *e;
        follow_area_attributes(*e, settings, identity);
        return true;
    }
    // The caller still gets a filled entry for an unlisted area, along with the false; the current
    // address stays as it was.
    entry = default_area_entry(area);
    const auto &names = settings.user_names;
    if (!settings.no_track && !names.empty())
        identity.current_user_name = names.size() > 1 ? names[1] : names[0];
    return false;
}

} // namespace msgbase
