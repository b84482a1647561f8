// The keyword table: each keyword with the form of its argument and where it goes.
#include "config/config_forms.h"
#include "config/console.h"
#include "platform/ascii.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstdio>

namespace app::config_forms {
namespace {

using Apply = void (*)(std::string_view arg, Configuration &c);

struct Keyword {
    const char *name;
    Apply apply;
};

bool contains_ignoring_case(const std::vector<std::string> &list, std::string_view s) {
    for (const auto &e : list)
        if (platform::equal_nocase(e, s))
            return true;
    return false;
}

// Room for one more list entry, or the out-of-memory line and false.
bool list_has_room(std::size_t size, std::size_t bytes, const Configuration &c,
                   const char *oom_line) {
    if (size >= config_list_limit(c.settings.height))
        return false;
    if (!platform::allocation_fits(bytes)) {
        console_out(oom_line);
        return false;
    }
    return true;
}

void add_alias(std::string_view arg, Configuration &c) {
    std::string name = text_cut(arg, 35);
    // An empty name could never be addressed and would hide a missing ALIAS.
    if (name.empty() || contains_ignoring_case(c.user_names, name))
        return;
    if (list_has_room(c.user_names.size(), name.size() + 1, c, "\nOOM for aliases\n"))
        c.user_names.push_back(std::move(name));
}

void add_address(std::string_view arg, Configuration &c) {
    if (list_has_room(c.own_addresses.size(), sizeof(NetAddress), c, "\nOOM for addresses\n"))
        c.own_addresses.push_back(parse_address(text_cut(arg, 27)));
}

void add_path(std::string_view arg, Configuration &c) {
    std::string dir = text_cut(arg, 78);
    if (contains_ignoring_case(c.message_paths, dir))
        return;
    if (list_has_room(c.message_paths.size(), dir.size() + 1, c, "\nOOM for paths\n"))
        c.message_paths.push_back(std::move(dir));
}

void set_function_key(std::string_view arg, Configuration &c) {
    NumberScan n = scan_number(arg);
    auto slot = static_cast<std::uint16_t>(n.value);
    std::string text = text_cut(arg.substr(n.end), std::string::npos);
    if (slot < 1 || slot > function_key_slots || text.empty())
        return;
    if (!platform::allocation_fits(text.size() + 1))
        return;
    c.function_key_commands[slot - 1] = std::move(text);
}

void set_total_areas(std::string_view arg, Configuration &c) {
    c.settings.total_areas = number16(arg);
    char line[48];
    std::snprintf(line, sizeof line, "\nTracking LMRs for %u areas",
                  static_cast<unsigned>(c.settings.total_areas));
    console_out(line);
}

// The record is held in memory for the whole import, so its size has a ceiling.
void set_dupes(std::string_view arg, Configuration &c) {
    constexpr std::uint32_t most = 1000000;
    NumberScan n = scan_number(arg);
    bool negative = arg.find('-') < n.end;
    c.settings.dupes = negative ? 0 : std::min(n.value, most);
}

std::uint16_t area_or_zero(std::uint16_t n, std::uint16_t lowest) {
    return n >= lowest && n <= 4095 ? n : 0;
}

std::string raw_text(std::string_view arg) {
    return std::string(arg);
}

#define NUMBER16(key, field)                                                                       \
    {                                                                                              \
        key, [](std::string_view a, Configuration &c) { c.settings.field = number16(a); }          \
    }
#define NUMBER8(key, field)                                                                        \
    {                                                                                              \
        key, [](std::string_view a, Configuration &c) { c.settings.field = number8(a); }           \
    }
#define TEXT(key, field, n)                                                                        \
    {                                                                                              \
        key, [](std::string_view a, Configuration &c) { c.settings.field = text_cut(a, n); }       \
    }
#define RAW(key, field)                                                                            \
    {                                                                                              \
        key, [](std::string_view a, Configuration &c) { c.settings.field = raw_text(a); }          \
    }
#define PRINTER(key, field, n)                                                                     \
    {                                                                                              \
        key, [](std::string_view a, Configuration &c) { c.settings.field = printer_string(a, n); } \
    }
#define FLAG(key, field, value)                                                                    \
    {                                                                                              \
        key, [](std::string_view, Configuration &c) { c.settings.field = value; }                  \
    }

const Keyword keywords[] = {
    {"ALIAS", add_alias},
    NUMBER16("USERNUMBER", user_number),
    {"ADDRESS", add_address},
    {"ORIGIN", [](std::string_view a, Configuration &c) { c.default_origin = text_cut(a, 58); }},
    {"MSGAREAS",
     [](std::string_view a, Configuration &c) { c.settings.msgareas = raw_text(a.substr(0, 97)); }},
    {"PATH", add_path},
    {"START",
     [](std::string_view a, Configuration &c) { c.settings.start = area_or_zero(number16(a), 1); }},
    {"TOTALAREAS", set_total_areas},
    FLAG("NOTRACK", notrack, true),
    {"LINES",
     [](std::string_view a, Configuration &c) {
         std::uint16_t n = number16(a);
         c.settings.lines = n < 257 ? 257 : n;
     }},
    TEXT("NODELIST", nodelist, 78),
    FLAG("NONODELIST", no_nodelist, true),
    FLAG("NOCHECK", nodelist_check, false),
    {"PACKEDUSER",
     [](std::string_view a, Configuration &c) {
         if (std::string n = text_cut(a, 35); !n.empty())
             c.settings.packed_users.push_back(std::move(n));
     }},
    TEXT("INBOUND", inbound, 80),
    TEXT("OUTBOUND", outbound, 80),
    NUMBER8("DOMAIL", domail),
    {"NETBOARD", [](std::string_view a,
                    Configuration &c) { c.settings.netboard = area_or_zero(number16(a), 0); }},
    {"BADAREA", [](std::string_view a,
                   Configuration &c) { c.settings.badarea = area_or_zero(number16(a), 0); }},
    {"ALTBOARD", [](std::string_view a,
                    Configuration &c) { c.settings.altboard = area_or_zero(number16(a), 0); }},
    TEXT("TEMPLATE", template_command, 79),
    TEXT("EXPORTNAME", export_name, 65),
    TEXT("FLSEARCH", flsearch, 79),
    TEXT("CHARSET", charset, 24),
    RAW("EDITOR", editor),
    RAW("ANSIEDITOR", ansi_editor),
    RAW("TEXTEDITOR", text_editor),
    RAW("WRAP", wrap),
    TEXT("SPAWNVIEW", spawn_view, 79),
    {"FKEY", set_function_key},
    FLAG("MAKEINFO", make_info, true),
    FLAG("SWAP", swap, true),
    FLAG("USEEMS", use_ems, true),
    {"SWAPDRIVE",
     [](std::string_view a, Configuration &c) {
         std::string s = text_cut(a, 1);
         if (!s.empty())
             c.settings.swap_drive = platform::ascii_upper(s[0]);
     }},
    TEXT("SWAPFILE", swap_file, 63),
    NUMBER16("ATTRIBUTES", attributes),
    {"COMPRESS",
     [](std::string_view a, Configuration &c) {
         std::uint16_t n = number16(a);
         c.settings.compress = n < 1024 ? 1024 : n;
     }},
    {"DUPES", set_dupes},
    FLAG("USEDEFAULT", use_default, true),
    FLAG("NO*PT", no_point, true),
    FLAG("NOINTL", no_intl, true),
    TEXT("BEFOREQUOTE", before_quote, 79),
    TEXT("AFTERBEFORE", after_before, 79),
    TEXT("AFTERQUOTE", after_quote, 79),
    NUMBER8("PAGELENGTH", page_length),
    NUMBER8("TOPMARGIN", top_margin),
    NUMBER8("BOTTOMMARGIN", bottom_margin),
    NUMBER8("LEFTMARGIN", left_margin),
    NUMBER8("TEXTWIDTH", text_width),
    PRINTER("BEFOREHEADER", before_header, 11),
    PRINTER("AFTERHEADER", after_header, 11),
    PRINTER("AFTERTEXT", after_text, 47),
    PRINTER("AFTERPRINTING", after_printing, 11),
    NUMBER16("VMODE", vmode),
    NUMBER16("HEIGHT", height),
    NUMBER16("WIDTH", width),
    FLAG("NOMOUSE", no_mouse, true),
    FLAG("NOSYNC", no_sync, true),
    FLAG("NOHILITE", no_hilite, true),
    FLAG("BELL", bell, true),
    NUMBER8("SKIPDELETED", skip_deleted),
    NUMBER8("TEXTCOLOR", text_color),
    NUMBER8("TEXTBACK", text_back),
    NUMBER8("HEADCOLOR", head_color),
    NUMBER8("HEADBACK", head_back),
    NUMBER8("STATCOLOR", stat_color),
    NUMBER8("STATBACK", stat_back),
    NUMBER8("KLUDGEFORE", kludge_fore),
    NUMBER8("KLUDGEBACK", kludge_back),
    NUMBER8("QUOTEFORE", quote_fore),
    NUMBER8("QUOTEBACK", quote_back),
    NUMBER8("TEARFORE", tear_fore),
    NUMBER8("TEARBACK", tear_back),
    NUMBER8("ORIGFORE", orig_fore),
    NUMBER8("ORIGBACK", orig_back),
};

#undef NUMBER16
#undef NUMBER8
#undef TEXT
#undef RAW
#undef PRINTER
#undef FLAG

} // namespace

bool apply_keyword(std::string_view keyword, std::string_view argument, Configuration &out) {
    for (const auto &k : keywords) {
        if (platform::equal_nocase(keyword, k.name)) {
            k.apply(argument, out);
            return true;
        }
    }
    return false;
}

} // namespace app::config_forms
