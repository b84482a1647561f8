// The keyword table: each keyword with the form of its argument, where it goes and how it
// is shown, so no keyword can be read without being shown.
#include "config/config_dump.h"
#include "config/config_forms.h"
#include "config/console.h"
#include "platform/ascii.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstdio>

namespace app::config_forms {
namespace {

using Apply = void (*)(std::string_view arg, Configuration &c);
// Appends the keyword's lines ("NAME value") to out.
using Show = void (*)(const Configuration &c, const char *name, std::string &out);

// The rows are filled by position, so a new row must give its values in this order. Apply returns
// nothing: a function that refuses its argument just leaves the configuration as it was.
struct Keyword {
    const char *name;
    // What brevutil config shows when the keyword is not given (the default of its
    // Settings member); none for lists, which show a line per entry.
    const char *shown_default;
    Apply apply;
    Show show;
    CheckRule check;
};

// The lengths and limits both the clamp and the check use.
constexpr std::size_t name_length = 35;
// Counts the whole address as written, separators and domain included; add_address cuts to it
// before parsing.
constexpr std::size_t address_length = 27;
constexpr std::size_t path_length = 78;
constexpr std::size_t origin_length = 58;
constexpr std::size_t msgareas_length = 97;
constexpr std::size_t charset_length = 24;
constexpr std::size_t password_length = 8; // the packet header's field
constexpr std::uint16_t fewest_lines = 257;
constexpr std::uint16_t smallest_compress = 1024;
constexpr std::uint32_t most_dupes = 1000000;

// A number rule that the clamp keeps whole: its range within 0..most.
consteval CheckRule number_rule(std::uint32_t low, std::uint32_t high, std::uint32_t most) {
    // Because the function is consteval, reaching the throw is a compile error. A row whose range
    // is upside down, or goes past what its reader keeps, such as 300 for an 8-bit number, does
    // not build.
    if (low > high || high > most)
        throw "the check accepts numbers the clamp changes";
    return {CheckKind::number, low, high};
}
// The length travels in the rule's high member and low stays 0; the kind decides which check reads
// it.
constexpr CheckRule text_rule(CheckKind kind, std::size_t n) {
    return {kind, 0, static_cast<std::uint32_t>(n)};
}
// 0 is accepted because it survives area_or_zero unchanged; 65535 is the most number16 can return.
constexpr CheckRule area_rule = number_rule(0, highest_area, 65535);
constexpr CheckRule any_rule{};

bool contains_ignoring_case(const std::vector<std::string> &list, std::string_view s) {
    for (const auto &e : list)
        if (platform::equal_nocase(e, s))
            return true;
    return false;
}

// Room for one more list entry, or the out-of-memory line and false.
bool list_has_room(std::size_t size, std::size_t bytes, const Configuration &c,
                   const char *oom_line) {
    // The limit is worked out from the height set so far, so a HEIGHT line counts for the list
    // lines after it and not for those before. A full list drops the entry without a message; a
    // line is printed only when memory is short.
    if (size >= config_list_limit(c.settings.height))
        return false;
    if (!platform::allocation_fits(bytes)) {
        console_out(oom_line);
        return false;
    }
    return true;
}

void add_alias(std::string_view arg, Configuration &c) {
    // Cutting comes before the comparison, so two names that agree in their first 35 characters
    // count as one and the second is dropped.
    std::string name = text_cut(arg, name_length);
    // An empty name could never be addressed and would hide a missing ALIAS.
    if (name.empty() || contains_ignoring_case(c.user_names, name))
        return;
    if (list_has_room(c.user_names.size(), name.size() + 1, c, "\nOOM for aliases\n"))
        c.user_names.push_back(std::move(name));
}

// Unlike names and paths, addresses are not compared with those already listed; a repeated line
// adds a second entry.
void add_address(std::string_view arg, Configuration &c) {
    if (list_has_room(c.own_addresses.size(), sizeof(NetAddress), c, "\nOOM for addresses\n"))
        c.own_addresses.push_back(parse_address(text_cut(arg, address_length)));
}

void add_path(std::string_view arg, Configuration &c) {
    std::string dir = text_cut(arg, path_length);
    // Folders are compared as cut and with letter case ignored; the first spelling is the one
    // kept.
    if (contains_ignoring_case(c.message_paths, dir))
        return;
    if (list_has_room(c.message_paths.size(), dir.size() + 1, c, "\nOOM for paths\n"))
        c.message_paths.push_back(std::move(dir));
}

void set_function_key(std::string_view arg, Configuration &c) {
    NumberScan n = scan_number(arg);
    auto slot = static_cast<std::uint16_t>(n.value);
    // npos means no cut here: blanks ahead of the command and line ends behind it go, the rest
    // stays whole. "3 edit" scans to 3 with end at 1, which leaves "edit" for slot 3, stored at
    // index 2.
    std::string text = text_cut(arg.substr(n.end), std::string::npos);
    // The range test guards the index below. A line with an empty command does not clear a key set
    // earlier.
    if (slot < 1 || slot > function_key_slots || text.empty())
        return;
    if (!platform::allocation_fits(text.size() + 1))
        return;
    c.function_key_commands[slot - 1] = std::move(text);
}

// "N SET": a later line for the same area replaces the earlier one.
void add_area_charset(std::string_view arg, Configuration &c) {
    NumberScan n = scan_number(arg);
    const std::string set = text_cut(arg.substr(n.end), charset_length);
    // The full 32-bit value is tested before it is narrowed, so 65541 is refused and not taken for
    // area 5. A blank inside the set, as in "5 CP850 extra", drops the line.
    if (n.value < 1 || n.value > highest_area || set.empty() || set.find(' ') != std::string::npos)
        return;
    const auto area = static_cast<std::uint16_t>(n.value);
    auto &sets = c.settings.area_charsets;
    // Erasing ahead of the room test lets a replacement succeed in a list that has reached its
    // limit, as it frees its own place. The new entry goes to the end of the list.
    std::erase_if(sets, [&](const auto &e) { return e.first == area; });
    if (list_has_room(sets.size(), set.size() + 4, c, "\nOOM for area charsets\n"))
        sets.emplace_back(area, set);
}

void set_total_areas(std::string_view arg, Configuration &c) {
    c.settings.total_areas = number16(arg);
    char line[48];
    std::snprintf(line, sizeof line, "\nTracking LMRs for %u areas",
                  static_cast<unsigned>(c.settings.total_areas));
    // Printed each time the keyword is applied, so reading a configuration that holds TOTALAREAS
    // writes to the console.
    console_out(line);
}

// The record is held in memory for the whole import, so its size has a ceiling.
void set_dupes(std::string_view arg, Configuration &c) {
    NumberScan n = scan_number(arg);
    // The sign counts only inside the scanned number: in "-5" it is at 0 and the scan ends at 2,
    // while in "5-3" both are 1 and the value stays 5. Without this test -5 would wrap to
    // 4294967291 and come out as the maximum instead of 0.
    bool negative = arg.find('-') < n.end;
    c.settings.dupes = negative ? 0 : std::min(n.value, most_dupes);
}

// An area beyond the limits becomes 0 and is not pulled to the nearest valid one: 5000 gives 0,
// not 4095.
std::uint16_t area_or_zero(std::uint16_t n, std::uint16_t lowest) {
    return n >= lowest && n <= highest_area ? n : 0;
}

// Unlike text_cut, this keeps leading blanks and whatever ends the argument.
std::string raw_text(std::string_view arg) {
    return std::string(arg);
}

// How brevutil config shows a value: bytes outside printable ASCII as \xNN.
std::string quoted(std::string_view text) {
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // A backslash in the value must be escaped as well, or a setting that contains the four
        // characters \x0c would look like one that holds byte 0x0c.
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

// The blank after the name is written even for an empty value. The value may be a view of a
// temporary string, as it is copied into out before the call returns.
void show_line(std::string &out, const char *name, std::string_view value) {
    out += name;
    out += ' ';
    out += value;
    out += '\n';
}

// The member pointer is a template argument, so each instance is an ordinary function that fits
// the Show pointer of a row without a capture.
template <auto field> void show_number(const Configuration &c, const char *name, std::string &out) {
    show_line(out, name, std::to_string(static_cast<unsigned>(c.settings.*field)));
}

template <auto field> void show_text(const Configuration &c, const char *name, std::string &out) {
    show_line(out, name, quoted(c.settings.*field));
}

template <auto field> void show_flag(const Configuration &c, const char *name, std::string &out) {
    show_line(out, name, c.settings.*field ? "on" : "off");
}

// A list shows one line per entry, in file order; an empty list shows none.
template <auto list> void show_list(const Configuration &c, const char *name, std::string &out) {
    // The pointer leads into Configuration itself, not its Settings, so PACKEDUSER, whose list is
    // in Settings, needs a loop of its own in its row.
    for (const auto &entry : c.*list)
        show_line(out, name, quoted(entry));
}

void show_addresses(const Configuration &c, const char *name, std::string &out) {
    for (const NetAddress &a : c.own_addresses) {
        // The buffer ends with "@" and the domain is added behind it, so a bare 2:250/1 shows as
        // "2:250/1.0@".
        char buf[48];
        std::snprintf(buf, sizeof buf, "%u:%u/%u.%u@", a.zone, a.net, a.node, a.point);
        show_line(out, name, buf + quoted(a.domain));
    }
}

// "address password"; the packet field holds 8 characters.
void add_packet_password(std::string_view arg, Configuration &c) {
    // Blanks at the front have to go first; otherwise the search would find one of them and take
    // the address to be empty.
    arg = platform::trim_blanks(arg);
    std::size_t blank = arg.find(' ');
    if (blank == std::string_view::npos)
        return;
    // Trimmed again because several blanks may stand between address and password. What goes
    // beyond 8 characters is cut off here and reported by the check.
    std::string password = text_cut(platform::trim_blanks(arg.substr(blank + 1)), password_length);
    if (password.empty())
        return;
    // Earlier entries are not searched: two lines for one address give two entries, in file order.
    c.settings.packet_passwords.emplace_back(parse_address(arg.substr(0, blank)), password);
}

// Passwords are secrets: only the address and that one is set.
void show_packet_passwords(const Configuration &c, const char *name, std::string &out) {
    for (const auto &[a, password] : c.settings.packet_passwords) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%u:%u/%u.%u (set)", a.zone, a.net, a.node, a.point);
        show_line(out, name, buf);
    }
}

void show_function_keys(const Configuration &c, const char *name, std::string &out) {
    for (int i = 0; i < function_key_slots; ++i)
        if (!c.function_key_commands[i].empty())
            show_line(out, name, std::to_string(i + 1) + " " + quoted(c.function_key_commands[i]));
}

// The low bound serves the check alone and reading does not raise the number: USERNUMBER 0 is
// stored as 0, and --check reports it because its row asks for at least 1.
#define NUMBER16(key, shown, field, low)                                                           \
    {                                                                                              \
        key, shown, [](std::string_view a, Configuration &c) { c.settings.field = number16(a); },  \
            show_number<&Settings::field>, number_rule(low, 65535, 65535)                          \
    }
// The high bound is again for the check alone. TEXTCOLOR 20 is stored as 20 though its row allows
// 15; a number past 255 keeps its low 8 bits, so 256 becomes 0.
#define NUMBER8(key, shown, field, high)                                                           \
    {                                                                                              \
        key, shown, [](std::string_view a, Configuration &c) { c.settings.field = number8(a); },   \
            show_number<&Settings::field>, number_rule(0, high, 255)                               \
    }
// The length n goes both to the cut and to the rule, so the two cannot drift apart when a row is
// changed.
#define TEXT_AS(key, shown, field, n, kind)                                                        \
    {                                                                                              \
        key, shown,                                                                                \
            [](std::string_view a, Configuration &c) { c.settings.field = text_cut(a, n); },       \
            show_text<&Settings::field>, text_rule(kind, n)                                        \
    }
#define TEXT(key, shown, field, n) TEXT_AS(key, shown, field, n, CheckKind::text)
// For texts that are kept exactly as given: no cut, no trimming, and a rule that accepts
// everything.
#define RAW(key, shown, field)                                                                     \
    {                                                                                              \
        key, shown, [](std::string_view a, Configuration &c) { c.settings.field = raw_text(a); },  \
            show_text<&Settings::field>, any_rule                                                  \
    }
// The cut comes before the replacement, which swaps one character for one, so n limits both the
// written and the stored length.
#define PRINTER(key, shown, field, n)                                                              \
    {                                                                                              \
        key, shown,                                                                                \
            [](std::string_view a, Configuration &c) { c.settings.field = printer_string(a, n); }, \
            show_text<&Settings::field>, text_rule(CheckKind::text, n)                             \
    }
// The keyword's presence is what counts and its argument is ignored: "SWAP off" switches swapping
// on just as "SWAP" does.
#define FLAG(key, shown, field, value)                                                             \
    {                                                                                              \
        key, shown, [](std::string_view, Configuration &c) { c.settings.field = value; },          \
            show_flag<&Settings::field>, any_rule                                                  \
    }

// One row per keyword: its default as shown, how its argument is read and clamped, how
// brevutil config shows the result (in the order of the rows) and what --check holds it to.
const Keyword keywords[] = {
    {"ALIAS", nullptr, add_alias, show_list<&Configuration::user_names>,
     text_rule(CheckKind::text, name_length)},
    {"ADDRESS", nullptr, add_address, show_addresses,
     text_rule(CheckKind::address, address_length)},
    {"PATH", nullptr, add_path, show_list<&Configuration::message_paths>,
     text_rule(CheckKind::folder, path_length)},
    {"FKEY", nullptr, set_function_key, show_function_keys, {CheckKind::function_key}},
    {"ORIGIN", "",
     [](std::string_view a, Configuration &c) { c.default_origin = text_cut(a, origin_length); },
     [](const Configuration &c, const char *name, std::string &out) {
         // The origin is a member of Configuration and not of Settings, so the templates, which go
         // through c.settings, cannot show it.
         show_line(out, name, quoted(c.default_origin));
     },
     text_rule(CheckKind::text, origin_length)},
    NUMBER16("USERNUMBER", "0", user_number, 1),
    {"MSGAREAS", "MSGAREAS.MRB",
     [](std::string_view a, Configuration &c) {
         // The cut is made before the raw copy, so leading blanks count towards the 97 characters.
         c.settings.msgareas = raw_text(a.substr(0, msgareas_length));
     },
     show_text<&Settings::msgareas>, text_rule(CheckKind::text, msgareas_length)},
    {"START", "0",
     [](std::string_view a, Configuration &c) { c.settings.start = area_or_zero(number16(a), 1); },
     show_number<&Settings::start>, area_rule},
    {"TOTALAREAS", "0", set_total_areas, show_number<&Settings::total_areas>, area_rule},
    FLAG("NOTRACK", "off", notrack, true),
    {"LINES", "10240",
     [](std::string_view a, Configuration &c) {
         // The wrap to 16 bits comes before the clamp: 65636 is read as 100 and then raised to
         // 257.
         std::uint16_t n = number16(a);
         c.settings.lines = n < fewest_lines ? fewest_lines : n;
     },
     show_number<&Settings::lines>, number_rule(fewest_lines, 65535, 65535)},
    TEXT_AS("NODELIST", "", nodelist, path_length, CheckKind::folder),
    FLAG("NONODELIST", "off", no_nodelist, true),
    {"NOCHECK", "off",
     [](std::string_view, Configuration &c) { c.settings.nodelist_check = false; },
     [](const Configuration &c, const char *name, std::string &out) {
         // The member says whether the check is done and the keyword says that it is not, so the
         // two words are swapped.
         show_line(out, name, c.settings.nodelist_check ? "off" : "on");
     },
     any_rule},
    {"PKTPASSWORD", nullptr, add_packet_password, show_packet_passwords,
     text_rule(CheckKind::packet_password, password_length)},
    {"PACKEDUSER", nullptr,
     [](std::string_view a, Configuration &c) {
         // An empty name is ignored. Repeated names are kept, and the list limit used for ALIAS is
         // not applied.
         if (std::string n = text_cut(a, name_length); !n.empty())
             c.settings.packed_users.push_back(std::move(n));
     },
     [](const Configuration &c, const char *name, std::string &out) {
         for (const auto &user : c.settings.packed_users)
             show_line(out, name, quoted(user));
     },
     text_rule(CheckKind::text, name_length)},
    TEXT_AS("INBOUND", "", inbound, 80, CheckKind::folder),
    TEXT_AS("OUTBOUND", "", outbound, 80, CheckKind::folder),
    NUMBER8("DOMAIL", "0", domail, 6),
    {"NETBOARD", "0",
     [](std::string_view a, Configuration &c) {
         c.settings.netboard = area_or_zero(number16(a), 0);
     },
     show_number<&Settings::netboard>, area_rule},
    {"BADAREA", "0",
     [](std::string_view a, Configuration &c) {
         c.settings.badarea = area_or_zero(number16(a), 0);
     },
     show_number<&Settings::badarea>, area_rule},
    {"ALTBOARD", "0",
     [](std::string_view a, Configuration &c) {
         c.settings.altboard = area_or_zero(number16(a), 0);
     },
     show_number<&Settings::altboard>, area_rule},
    TEXT("TEMPLATE", "", template_command, 79),
    TEXT("EXPORTNAME", "TEMP", export_name, 65),
    TEXT("FLSEARCH", "", flsearch, 79),
    TEXT("CHARSET", "", charset, charset_length),
    {"AREACHARSET",
     nullptr,
     add_area_charset,
     [](const Configuration &c, const char *name, std::string &out) {
         for (const auto &[area, set] : c.settings.area_charsets)
             show_line(out, name, std::to_string(area) + " " + set);
     },
     {CheckKind::area_charset}},
    RAW("EDITOR", "", editor),
    RAW("ANSIEDITOR", "", ansi_editor),
    RAW("TEXTEDITOR", "", text_editor),
    RAW("WRAP", "", wrap),
    TEXT("SPAWNVIEW", "", spawn_view, 79),
    FLAG("MAKEINFO", "off", make_info, true),
    FLAG("SWAP", "off", swap, true),
    FLAG("USEEMS", "off", use_ems, true),
    {"SWAPDRIVE", "C",
     [](std::string_view a, Configuration &c) {
         // Takes the first character after the blanks in upper case, so "d:" gives D. An empty
         // argument leaves the drive as it was.
         std::string s = text_cut(a, 1);
         if (!s.empty())
             c.settings.swap_drive = platform::ascii_upper(s[0]);
     },
     [](const Configuration &c, const char *name, std::string &out) {
         show_line(out, name, quoted(std::string(1, c.settings.swap_drive)));
     },
     any_rule},
    TEXT("SWAPFILE", "BrevSwap.$#$", swap_file, 63),
    NUMBER16("ATTRIBUTES", "385", attributes, 0),
    {"COMPRESS", "2048",
     [](std::string_view a, Configuration &c) {
         // COMPRESS 1000 becomes 1024; as with LINES, the number has already been wrapped to 16
         // bits.
         std::uint16_t n = number16(a);
         c.settings.compress = n < smallest_compress ? smallest_compress : n;
     },
     show_number<&Settings::compress>, number_rule(smallest_compress, 65535, 65535)},
    {"DUPES", "0", set_dupes, show_number<&Settings::dupes>,
     number_rule(0, most_dupes, most_dupes)},
    TEXT_AS("LOGFILE", "", log_file, 127, CheckKind::file),
    FLAG("USEDEFAULT", "off", use_default, true),
    FLAG("RANDOMORIGIN", "off", random_origin, true),
    TEXT_AS("TAGLINES", "", tagline_file, 127, CheckKind::file),
    FLAG("NO*PT", "off", no_point, true),
    FLAG("NOINTL", "off", no_intl, true),
    FLAG("NOSEENBY", "off", no_seen_by, true),
    TEXT("BEFOREQUOTE", "", before_quote, 79),
    TEXT("AFTERBEFORE", "", after_before, 79),
    TEXT("AFTERQUOTE", "", after_quote, 79),
    NUMBER8("PAGELENGTH", "66", page_length, 255),
    NUMBER8("TOPMARGIN", "6", top_margin, 255),
    NUMBER8("BOTTOMMARGIN", "6", bottom_margin, 255),
    NUMBER8("LEFTMARGIN", "6", left_margin, 255),
    NUMBER8("TEXTWIDTH", "68", text_width, 255),
    PRINTER("BEFOREHEADER", "", before_header, 11),
    PRINTER("AFTERHEADER", "", after_header, 11),
    PRINTER("AFTERTEXT", "", after_text, 47),
    PRINTER("AFTERPRINTING", "\\x0c", after_printing, 11),
    NUMBER16("VMODE", "0", vmode, 0),
    NUMBER16("HEIGHT", "0", height, 0),
    NUMBER16("WIDTH", "0", width, 0),
    FLAG("NOMOUSE", "off", no_mouse, true),
    FLAG("NOSYNC", "off", no_sync, true),
    FLAG("NOHILITE", "off", no_hilite, true),
    FLAG("BELL", "off", bell, true),
    NUMBER8("SKIPDELETED", "0", skip_deleted, 255),
    NUMBER8("TEXTCOLOR", "11", text_color, 15),
    NUMBER8("TEXTBACK", "0", text_back, 15),
    NUMBER8("HEADCOLOR", "3", head_color, 15),
    NUMBER8("HEADBACK", "0", head_back, 15),
    NUMBER8("STATCOLOR", "0", stat_color, 15),
    NUMBER8("STATBACK", "3", stat_back, 15),
    NUMBER8("KLUDGEFORE", "2", kludge_fore, 15),
    NUMBER8("KLUDGEBACK", "0", kludge_back, 15),
    NUMBER8("QUOTEFORE", "9", quote_fore, 15),
    NUMBER8("QUOTEBACK", "0", quote_back, 15),
    NUMBER8("TEARFORE", "1", tear_fore, 15),
    NUMBER8("TEARBACK", "0", tear_back, 15),
    NUMBER8("ORIGFORE", "6", orig_fore, 15),
    NUMBER8("ORIGBACK", "0", orig_back, 15),
};

#undef NUMBER16
#undef NUMBER8
#undef TEXT
#undef TEXT_AS
#undef RAW
#undef PRINTER
#undef FLAG

} // namespace

std::vector<std::string_view> known_keywords() {
    // These two are not rows of the table, so they are put in by hand; the check then accepts them
    // and nearest_keyword can suggest them. apply_keyword returns false for both.
    std::vector<std::string_view> names{"APPLICATION", "ENDAPP"};
    for (const auto &k : keywords)
        names.emplace_back(k.name);
    return names;
}

// True means the keyword is in the table, not that its argument was taken: an ALIAS line with an
// empty name changes nothing and still returns true.
bool apply_keyword(std::string_view keyword, std::string_view argument, Configuration &out) {
    for (const auto &k : keywords) {
        if (platform::equal_nocase(keyword, k.name)) {
            k.apply(argument, out);
            return true;
        }
    }
    return false;
}

std::optional<KeywordRule> keyword_rule(std::string_view keyword) {
    // The block lines take any name.
    for (const char *block : {"APPLICATION", "ENDAPP"})
        if (platform::equal_nocase(keyword, block))
            return KeywordRule{block, any_rule};
    // The name comes from the row, not from the caller, so it has the table's spelling and stays
    // valid after the caller's text is gone.
    for (const auto &k : keywords)
        if (platform::equal_nocase(keyword, k.name))
            return KeywordRule{k.name, k.check};
    return std::nullopt;
}

std::string describe_defaults() {
    std::string out;
    for (const auto &k : keywords)
        if (k.shown_default)
            show_line(out, k.name, k.shown_default);
    return out;
}

// The rows alone, without APPLICATION and ENDAPP, which known_keywords adds.
std::vector<std::string> keyword_names() {
    std::vector<std::string> names;
    for (const auto &k : keywords)
        names.emplace_back(k.name);
    return names;
}

} // namespace app::config_forms

namespace app {

std::string describe_configuration(const Configuration &c) {
    std::string out;
    // Each row appends its own lines: one for a single value, one per entry for a list, none for
    // an empty list. Moving a row therefore changes the order of the output.
    for (const auto &k : config_forms::keywords)
        k.show(c, k.name, out);
    return out;
}

} // namespace app
