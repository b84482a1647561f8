// Writing the parsed configuration back as keyword lines.
#include "config/config_dump.h"

#include <cstdio>

namespace app {
namespace {

using Describe = std::string (*)(const Settings &s);

// One shown setting. The value is a plain function pointer, so a row's lambda must not capture
// anything.
struct Line {
    const char *keyword;
    Describe value;
};

std::string quoted(std::string_view text) {
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped too, so that an escape in the output can be told from the same
        // characters in the setting: byte 0x0c gives \x0c, while a typed \x0c gives \x5cx0c.
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            // An escape takes four characters and the terminator, which fits the buffer because c
            // is an unsigned byte. A negative char would be widened and print up to eight hex
            // digits.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string flag(bool on) {
    return on ? "on" : "off";
}

std::string address_text(const NetAddress &a) {
    char buf[48];
    // Point and "@" are written even when the point is 0 and the domain empty, as in "2:250/1.0@".
    // The domain is appended outside the buffer, so its length does not matter to it.
    std::snprintf(buf, sizeof buf, "%u:%u/%u.%u@", a.zone, a.net, a.node, a.point);
    return buf + quoted(a.domain);
}

// These macros each expand to the braces of one row of the table and are undefined after it. The
// cast brings number fields of different widths to one std::to_string overload.
#define NUM(key, field)                                                                            \
    {                                                                                              \
        key, [](const Settings &s) { return std::to_string(static_cast<unsigned>(s.field)); }      \
    }
#define TXT(key, field)                                                                            \
    {                                                                                              \
        key, [](const Settings &s) { return quoted(s.field); }                                     \
    }
#define FLG(key, field)                                                                            \
    {                                                                                              \
        key, [](const Settings &s) { return flag(s.field); }                                       \
    }

// The order of the rows is the order of the output. NOCHECK and SWAPDRIVE are written out: the
// first shows its member inverted, as the keyword switches the check off, and the second turns a
// single character into a string for quoted.
const Line lines[] = {
    NUM("USERNUMBER", user_number),
    TXT("MSGAREAS", msgareas),
    NUM("START", start),
    NUM("TOTALAREAS", total_areas),
    FLG("NOTRACK", notrack),
    NUM("LINES", lines),
    TXT("NODELIST", nodelist),
    FLG("NONODELIST", no_nodelist),
    {"NOCHECK", [](const Settings &s) { return flag(!s.nodelist_check); }},
    TXT("INBOUND", inbound),
    TXT("OUTBOUND", outbound),
    NUM("DOMAIL", domail),
    NUM("NETBOARD", netboard),
    NUM("BADAREA", badarea),
    NUM("ALTBOARD", altboard),
    TXT("TEMPLATE", template_command),
    TXT("EXPORTNAME", export_name),
    TXT("FLSEARCH", flsearch),
    TXT("CHARSET", charset),
    TXT("EDITOR", editor),
    TXT("ANSIEDITOR", ansi_editor),
    TXT("TEXTEDITOR", text_editor),
    TXT("WRAP", wrap),
    TXT("SPAWNVIEW", spawn_view),
    FLG("MAKEINFO", make_info),
    FLG("SWAP", swap),
    FLG("USEEMS", use_ems),
    {"SWAPDRIVE", [](const Settings &s) { return quoted(std::string(1, s.swap_drive)); }},
    TXT("SWAPFILE", swap_file),
    NUM("ATTRIBUTES", attributes),
    NUM("COMPRESS", compress),
    NUM("DUPES", dupes),
    FLG("USEDEFAULT", use_default),
    FLG("NO*PT", no_point),
    FLG("NOINTL", no_intl),
    TXT("BEFOREQUOTE", before_quote),
    TXT("AFTERBEFORE", after_before),
    TXT("AFTERQUOTE", after_quote),
    NUM("PAGELENGTH", page_length),
    NUM("TOPMARGIN", top_margin),
    NUM("BOTTOMMARGIN", bottom_margin),
    NUM("LEFTMARGIN", left_margin),
    NUM("TEXTWIDTH", text_width),
    TXT("BEFOREHEADER", before_header),
    TXT("AFTERHEADER", after_header),
    TXT("AFTERTEXT", after_text),
    TXT("AFTERPRINTING", after_printing),
    NUM("VMODE", vmode),
    NUM("HEIGHT", height),
    NUM("WIDTH", width),
    FLG("NOMOUSE", no_mouse),
    FLG("NOSYNC", no_sync),
    FLG("NOHILITE", no_hilite),
    FLG("BELL", bell),
    NUM("SKIPDELETED", skip_deleted),
    NUM("TEXTCOLOR", text_color),
    NUM("TEXTBACK", text_back),
    NUM("HEADCOLOR", head_color),
    NUM("HEADBACK", head_back),
    NUM("STATCOLOR", stat_color),
    NUM("STATBACK", stat_back),
    NUM("KLUDGEFORE", kludge_fore),
    NUM("KLUDGEBACK", kludge_back),
    NUM("QUOTEFORE", quote_fore),
    NUM("QUOTEBACK", quote_back),
    NUM("TEARFORE", tear_fore),
    NUM("TEARBACK", tear_back),
    NUM("ORIGFORE", orig_fore),
    NUM("ORIGBACK", orig_back),
};

#undef NUM
#undef TXT
#undef FLG

} // namespace

// Values held in Configuration itself are written first, by hand; those in its Settings follow
// from the table. The lists give one line per entry and none when empty.
std::string describe_configuration(const Configuration &c) {
    std::string out;
    for (const auto &name : c.user_names)
        out += "ALIAS " + quoted(name) + "\n";
    for (const auto &a : c.own_addresses)
        out += "ADDRESS " + address_text(a) + "\n";
    for (const auto &p : c.message_paths)
        out += "PATH " + quoted(p) + "\n";
    // Slots are stored from 0 but written from 1, so index 0 becomes "FKEY 1". Unused slots give
    // no line, which is why the number has to stand in each one.
    for (int i = 0; i < function_key_slots; ++i)
        if (!c.function_key_commands[i].empty())
            out +=
                "FKEY " + std::to_string(i + 1) + " " + quoted(c.function_key_commands[i]) + "\n";
    // Written even when the origin is empty; the line is then the keyword and a blank.
    out += "ORIGIN " + quoted(c.default_origin) + "\n";
    for (const auto &l : lines)
        out += std::string(l.keyword) + " " + l.value(c.settings) + "\n";
    return out;
}

} // namespace app
