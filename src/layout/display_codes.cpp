// Display codes as the BBS writes them into MCI area texts. Parts that would make the
// line longer than 220 characters are dropped with everything after them.
#include "layout/display_codes.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace layout {

namespace {

// Expands the "^" codes of one line into escape sequences, dates, times and names. The line is
// split at the "^" signs; expand_code looks at the front of a piece and tells how many bytes it
// used, and the caller copies the rest as plain text. The output only grows, so the offset kept in
// slow_from stays valid. The colour prefix is built apart from this and shares no state with it.
constexpr std::size_t max_expanded = 220;

const char *const ansi_for_digit[] = {"0;1;32", "1", "2", "5", "7", "31", "32", "33", "34", "35"};

bool is_digit(std::size_t i, std::string_view s) {
    return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

// 1 gives the first word, other numbers the second: for "Ann Lee", ^U1 is Ann and ^U2 is Lee. A
// name without a second word comes back whole, so ^U2 for "Ann" is still Ann.
std::string word_of(std::string_view name, int which) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && name[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < name.size() && name[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(name.substr(start, i - start));
    }
    if (which == 1)
        return words.empty() ? std::string() : std::string(words[0]);
    return words.size() < 2 ? std::string(name) : std::string(words[1]);
}

std::string two_digits3(const char *fmt, int a, int b, int c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// Replaces the code at the front of part; returns how many bytes of part it used.
std::size_t expand_code(std::string_view part, const DisplayCodeContext &cx, ExpandedLine &out) {
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
    switch (code) {
    case 'A':
        // The digit is an index into the table, not the ANSI number: ^A5 gives 31, red. The table
        // must keep an entry for each of the ten digits.
        if (is_digit(1, part)) {
            out.text += "\x1b[" + std::string(ansi_for_digit[part[1] - '0']) + "m";
            return 2;
        }
        if (part.size() > 1 && std::toupper(static_cast<unsigned char>(part[1])) == 'A') {
            out.text += "\x1b[36m";
            return 2;
        }
        return 0;
    case 'B':
        // The code is used up even with the bell off, or a stray B would show in the text.
        if (cx.bell)
            out.text += '\a';
        return 1;
    case 'D':
        out.text += two_digits3("%02d/%02d/%04d", cx.month, cx.day, cx.year);
        return 1;
    case 'H':
        if (is_digit(1, part)) {
            out.text.append(static_cast<std::size_t>(part[1] - '0'), '\b');
            return 2;
        }
        out.text += '\b';
        return 1;
    case 'R':
        out.text += "unlimited";
        return 1;
    case 'S':
        if (out.slow_from == std::string::npos)
            out.slow_from = out.text.size();
        return 1;
    case 'T':
        out.text += two_digits3("%02d:%02d:%02d", cx.hour, cx.minute, cx.second);
        return 1;
    case 'U':
        if (!is_digit(1, part)) {
            out.text += cx.user_name;
            return 1;
        }
        out.text +=
            part[1] == '0' ? std::string(cx.user_name) : word_of(cx.user_name, part[1] - '0');
        return 2;
    default:
        return 0;
    }
}

} // namespace

ExpandedLine expand_display_codes(std::string_view line, const DisplayCodeContext &context) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    std::string padded;
    // The text before the first "^" is copied without looking for a code, so a line that opens
    // with one gets a blank in front. padded must outlive the loop, as line now points into it.
    if (!line.empty() && line[0] == '^') {
        padded = " " + std::string(line);
        line = padded;
    }
    ExpandedLine out;
    std::size_t i = 0;
    bool first = true;
    while (i < line.size() || first) {
        const std::size_t end = std::min(line.find('^', i), line.size());
        const std::string_view part = line.substr(i, end - i);
        // Measures the part as written, plus one: after 200 bytes of output a part of 19 is taken
        // and one of 20 ends the loop.
        if (out.text.size() + part.size() + 1 > max_expanded)
            break;
        const std::size_t used = (first || part.empty()) ? 0 : expand_code(part, context, out);
        out.text += part.substr(used);
        first = false;
        i = end;
        // A run of "^" counts as one, and one at the end of the line adds nothing.
        while (i < line.size() && line[i] == '^')
            ++i;
        if (end == line.size())
            break;
    }
    out.text += "\r\n";
    return out;
}

std::string console_colour_prefix(int fore, int back) {
    static const char *const fores[] = {"2;30", "2;34", "2;32", "2;36", "2;31", "2;35",
                                        "2;33", "2;37", "1;30", "1;34", "1;32", "1;36",
                                        "1;31", "1;35", "1;33", "1;37"};
    static const char *const backs[] = {"40", "44", "42", "46", "41", "45", "43", "47"};
    if (fore < 0 || fore > 15 || back < 0 || back > 7) {
        fore = 7;
        back = 0;
    }
    // The leading 0 clears what earlier text set. Foreground 14 on background 1 gives
    // "\x1b[0;1;33;44m", bright yellow on blue.
    return std::string("\x1b[0;") + fores[fore] + ";" + backs[back] + "m";
}

} // namespace layout
