// Text rules of the importer. Each control line is looked for anywhere in the text and only
// its first occurrence counts; the 132 characters copied from its keyword may reach into
// later lines, which is how other tossers read them too.
#include "mail/import_text.h"

#include "msgbase/charset.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace mail {
namespace {

constexpr char cr = '\r';
constexpr unsigned char soft_return = 141;
constexpr std::size_t control_reach = 132;

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(s[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

using platform::trim_blanks;

// Decimal with leading blanks and a sign allowed, digits up to the first other character.
long read_number(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > 0xffffffffL)
            v = 0xffffffffL;
    }
    return negative ? -v : v;
}

std::uint16_t as16(long v) {
    return static_cast<std::uint16_t>(static_cast<unsigned long>(v) & 0xffff);
}

// The copies of the control lines: each key's first occurrence, from the keyword on. All
// keys start with ^A, so one walk over the ^A bytes finds them all.
constexpr std::string_view control_keys[] = {"\x01"
                                             "FMPT ",
                                             "\x01INTL ", "\x01MSGID: ", "\x01MSGTO: "};
enum ControlKey : std::size_t { key_fmpt, key_intl, key_msgid, key_msgto, key_count };

using ControlCopies = std::array<std::optional<std::string_view>, key_count>;

ControlCopies control_copies(std::string_view text) {
    ControlCopies found;
    std::size_t missing = key_count;
    for (std::size_t at = text.find('\x01'); at != std::string_view::npos && missing != 0;
         at = text.find('\x01', at + 1)) {
        std::string_view rest = text.substr(at);
        for (std::size_t k = 0; k < key_count; ++k) {
            if (!found[k] && rest.starts_with(control_keys[k])) {
                found[k] = rest.substr(0, control_reach).substr(control_keys[k].size());
                --missing;
            }
        }
    }
    return found;
}

// Written out: the library's rfind calls a function at every position, and this runs over
// every message.
std::size_t last_of(std::string_view text, std::string_view key) {
    if (key.empty() || text.size() < key.size())
        return text.rfind(key);
    for (std::size_t at = text.size() - key.size() + 1; at-- > 0;) {
        if (text[at] == key[0] && text.compare(at, key.size(), key) == 0)
            return at;
    }
    return std::string_view::npos;
}

struct Address4 {
    std::uint16_t zone = 0, net = 0, node = 0;
    std::optional<std::uint16_t> point;
};

// The first word of a MSGID or MSGTO line when it is an address: [domain#]zone:net/node
// [.point][@domain], every number plain digits below 65,536. A gateway's own origin
// ("gate.example 1a2b3c4d") is none, and nothing is read past the line's end.
std::optional<Address4> line_address(std::string_view s) {
    s = s.substr(0, s.find(cr));
    std::size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string_view w = s.substr(start, s.find(' ', start) - start);
    if (std::size_t hash = w.find('#'); hash != std::string_view::npos)
        w.remove_prefix(hash + 1);
    w = w.substr(0, w.find('@'));
    auto number = [&w](char end, bool last) -> std::optional<std::uint16_t> {
        std::size_t stop = last ? w.size() : w.find(end);
        if (stop == 0 || stop == std::string_view::npos || stop > 5)
            return std::nullopt;
        unsigned long v = 0;
        for (char c : w.substr(0, stop)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + static_cast<unsigned long>(c - '0');
        }
        if (v > 0xffff)
            return std::nullopt;
        w.remove_prefix(last ? stop : stop + 1);
        return static_cast<std::uint16_t>(v);
    };
    Address4 a;
    auto zone = number(':', false);
    auto net = zone ? number('/', false) : std::nullopt;
    bool has_point = w.find('.') != std::string_view::npos;
    auto node = net ? number('.', !has_point) : std::nullopt;
    auto point = node && has_point ? number('.', true) : std::nullopt;
    if (!node || (has_point && !point))
        return std::nullopt;
    a.zone = *zone;
    a.net = *net;
    a.node = *node;
    if (point && *point != 0)
        a.point = *point;
    return a;
}

void apply_fmpt(PackedMessage &msg, const std::optional<std::string_view> &c) {
    if (c)
        msg.orig_point = static_cast<std::uint16_t>(read_number(*c) & 0xff);
}

void apply_intl(PackedMessage &msg, const std::optional<std::string_view> &c) {
    if (!c)
        return;
    std::string_view s = *c;
    std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return;
    std::size_t blank = s.find(' ', first);
    if (blank == std::string_view::npos)
        return;
    long zone = read_number(s.substr(blank + 1));
    if (zone != 0)
        msg.orig_zone = as16(zone);
}

// A MSGID or MSGTO address over the given side of the message; the point only when given.
// Without an address on the line the packed message, INTL and FMPT stand.
void apply_address(const std::optional<std::string_view> &c, std::uint16_t &zone,
                   std::uint16_t &net, std::uint16_t &node, std::uint16_t &point) {
    if (!c)
        return;
    std::optional<Address4> found = line_address(*c);
    if (!found)
        return;
    const Address4 &a = *found;
    zone = a.zone;
    net = a.net;
    node = a.node;
    if (a.point)
        point = *a.point;
}

void remove_eid_lines(std::string &text) {
    static constexpr std::string_view key = "\x01"
                                            "EID:";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        std::size_t end = text.find(cr, at);
        text.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    std::size_t lead = text.find_first_not_of(cr);
    text.erase(0, lead == std::string::npos ? text.size() : lead);
}

void remove_seen_by(std::string &text) {
    std::size_t origin = last_of(text, "\r * Origin:");
    if (origin == std::string::npos)
        return;
    std::size_t path = text.find("\r\x01PATH:", origin);
    std::size_t seen = text.find("\rSEEN-BY:", origin);
    if (seen == std::string::npos)
        seen = text.find("\r\x01SEEN-BY:", origin);
    if (seen == std::string::npos)
        return;
    if (path == std::string::npos)
        text.erase(seen + 1);
    else if (seen < path)
        text.erase(seen + 1, path - seen);
}

} // namespace

namespace {

// A soft return goes after a blank and becomes a blank elsewhere; from `first` on.
void clean_from(std::string &text, std::size_t first, bool soft) {
    if (first == std::string::npos)
        return;
    std::string out(text, 0, first);
    out.reserve(text.size());
    for (std::size_t i = first; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\n')
            continue;
        if (soft && static_cast<unsigned char>(ch) == soft_return) {
            if (!out.empty() && out.back() == ' ')
                continue;
            ch = ' ';
        }
        out.push_back(ch);
    }
    text.swap(out);
}

void remove_line_feeds(std::string &text) {
    clean_from(text, text.find('\n'), false);
}

} // namespace

void clean_packet_text(std::string &text) {
    remove_line_feeds(text);
    if (msgbase::text_is_cp437(text))
        clean_from(text, text.find(static_cast<char>(soft_return)), true);
}

// Byte 141 is a soft return only in texts of code page 437, which for a text without a
// CHRS line depends on the area it is stored in: so it waits until the area is known.
void clean_soft_returns(PackedMessage &msg, std::uint16_t area) {
    const std::size_t first = msg.text.find(static_cast<char>(soft_return));
    if (first == std::string::npos || !msgbase::text_is_cp437(msg.text, area))
        return;
    clean_from(msg.text, first, true);
    msg.text_length = static_cast<std::uint16_t>(msg.text.size() + 1);
}

namespace {

// Takes the area line of text into msg; the position of the body after it, 0 without one.
std::size_t area_line(std::string_view text, PackedMessage &msg) {
    if (!starts_with_nocase(text, "AREA:"))
        return 0;
    msg.echomail = true;
    std::size_t end = text.find(cr);
    std::string_view tag = text.substr(5, end == std::string::npos ? end : end - 5);
    // A soft return in a tag is a blank: no echo tag holds that byte.
    while (!tag.empty() &&
           (tag.back() == ' ' || static_cast<unsigned char>(tag.back()) == soft_return))
        tag.remove_suffix(1);
    msg.area_tag = trim_blanks(tag);
    std::size_t body = end == std::string::npos ? text.size() : text.find_first_not_of(cr, end);
    return body == std::string::npos ? text.size() : body;
}

void apply_text_rules(PackedMessage &msg) {
    if (msg.echomail)
        strip_echo_routing(msg);
    apply_control_lines(msg);
    finish_imported_text(msg);
}

} // namespace

void take_area_line(PackedMessage &msg) {
    msg.text.erase(0, area_line(msg.text, msg));
}

void strip_echo_routing(PackedMessage &msg) {
    remove_eid_lines(msg.text);
    if (msg.text.starts_with(" * Origin: "))
        msg.text.clear();
    remove_seen_by(msg.text);
    if (!msg.text.empty() && msg.text.back() != cr)
        msg.text.push_back(cr);
    msg.attr |= msgbase::attr_orphan;
}

void apply_control_lines(PackedMessage &msg) {
    ControlCopies c = control_copies(msg.text);
    apply_fmpt(msg, c[key_fmpt]);
    apply_intl(msg, c[key_intl]);
    apply_address(c[key_msgid], msg.orig_zone, msg.orig_net, msg.orig_node, msg.orig_point);
    apply_address(c[key_msgto], msg.dest_zone, msg.dest_net, msg.dest_node, msg.dest_point);
}

void finish_imported_text(PackedMessage &msg) {
    while (msg.text.size() >= 2 && msg.text.back() == cr && msg.text[msg.text.size() - 2] == cr)
        msg.text.pop_back();
    msg.text_length = static_cast<std::uint16_t>(msg.text.size() + 1);
    msg.attr2 = msg.echomail ? msgbase::attr2_echo : msgbase::attr2_net;
    // The sender's own state (sent, kill when sent, local, in transit) is not ours: kept,
    // Kill/Sent would have the next export delete a message nobody has read.
    msg.attr &= static_cast<std::uint16_t>(
        ~(msgbase::attr_local | msgbase::attr_sent | msgbase::attr_kill | msgbase::attr_forward));
}

void process_imported_text(PackedMessage &msg) {
    remove_line_feeds(msg.text);
    take_area_line(msg);
    apply_text_rules(msg);
}

void take_imported_text(PackedMessage &msg, std::string_view raw) {
    if (raw.find('\n') == std::string_view::npos) {
        msg.text.assign(raw.substr(area_line(raw, msg)));
    } else {
        msg.text.assign(raw);
        remove_line_feeds(msg.text);
        take_area_line(msg);
    }
    apply_text_rules(msg);
}

} // namespace mail
