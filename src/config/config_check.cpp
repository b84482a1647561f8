// The checks of `brevutil config --check`; each keyword's rule is in its row of the table.
#include "config/config_check.h"

#include "config/config_forms.h"
#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace app {
namespace {

using config_forms::CheckKind;
using config_forms::CheckRule;
using Kind = CheckKind;
using Rule = CheckRule;

// A carriage return is taken off the back alone: lines are split at "\n", so in a CRLF file the
// "\r" is the last character left. The result is a view into the caller's text and copies nothing.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<std::uint32_t> whole_number(std::string_view s) {
    // Nine digits are at most 999999999, which fits 32 bits, so the loop below cannot overflow.
    // Unlike scan_number, this refuses signs, blanks and trailing characters instead of stopping
    // at them.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != s.npos)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s)
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    return v;
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// As in the other check_ functions, the result is the complaint, or an empty string when the
// argument passes; check_configuration_text puts the keyword's name before it.
std::string check_number(const Rule &r, std::string_view arg) {
    const auto v = whole_number(arg);
    if (!v)
        return quoted(arg) + " is not a number";
    if (*v < r.low || *v > r.high)
        return std::to_string(*v) + " is out of range (" + std::to_string(r.low) + " to " +
               std::to_string(r.high) + ")";
    return {};
}

std::string check_folder(const Rule &r, std::string_view arg) {
    // An empty folder passes. The test has to stay ahead of arg.back(), which needs at least one
    // character.
    if (arg.empty())
        return {};
    if (arg.size() > r.high)
        return "the folder is longer than " + std::to_string(r.high) + " characters";
    if (arg.back() != '/')
        return "the folder " + quoted(arg) + " does not end with \"/\"";
    if (!platform::dir_exists(std::string(arg)))
        return "the folder " + quoted(arg) + " does not exist";
    return {};
}

std::string check_file(const Rule &r, std::string_view arg) {
    if (arg.size() > r.high)
        return "the name is longer than " + std::to_string(r.high) + " characters";
    const auto slash = arg.rfind('/');
    // Emptiness is tested first because back() on an empty view is undefined.
    if (arg.empty() || arg.back() == '/')
        return "names a folder, not a file";
    // Only the folder is looked for, not the file itself. "logs/brev.log" asks for "logs/", with
    // the slash kept; a name without a slash skips the test.
    if (slash != std::string_view::npos &&
        !platform::dir_exists(std::string(arg.substr(0, slash + 1))))
        return "the folder of " + quoted(arg) + " does not exist";
    return {};
}

std::string check_function_key(std::string_view arg) {
    const auto blank = arg.find(' ');
    // Without a blank, find gives npos and substr takes the whole argument. "5" thus passes as key
    // 5 and is then reported for its missing command.
    const auto slot = whole_number(arg.substr(0, blank));
    if (!slot || *slot < 1 || *slot > 10)
        return "the key number must be 1 to 10";
    // The npos test must come first, since substr(npos) would throw.
    if (blank == std::string_view::npos || trim(arg.substr(blank)).empty())
        return "no command follows the key number";
    return {};
}

// "area set": a set the reader does not know would leave the area at CHARSET.
std::string check_area_charset(std::string_view arg) {
    const auto blank = arg.find(' ');
    const auto area = whole_number(arg.substr(0, blank));
    if (!area || *area < 1 || *area > config_forms::highest_area)
        return "the area number must be 1 to " + std::to_string(config_forms::highest_area);
    // The same guard against substr(npos). Several blanks may separate the two parts: "3  CP850"
    // gives area 3 and the set "CP850".
    const std::string_view set = blank == std::string_view::npos ? "" : trim(arg.substr(blank));
    if (set.empty())
        return "no character set follows the area number";
    if (!platform::charset_named(set))
        return quoted(set) + " is not a character set this system knows";
    return {};
}

// "address password": a password longer than the packet field would not match the link's.
std::string check_packet_password(const Rule &r, std::string_view arg) {
    const auto blank = arg.find(' ');
    if (blank == std::string_view::npos || trim(arg.substr(blank)).empty())
        return "no password follows the address";
    if (!parse_strict_address(arg.substr(0, blank)))
        return quoted(arg.substr(0, blank)) + " is not an address such as 2:250/1";
    // The blanks between address and password are trimmed before measuring, so they do not count
    // towards the limit.
    if (trim(arg.substr(blank)).size() > r.high)
        return "the password is longer than " + std::to_string(r.high) + " characters";
    return {};
}

std::string check_argument(const Rule &r, std::string_view arg) {
    switch (r.kind) {
    case Kind::any:
        return {};
    case Kind::number:
        return check_number(r, arg);
    case Kind::folder:
        return check_folder(r, arg);
    case Kind::file:
        return check_file(r, arg);
    case Kind::function_key:
        return check_function_key(arg);
    case Kind::packet_password:
        return check_packet_password(r, arg);
    case Kind::area_charset:
        return check_area_charset(arg);
    case Kind::address:
        // The syntax is judged first; an address that passes goes on to the length test it shares
        // with plain texts.
        if (!parse_strict_address(arg))
            return quoted(arg) + " is not an address such as 2:250/1.3@fidonet";
        [[fallthrough]];
    case Kind::text:
        if (arg.size() > r.high)
            return "is cut to " + std::to_string(r.high) + " characters";
        return {};
    }
    return {};
}

// Levenshtein distance with letter case ignored: inserting, dropping or replacing a character
// costs 1. Swapped neighbours cost 2, so "ALAIS" is 2 away from "ALIAS". One row of the matrix is
// kept and overwritten in place.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Keeps the previous row's value before it is overwritten; the next column needs it as
            // its diagonal.
            const std::size_t up = row[j];
            const bool same = platform::ascii_upper(a[i - 1]) == platform::ascii_upper(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Five digits reach at most 99999, so the sum cannot overflow before the 65535 test. Leading zeros
// count as digits: "00001" is 1, "000001" is refused.
std::optional<std::uint16_t> digits16(std::string_view s) {
    if (s.empty() || s.size() > 5)
        return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

bool is_domain_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

} // namespace

std::optional<msgbase::NetAddress> parse_strict_address(std::string_view text) {
    msgbase::NetAddress a;
    const auto at = text.find('@');
    if (at != std::string_view::npos) {
        a.domain = std::string(text.substr(at + 1));
        // With the domain cut off, the searches below cannot hit a separator inside it. A second
        // "@" would fall into the domain and be refused there by is_domain_char.
        text = text.substr(0, at);
        if (a.domain.empty() || a.domain.size() > 36)
            return std::nullopt;
        for (char c : a.domain)
            if (!is_domain_char(c))
                return std::nullopt;
    }
    const auto colon = text.find(':');
    const auto slash = text.find('/');
    // Refusing a slash ahead of the colon also keeps the length slash - colon - 1 from wrapping
    // below.
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
        return std::nullopt;
    // The search starts at the slash, so a dot in the zone or net stays in that part and digits16
    // refuses it. In "2:250/1.3" the colon is at 1, the slash at 5 and the dot at 7, which gives
    // 2, 250, 1 and 3.
    const auto dot = text.find('.', slash);
    auto zone = digits16(text.substr(0, colon));
    auto net = digits16(text.substr(colon + 1, slash - colon - 1));
    auto node = digits16(text.substr(
        slash + 1, dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1));
    // No dot means point 0, but a dot with nothing after it is refused, because digits16 takes no
    // empty text.
    auto point = dot == std::string_view::npos ? std::optional<std::uint16_t>(0)
                                               : digits16(text.substr(dot + 1));
    if (!zone || !net || !node || !point || *zone == 0)
        return std::nullopt;
    a.zone = *zone;
    a.net = *net;
    a.node = *node;
    a.point = *point;
    return a;
}

bool is_usable_name(std::string_view name) {
    if (name.empty() || name.size() > 35 || name.front() == ';' || name.front() == ' ')
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

bool is_checked_keyword(std::string_view keyword) {
    return config_forms::keyword_rule(keyword).has_value();
}

std::string nearest_keyword(std::string_view word) {
    std::string best;
    // This starts as the tolerance: 3 edits for words of eight or more characters, 2 for shorter
    // ones.
    std::size_t best_distance = word.size() >= 8 ? 3 : 2;
    for (std::string_view k : config_forms::known_keywords()) {
        const std::size_t d = edit_distance(word, k);
        // The first candidate may lie exactly at the tolerance; later ones must be strictly
        // nearer, so among equals the earliest keyword of the list wins.
        if (d <= best_distance && (best.empty() || d < best_distance)) {
            best = std::string(k);
            best_distance = d;
        }
    }
    return best;
}

std::vector<ConfigProblem> check_configuration_text(std::string_view text) {
    std::vector<ConfigProblem> problems;
    bool has_alias = false;
    bool has_user_number = false;
    unsigned number = 0;
    for (std::size_t at = 0; at < text.size();) {
        // A last line without "\n" ends at the text's size. The position then moves past the size
        // and the loop stops, so a final "\n" does not produce an extra empty line.
        const auto end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counted before anything is skipped, so that blank and comment lines keep the reported
        // numbers in step with the file.
        ++number;
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (line.empty() || line.front() == ';' || trim(line).empty())
            continue;
        const auto blank = line.find(' ');
        std::string_view keyword = trim(line.substr(0, blank));
        const std::string_view arg =
            blank == std::string_view::npos ? std::string_view() : trim(line.substr(blank + 1));
        // A tab does not end a keyword: in "LINES\t500" no blank is found, the whole text becomes
        // the keyword, and the complaint names LINES. Since such a line is skipped, a tabbed ALIAS
        // also leads to the missing ALIAS complaint at the end.
        const auto tab = keyword.find('\t');
        if (tab != std::string_view::npos) {
            problems.push_back({number, "a tab follows " + quoted(keyword.substr(0, tab)) +
                                            ": only a blank ends a keyword"});
            continue;
        }
        const auto known = config_forms::known_keywords();
        const bool is_known = std::any_of(known.begin(), known.end(), [&](std::string_view k) {
            return platform::equal_nocase(k, keyword);
        });
        if (!is_known) {
            const std::string near = nearest_keyword(keyword);
            problems.push_back({number, "unknown keyword " + quoted(keyword) +
                                            (near.empty() ? "" : " (did you mean " + near + "?)")});
            continue;
        }
        has_alias = has_alias || platform::equal_nocase(keyword, "ALIAS");
        has_user_number = has_user_number || platform::equal_nocase(keyword, "USERNUMBER");
        if (const auto r = config_forms::keyword_rule(keyword))
            if (std::string p = check_argument(r->rule, arg); !p.empty())
                problems.push_back({number, std::string(r->name) + ": " + p});
    }
    if (!has_alias)
        problems.push_back({0, "no ALIAS line: the reader does not start without your name"});
    if (!has_user_number)
        problems.push_back({0, "no USERNUMBER line: the reader does not start without it"});
    return problems;
}

} // namespace app
