// Word lists and small generators for the demo texts. Nothing here is random at run time:
// the generator is seeded, so the demo base is the same on every machine.
#include "app/demo_text.h"

#include <vector>

namespace app::demo {

namespace {

const char *const names[] = {"Anna Berg",    "Carl Dahl", "Eva Falk",  "Gus Holm",
                             "Ida Jansson",  "Kurt Lind", "Maja Nord", "Olle Pihl",
                             "Rita Sjoberg", "Tore Ulf",  "Vera Wik",  "Bo Ek"};

const char *const topics[] = {
    "Modem speeds", "Best tosser setup", "Nodelist updates", "Weekend meeting", "Old BBS software",
    "Echo rules",   "Point setup help",  "Printer trouble",  "Zone 2 routing",  "New members"};

// paragraph() capitalises by arithmetic on the first letter, so each entry must start with a
// lower-case ASCII letter.
const char *const words[] = {
    "the",      "modem",    "message", "board",   "echo",    "mail",   "node",    "system",
    "tosser",   "point",    "zone",    "net",     "packet",  "night",  "call",    "sysop",
    "reply",    "quote",    "area",    "file",    "and",     "with",   "without", "from",
    "about",    "really",   "always",  "never",   "perhaps", "works",  "fails",   "again",
    "today",    "tomorrow", "baud",    "archive", "setup",   "config", "line",    "screen",
    "keyboard", "printer",  "mouse",   "list",    "index",   "origin", "tear",    "path",
    "seen",     "is",       "was",     "will",    "can",     "should", "a",       "to",
    "of",       "in",       "on",      "for",     "my",      "your",   "our",     "old"};

} // namespace

// A linear congruential step; the unsigned product wraps at 32 bits. The low bits of such a
// generator repeat quickly, so bits 16 to 30 are returned, a value from 0 to 32767. Seed 101 gives
// 29501 first, of which below(5) makes 1.
std::uint32_t Random::next() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
}

// The result is 0 to n - 1; n must be above zero, since it is the divisor.
int Random::below(int n) {
    return static_cast<int>(next() % static_cast<std::uint32_t>(n));
}

const char *pick_name(Random &r) {
    return names[r.below(static_cast<int>(std::size(names)))];
}

const char *pick_topic(Random &r) {
    return topics[r.below(static_cast<int>(std::size(topics)))];
}

std::string paragraph(Random &r, int count) {
    std::string p;
    for (int i = 0; i < count; ++i) {
        std::string w = words[r.below(static_cast<int>(std::size(words)))];
        if (i == 0)
            w[0] = static_cast<char>(w[0] - 'a' + 'A');
        p += (i ? " " : "") + w;
        // The last word is ruled out before the draw, so the text can't end in a comma and full
        // stop.
        if (i + 1 < count && r.below(9) == 0)
            p += ",";
    }
    return p + ".";
}

// Adds whole paragraphs until the size is reached, so the result may run over by part of a
// paragraph; zero bytes gives an empty text.
std::string article(Random &r, std::size_t bytes) {
    std::string t;
    while (t.size() < bytes)
        t += paragraph(r, 30 + r.below(60)) + "\r\r";
    return t;
}

// A character counts when it starts the name or follows a space: "Anna Berg" gives "AB".
std::string initials(const std::string &name) {
    std::string s;
    bool start = true;
    for (char c : name) {
        if (start && c != ' ')
            s += c;
        start = c == ' ';
    }
    return s;
}

std::string quote_of(const std::string &body, const std::string &author, int max_lines) {
    const std::string prefix = " " + initials(author) + "> ";
    std::string q;
    std::size_t pos = 0;
    for (int n = 0; n < max_lines && pos < body.size(); ++n) {
        std::size_t end = body.find('\r', pos);
        if (end == std::string::npos)
            end = body.size();
        // A paragraph is stored as one long line, so only its first 60 characters are quoted.
        std::string line = body.substr(pos, std::min<std::size_t>(end - pos, 60));
        // Empty lines and control lines starting with \x01 are left out but still use up
        // max_lines.
        if (!line.empty() && line[0] != '\x01')
            q += prefix + line + "\r";
        pos = end + 1;
    }
    return q + "\r";
}

std::string ansi_picture(int which) {
    static const char *const colours[] = {"31", "32", "33", "34", "35", "36"};
    std::string t = "\x1b[1;37mANSI picture number " + std::to_string(which + 1) + "\r\n\r\n";
    for (int row = 0; row < 8; ++row) {
        t += "  ";
        // The sum shifts the colours one step per row, which makes diagonal stripes: picture 0
        // starts its first row with 31 and its second with 32.
        for (int col = 0; col < 6; ++col)
            t += std::string("\x1b[1;") + colours[(row + col + which) % 6] + "m\xdb\xdb\xdb\xdb";
        // Colours are reset before the line end, so they don't run on into the next row's indent.
        t += "\x1b[0m\r\n";
    }
    t += "\r\n\x1b[1;33mDrawn with the ANSI screen codes of the BBS.\x1b[0m\r\n";
    return t;
}

std::string mci_greeting(int which) {
    static const char *const lines[] = {
        "^A1Hello ^U1^A0, welcome to the MCI lounge!\r",
        "Today is ^D and the time is ^T.\r",
        "Your full name on this system: ^A5^U^A0\r",
        "Time left for this call: ^R\r",
        "^A3Greetings in yellow^AA and cyan^A0, ^U2.\r",
        "^SThis line is written slowly, letter by letter.\r",
    };
    std::string t = "A message with display codes, number " + std::to_string(which + 1) + ".\r\r";
    // Each greeting holds all six lines, rotated: which = 2 starts with the full name and ends
    // with the date line.
    for (int i = 0; i < 6; ++i)
        t += lines[(which + i) % 6];
    return t + "\rPlain lines without codes are shown as usual.\r";
}

} // namespace app::demo
