// Compiling the nodelist text: one line at a time into entries, entries into index and
// data records in the text's order (each net's own record before its nodes), and the
// sysops into the sorted user list.
#include "nodelist/compiler.h"

#include "platform/ascii.h"
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>

namespace nodelist {
namespace {

struct Keyword {
    const char *word;
    NodeType type;
};
// The empty word is an ordinary node, whose line begins with the comma: ",5,Name,..." gives an
// empty first field and so type_node.
const Keyword keywords[] = {
    {"", type_node},   {"Zone", type_zone}, {"Region", type_region}, {"Host", type_host},
    {"Hub", type_hub}, {"Pvt", type_pvt},   {"Hold", type_hold},     {"Down", type_down},
};

std::optional<NodeType> keyword_type(std::string_view word) {
    for (const Keyword &k : keywords)
        if (platform::equal_nocase(word, k.word))
            return k.type;
    return std::nullopt;
}

// Empty fields are kept, so positions stay fixed: "a,,b" gives three fields, and an empty line
// gives one. The views point into the line and must not outlive it.
std::vector<std::string_view> split_commas(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t comma = line.find(',');
        fields.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

// The whole field must be a decimal number. "12x" stops from_chars before the end, and 65536
// parses but is over the range; both give none, as do an empty field, a sign or a blank.
std::optional<std::uint16_t> parse_u16(std::string_view s) {
    unsigned long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

std::string blanks_for_underscores(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

// Cuts a text to its record field, with a warning.
void fit(std::string &text, std::size_t max, const char *what, ParsedLine &p) {
    if (text.size() <= max)
        return;
    p.warnings.push_back(std::string(what) + " cut to " + std::to_string(max) + " characters");
    text.resize(max);
}

ParsedLine refuse(std::string message) {
    ParsedLine p;
    p.kind = LineKind::error;
    p.message = std::move(message);
    return p;
}

// Flags begin after the seven fixed fields, at index 7. The match is exact and minds case, unlike
// that of the keywords.
bool has_flag(const std::vector<std::string_view> &fields, std::string_view flag) {
    for (std::size_t i = 7; i < fields.size(); ++i)
        if (fields[i] == flag)
            return true;
    return false;
}

} // namespace

ParsedLine parse_nodelist_line(std::string_view line) {
    // The caller cuts at the line feed only, so a carriage return is still here; left on, it would
    // cling to the last field, and a closing "CM" would not be found.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    // A DOS end-of-file mark ends the text; comments and blank lines carry nothing.
    if (line.empty() || line[0] == ';' || line[0] == '\x1a')
        return ParsedLine{};
    if (line.size() > nodelist_line_max)
        return refuse("line longer than " + std::to_string(nodelist_line_max) + " characters");
    auto fields = split_commas(line);
    if (fields.size() < 7)
        return refuse("missing fields: " + std::to_string(fields.size()) + " of at least 7");
    auto type = keyword_type(fields[0]);
    if (!type)
        return refuse("unknown keyword \"" + std::string(fields[0]) + "\"");
    auto number = parse_u16(fields[1]);
    if (!number)
        return refuse("bad number \"" + std::string(fields[1]) + "\"");
    // Only a zone is refused for the number 0 here; plain nodes numbered 0 are refused in
    // place_entry, which knows the net around them.
    if (*type == type_zone && *number == 0)
        return refuse("zone 0");
    auto baud = parse_u16(fields[6]);
    if (!baud)
        return refuse("bad baud rate \"" + std::string(fields[6]) + "\"");
    ParsedLine p;
    p.kind = LineKind::entry;
    NodelistEntry &e = p.entry;
    e.type = *type;
    e.number = *number;
    e.name = blanks_for_underscores(fields[2]);
    e.place = blanks_for_underscores(fields[3]);
    e.sysop = blanks_for_underscores(fields[4]);
    e.phone = std::string(fields[5]);
    e.baud = *baud;
    e.cm = has_flag(fields, "CM");
    // Cutting warns but keeps the entry. The sysop is not cut here: it goes into no node record,
    // only into the user list, where user_name limits it.
    fit(e.name, name_field.max, "system name", p);
    fit(e.place, place_field.max, "place", p);
    fit(e.phone, phone_field.max, "telephone number", p);
    return p;
}

namespace {

std::uint16_t flags_of(const NodelistEntry &e) {
    std::uint16_t f = e.cm ? node_cm : 0;
    // One level flag at most joins the CM flag; plain, Pvt, Hold and Down entries carry CM alone
    // or nothing.
    switch (e.type) {
    case type_zone:
        return f | node_zc;
    case type_region:
        return f | node_rc;
    case type_host:
        return f | node_host;
    case type_hub:
        return f | node_hub;
    default:
        return f;
    }
}

// These lines stand for a net themselves: their number becomes the net, and their own record gets
// node 0.
bool opens_net(NodeType t) {
    return t == type_zone || t == type_region || t == type_host;
}

// "Last, First": the last word first; one word stays alone. Cut to the 39 characters a
// search compares.
std::string user_name(const std::string &sysop) {
    // "John Q Smith" becomes "Smith, John Q": the split is at the last blank, after the outer
    // blanks are trimmed so that a trailing one can't give an empty last name.
    std::string_view s = platform::trim_blanks(sysop);
    std::string name;
    std::size_t blank = s.rfind(' ');
    if (blank == std::string_view::npos)
        name = std::string(s);
    else
        name = std::string(platform::trim_blanks(s.substr(blank + 1))) + ", " +
               std::string(platform::trim_blanks(s.substr(0, blank)));
    if (!name.empty()) // the list is sorted and searched by capitals first
        name[0] = platform::ascii_upper(name[0]);
    if (name.size() > 39)
        name.resize(39);
    return name;
}

std::string user_line(const std::string &sysop, std::uint16_t zone, std::uint16_t net,
                      std::uint16_t node) {
    // The name is at most 39 characters, so the padded column always ends in a blank. With the
    // largest numbers the line is 40 + 1 + 17 = 58 characters, well within the buffer.
    char line[96];
    std::snprintf(line, sizeof line, "%-40s %u:%u/%u", user_name(sysop).c_str(), zone, net, node);
    return line;
}

// Where the compiler stands in the text, carried from line to line. Line numbers start at 1, so 0
// in a lost field means that nothing is lost.
struct Position {
    bool have_zone = false;
    bool have_net = false;
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    // A Zone, Region, Host or Boss line that was skipped: what follows it until the
    // next sound line of that level would be filed under the wrong zone or net.
    std::size_t lost_zone_line = 0;
    std::size_t lost_net_line = 0;
};

// Where the entry goes; an error text when it cannot be placed.
std::string place_entry(const NodelistEntry &e, Position &at, const CompileOptions &options) {
    if (e.type == type_zone) {
        // Returning before the position changes leaves the old zone in it; note_lost_level then
        // marks the zone as lost, so that the entries below are not filed under that old zone.
        if (options.zone && *options.zone != e.number)
            return "zone " + std::to_string(e.number) + " in a nodelist of zone " +
                   std::to_string(*options.zone);
        // A zone line also opens the net of its own number: Zone 2 puts the nodes right below it
        // in 2:2. The fresh Position clears both lost marks.
        at = Position{true, true, e.number, e.number};
        return {};
    }
    // Tested before nets are opened: a sound Host line under a lost zone must be refused too, or
    // its net would land in the previous zone.
    if (at.lost_zone_line != 0)
        return "in the zone of skipped line " + std::to_string(at.lost_zone_line);
    if (!at.have_zone) {
        if (!options.zone)
            return "entry before the first Zone line";
        // A text without a Zone line, such as a single net's segment, takes its zone from the
        // options.
        at.have_zone = true;
        at.zone = *options.zone;
    }
    if (opens_net(e.type)) {
        at.have_net = true;
        at.net = e.number;
        at.lost_net_line = 0;
        return {};
    }
    if (at.lost_net_line != 0)
        return "in the net of skipped line " + std::to_string(at.lost_net_line);
    if (!at.have_net)
        return "node before its Host or Region line";
    // Node 0 is the address of the net's own record, written for its Zone, Region or Host line.
    if (e.number == 0)
        return "node number 0";
    return {};
}

// After a skipped line: which of the following lines lose their zone or net.
void note_lost_level(std::string_view line, std::size_t number, const ParsedLine &p, Position &at) {
    std::string_view word = platform::trim_blanks(line.substr(0, line.find(',')));
    // A refused line has no parsed entry, so its keyword is read again from the raw text. Boss is
    // no known keyword and is compared by itself below. Plain nodes, hubs and unknown words mark
    // nothing, as no later line depends on them.
    auto type =
        p.kind == LineKind::entry ? std::optional<NodeType>(p.entry.type) : keyword_type(word);
    if (type == type_zone)
        at.lost_zone_line = number;
    else if ((type && opens_net(*type)) || platform::equal_nocase(word, "Boss"))
        at.lost_net_line = number;
}

// Index and data grow by one record each per call, so the same position in both means the same
// node. The position must already be that of this entry: place_entry runs first.
void add_record(CompiledNodelist &out, const NodelistEntry &e, const Position &at) {
    NodeRecord r;
    r.type = e.type;
    r.zone = at.zone;
    r.net = at.net;
    r.node = opens_net(e.type) ? 0 : e.number;
    r.name = e.name;
    r.place = e.place;
    r.phone = e.phone;
    r.flags = flags_of(e);
    r.baud = e.baud;
    NodeBytes bytes{};
    node_encode(r, bytes);
    auto idx = index_encode(IndexRecord{r.zone, r.net, r.node});
    out.index.append(reinterpret_cast<const char *>(idx.data()), idx.size());
    out.data.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    ++out.nodes;
    if (!platform::trim_blanks(e.sysop).empty())
        out.users.push_back(user_line(e.sysop, r.zone, r.net, r.node));
}

} // namespace

// A 16-bit CRC with polynomial 0x1021, starting from 0, high bit first. For the single byte 0x01
// the register starts at 0x0100, reaches 0x8000 after seven shifts, and the eighth drops the top
// bit and leaves 0x1021.
std::uint16_t nodelist_crc(std::string_view bytes) {
    std::uint16_t crc = 0;
    for (char ch : bytes) {
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(ch) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

namespace {

// The first line ends in ": NNNNN", the CRC of every byte after that line up to the
// end-of-file mark; a text without it is not checked.
std::string crc_warning(std::string_view text) {
    std::size_t eol = text.find('\n');
    if (text.rfind(";A", 0) != 0 || eol == std::string_view::npos)
        return {};
    std::string_view first = platform::trim_blanks(text.substr(0, eol));
    while (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    // The last colon is taken, so that others earlier in the line do no harm. When no number from
    // 0 to 65535 follows it, the text counts as carrying no CRC.
    std::size_t colon = first.rfind(':');
    if (colon == std::string_view::npos)
        return {};
    auto given = parse_u16(platform::trim_blanks(first.substr(colon + 1)));
    if (!given)
        return {};
    // The carriage returns and line feeds of the body count in the CRC, so the text must come here
    // with its line ends unchanged.
    std::string_view body = text.substr(eol + 1);
    body = body.substr(0, body.find('\x1a'));
    std::uint16_t computed = nodelist_crc(body);
    if (computed == *given)
        return {};
    return "CRC " + std::to_string(*given) + " given, the text has " + std::to_string(computed);
}

// Zone, net and node take 16 bits each and can't overlap: 2:5/7 is 2 << 32 | 5 << 16 | 7. Zone 2
// and a Host 2 inside it both give 2:2/0, so the Host counts as a duplicate.
std::uint64_t address_key(const Position &at, const NodelistEntry &e) {
    std::uint16_t node = opens_net(e.type) ? 0 : e.number;
    return static_cast<std::uint64_t>(at.zone) << 32 | static_cast<std::uint64_t>(at.net) << 16 |
           node;
}

} // namespace

CompiledNodelist compile_nodelist_text(std::string_view text, const CompileOptions &options) {
    CompiledNodelist out;
    // A wrong CRC is only reported; the text is compiled all the same.
    if (std::string crc = crc_warning(text); !crc.empty())
        out.messages.push_back("line 1: " + crc);
    Position at;
    std::unordered_map<std::uint64_t, std::size_t> first_line; // address -> where it was
    std::size_t number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed takes all that is left, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!line.empty() && line[0] == '\x1a')
            break;
        auto say = [&out, number](const std::string &what) {
            out.messages.push_back("line " + std::to_string(number) + ": " + what);
        };
        ParsedLine p = parse_nodelist_line(line);
        for (const std::string &w : p.warnings)
            say(w);
        if (p.kind == LineKind::skip)
            continue;
        std::string error =
            p.kind == LineKind::error ? p.message : place_entry(p.entry, at, options);
        if (error.empty()) {
            // The key needs the position as place_entry has just updated it. try_emplace keeps the
            // first line number, so a third entry of the same address is also reported against the
            // first.
            auto [seen, fresh] = first_line.try_emplace(address_key(at, p.entry), number);
            if (!fresh)
                error = "duplicate of line " + std::to_string(seen->second);
        }
        if (!error.empty()) {
            say(error + ", skipped");
            ++out.skipped;
            // A duplicate net still opens its net: its nodes belong there.
            if (error.rfind("duplicate", 0) != 0)
                note_lost_level(line, number, p, at);
            continue;
        }
        add_record(out, p.entry, at);
    }
    return out;
}

UserList build_user_list(std::vector<std::string> lines) {
    // Only the 40-column name counts, without case; the stable sort leaves lines of the same name
    // in the order they came.
    auto upper_name = [](const std::string &line) {
        std::string s = line.substr(0, 40);
        for (char &c : s)
            c = platform::ascii_upper(c);
        return s;
    };
    std::stable_sort(lines.begin(), lines.end(), [&](const std::string &a, const std::string &b) {
        return upper_name(a) < upper_name(b);
    });
    UserList out;
    std::vector<std::size_t> starts;
    for (const std::string &l : lines) {
        starts.push_back(out.list.size());
        out.list += l;
        out.list += "\r\n";
    }
    // Each letter's entry is where its names start, or where they would be: a search for
    // an absent letter then stops at the first line it reads.
    std::size_t line = 0;
    // Letters and lines both ascend, so one pass over the lines serves all 26 letters. With a
    // 46-byte Adams line and then a Clark line, A gets 0, B and C get 48 (the line end adds two),
    // and D to Z get the end of the list.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        while (line < lines.size() && static_cast<unsigned char>(platform::ascii_upper(
                                          lines[line].empty() ? '\0' : lines[line][0])) <
                                          static_cast<unsigned char>(letter))
            ++line;
        auto at = static_cast<std::uint32_t>(line < lines.size() ? starts[line] : out.list.size());
        // Each offset is stored as four bytes, lowest first: 48 becomes 30 00 00 00 in hex, and
        // the whole index is 104 bytes.
        for (int b = 0; b < 4; ++b)
            out.index += static_cast<char>((at >> (8 * b)) & 0xff);
    }
    return out;
}

// Works in two rounds: every file is first written in full under a temporary name, and only then
// are they renamed. A failure in the first round leaves the old files untouched. Names are
// appended to the folder as it is, so it must end in its separator.
bool replace_files(const std::string &dir,
                   const std::vector<std::pair<std::string, std::string>> &files,
                   std::string &error) {
    if (!platform::dir_exists(dir)) {
        error = "no folder " + dir;
        return false;
    }
    std::vector<std::string> written;
    auto drop_written = [&written] {
        for (const std::string &t : written)
            static_cast<void>(platform::file_delete(t));
    };
    for (const auto &[name, bytes] : files) {
        std::string temporary = dir + name + ".new";
        auto r = platform::file_open_owned(temporary, platform::Access::write,
                                           platform::Share::deny_read_write,
                                           platform::open_create | platform::open_truncate);
        if (!r.ok()) {
            error = "can't create " + temporary + ": " + platform::system_error_text(r.sys_errno);
            drop_written();
            return false;
        }
        // Noted as soon as it exists, so that a failed write below deletes this file along with
        // the earlier ones.
        written.push_back(temporary);
        long n = bytes.empty() ? 0 : platform::file_write(r.file.get(), bytes.data(), bytes.size());
        // The data must be on disk before the rename: otherwise a crash could leave the final name
        // on a file whose contents never arrived. A short write or a failed close counts as
        // failure too.
        if (n != static_cast<long>(bytes.size()) || !platform::file_data_sync(r.file.get()) ||
            !r.file.close()) {
            error =
                "can't write " + temporary + ": " + platform::system_error_text(r.file.get().error);
            drop_written();
            return false;
        }
    }
    for (const auto &[name, bytes] : files) {
        if (!platform::file_rename(dir + name + ".new", dir + name)) {
            error = "can't rename " + dir + name + ".new";
            drop_written();
            return false;
        }
    }
    // The renames themselves last through a crash only once the folder is synced; one call does,
    // as the files share it. When it fails the new files already have their final names, so false
    // here does not mean that the old ones are still in place.
    if (!files.empty() && !platform::folder_sync(dir + files.front().first)) {
        error = "can't sync folder " + dir;
        return false;
    }
    return true;
}

} // namespace nodelist
