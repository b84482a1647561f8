// Single-byte sets are turned into a table of 256 code points by iconv once, so drawing a
// text costs one lookup per byte. UTF-8 is decoded here: malformed bytes must count and
// show as one character each, exactly as the line layout counts them.
#include "platform/charset.h"

#include "platform/ascii.h"
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <cwchar>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <memory>
#include <wctype.h>

namespace platform {

// Turns message bytes into screen cells and code points, and code points back into bytes.
// charset_named picks the set; for a single-byte one the returned Charset points at a table that
// build_table fills once and table_for keeps, so decoding indexes by byte and encoding searches
// reverse. UTF-8 goes through utf8_sequence_length and utf8_value instead, and shown_cell decides
// for both kinds what a cell may hold. The tables, the UTF-8 cells and the character widths are
// filled on first use, without a lock. Where a locale is switched for a lookup, it is the calling
// thread's and is put back afterwards.
struct SingleByteTable {
    std::array<char32_t, 256> code{};
    std::array<Cell, 256> shown{};                          // attribute left 0
    std::vector<std::pair<char32_t, std::uint8_t>> reverse; // sorted by code point
};

namespace {

// A null and an empty iconv name are markers: charset_named returns for them before a table is
// built, with a level of its own, so level counts only for the entries that name an iconv set.
struct Known {
    const char *chrs;  // as CHRS lines name it
    const char *iconv; // nullptr: code page 437; "" UTF-8
    int level;
};

// FidoNet identifiers whose iconv name differs, or that mean code page 437 itself.
constexpr Known known_sets[] = {
    {"CP437", nullptr, 2},
    {"IBMPC", nullptr, 2},
    {"ASCII", nullptr, 1},
    {"IBM437", nullptr, 2},
    {"UTF-8", "", 4},
    {"UTF8", "", 4},
    {"LATIN-1", "ISO-8859-1", 2},
    {"LATIN-2", "ISO-8859-2", 2},
    {"LATIN-5", "ISO-8859-9", 2},
    {"LATIN-9", "ISO-8859-15", 2},
    {"LATIN-0", "ISO-8859-15", 2},
    {"MAC", "MACINTOSH", 2},
    {"CP10000", "MACINTOSH", 2},
    {"GERMAN", "ISO646-DE", 1},
    {"FRENCH", "ISO646-FR", 1},
    {"SWEDISH", "ISO646-SE", 1},
    {"FINNISH", "ISO646-FI", 1},
    {"NORWEG", "ISO646-NO", 1},
    {"DANISH", "ISO646-DK", 1},
    {"SPANISH", "ISO646-ES", 1},
    {"ITALIAN", "ISO646-IT", 1},
    {"PORTU", "ISO646-PT", 1},
    {"UK", "ISO646-GB", 1},
    {"CANADIAN", "ISO646-CA", 1},
};

// The names in known_sets are upper case, so identifiers are folded before the comparison. A name
// not listed there also becomes the key in table_for this way, so "cp866" and "CP866" share one
// table.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char &ch : u)
        ch = ascii_upper(ch);
    return u;
}

// An identifier from a message is outside input: only plain set names reach iconv.
bool is_plain_name(std::string_view s) {
    // An empty name must not pass, as glibc's iconv_open takes it for the locale's own set. The
    // slash is refused below for a similar reason: it would let a suffix such as "//TRANSLIT"
    // through.
    if (s.empty() || s.size() > 24)
        return false;
    return std::all_of(s.begin(), s.end(), [](char ch) {
        // The cast is needed because isalnum is undefined for negative values, which bytes from
        // 0x80 on have where char is signed.
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_';
    });
}

// The display cell of a decoded character; `byte` stands for it when it may not be shown.
Cell shown_cell(char32_t c, std::uint8_t byte);

// Converts each byte on its own and notes the code point, then derives the cells and the reverse
// list from those. Null means that iconv lacks the set or that the set fails the ASCII test.
std::unique_ptr<SingleByteTable> build_table(const std::string &iconv_name) {
    // The byte order is spelled out so that iconv writes no byte order mark, which would spoil the
    // test for exactly four bytes of output.
    iconv_t cd = iconv_open("UTF-32LE", iconv_name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    auto t = std::make_unique<SingleByteTable>();
    bool ascii_ok = true;
    // Byte 0 is left out and keeps code 0, the value that stands for "cannot be decoded"
    // throughout this table.
    for (int b = 1; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[16];
        char *ip = &in, *op = reinterpret_cast<char *>(out);
        std::size_t il = 1, ol = sizeof out;
        // Puts the converter back into its initial state, so a shift or failure caused by one byte
        // cannot change how the next is read.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A byte counts as decoded only if it was consumed whole and gave one code point. In
        // ISO-8859-1, 0xE9 gives E9 00 00 00, stored as 0xE9; the lead byte of a multi-byte set
        // fails here and stays 0.
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0 &&
            sizeof out - ol == 4) {
            t->code[static_cast<std::size_t>(b)] = static_cast<char32_t>(
                out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24));
        }
        // The byte must decode to something, not to itself: ISO646-DE has a letter at 0x5B, where
        // ASCII has a bracket, and still passes.
        if (b >= 0x20 && b < 0x7f && t->code[static_cast<std::size_t>(b)] == 0)
            ascii_ok = false;
    }
    iconv_close(cd);
    // Sets whose printable ASCII bytes do not stand alone (UTF-16, EBCDIC's holes) are no
    // sets a FidoNet text can be in.
    if (!ascii_ok)
        return nullptr;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const char32_t c = t->code[static_cast<std::size_t>(b)];
        t->shown[static_cast<std::size_t>(b)] = c == 0 ? Cell{byte, 0} : shown_cell(c, byte);
        // Leaves out undecodable bytes (code 0) and control codes; charset_byte_of passes the
        // latter through without a search.
        if (c >= 0x20)
            t->reverse.emplace_back(c, byte);
    }
    // A stable sort keeps bytes with the same code point in ascending order, so the search in
    // charset_byte_of finds the lowest of them.
    std::stable_sort(t->reverse.begin(), t->reverse.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return t;
}

// Tables live for the run; a name that failed is remembered as such.
const SingleByteTable *table_for(const std::string &iconv_name) {
    // Entries are not erased, so the table pointer inside a Charset stays valid and can serve as
    // the set's identity.
    static std::map<std::string, std::unique_ptr<SingleByteTable>> tables;
    auto it = tables.find(iconv_name);
    if (it == tables.end())
        it = tables.emplace(iconv_name, build_table(iconv_name)).first;
    return it->second.get();
}

// A Unicode locale for character properties, whatever locale this process runs under.
locale_t unicode_locale() {
    // Made once and kept for the run. It is null when neither locale is installed, which both
    // callers check for.
    static const locale_t utf8 = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr))
            l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return utf8;
}

// How many columns a character takes on a Unicode terminal, whatever this process's
// locale: a cell can show only characters of one column.
int columns_of(char32_t c) {
    const locale_t utf8 = unicode_locale();
    // Without a Unicode locale no width can be asked for, so each character counts as one column.
    if (utf8 == static_cast<locale_t>(nullptr))
        return 1;
    // wcwidth reads the current locale. uselocale changes it for this thread alone, and the locale
    // before must be back in force before returning.
    const locale_t before = uselocale(utf8);
    const int w = wcwidth(static_cast<wchar_t>(c));
    uselocale(before);
    return w;
}

// The order of the tests matters. Controls go first, so their code point cannot get into a cell;
// then come characters that a code page 437 byte can show. A '?' without a code point marks a
// character that does not take one column, and charset_decode_cells looks for just that. The last
// case keeps the code point, with '?' as its byte.
Cell shown_cell(char32_t c, std::uint8_t byte) {
    if (is_control_code_point(c))
        return Cell{byte, 0};
    if (c < 0x80)
        return Cell{static_cast<std::uint8_t>(c), 0};
    if (const auto g = unicode_to_cp437(c))
        return Cell{*g, 0};
    if (columns_of(c) != 1)
        return Cell{'?', 0};
    return Cell{'?', 0, c};
}

// The cells of the alphabets texts are written in are remembered: finding the code page
// 437 glyph and the width of each letter again would make UTF-8 texts slow to show.
Cell utf8_cell(char32_t c) {
    // Characters from here on are worked out at each call rather than kept.
    constexpr char32_t cached = 0x3000;
    static std::array<Cell, cached> cells = [] {
        std::array<Cell, cached> unknown;
        unknown.fill(Cell{0, 0}); // ch 0: not yet known
        return unknown;
    }();
    const auto shown = [c] {
        // A control below 0x100 shows as the glyph of the byte with its number, so U+0085 gives
        // byte 0x85. One above that, such as U+200B, has no such byte and shows as '?'.
        return shown_cell(c, c < 0x100 ? static_cast<std::uint8_t>(c) : '?');
    };
    if (c >= cached)
        return shown();
    Cell &known = cells[c];
    if (known.ch == 0)
        known = shown();
    return known;
}

// False past the end of the text, so a sequence cut off there counts as malformed. The bounds lo
// and hi narrow the range for second bytes that have stricter limits.
bool continuation(std::string_view t, std::size_t at, unsigned lo = 0x80, unsigned hi = 0xBF) {
    if (at >= t.size())
        return false;
    const auto b = static_cast<unsigned char>(t[at]);
    return b >= lo && b <= hi;
}

// Expects n from utf8_sequence_length for the same pos and checks nothing itself. For E2 82 AC, n
// is 3 and the parts are 0x2000, 0x80 and 0x2C, together U+20AC.
char32_t utf8_value(std::string_view t, std::size_t pos, std::size_t n) {
    // The mask removes the sign extension of a char from 0x80 on before it is widened.
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(t[pos + i] & 0xFF); };
    switch (n) {
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
        return b(0);
    }
}

} // namespace

Charset cp437_charset() {
    return Charset{};
}

// Listed names come first, since some differ from iconv's or need no table. Any other name goes to
// iconv as it stands once is_plain_name accepts it.
std::optional<Charset> charset_named(std::string_view identifier) {
    const std::string id = upper(identifier);
    const char *iconv_name = nullptr;
    int level = 2;
    bool found = false;
    for (const Known &k : known_sets) {
        if (id == k.chrs) {
            if (k.iconv == nullptr)
                return Charset{CharsetKind::cp437, "CP437", 2, nullptr};
            if (*k.iconv == '\0')
                return Charset{CharsetKind::utf8, "UTF-8", 4, nullptr};
            iconv_name = k.iconv;
            level = k.level;
            found = true;
            break;
        }
    }
    if (!found && !is_plain_name(id))
        return std::nullopt;
    const SingleByteTable *t = table_for(found ? std::string(iconv_name) : id);
    if (t == nullptr)
        return std::nullopt;
    // The set keeps the name it was asked for, not iconv's: "LATIN-1" stays "LATIN-1" with the
    // table of ISO-8859-1. Sets not listed get level 2.
    return Charset{CharsetKind::single_byte, id, level, t};
}

// pos must lie inside the text, as the first byte is read unchecked.
std::size_t utf8_sequence_length(std::string_view t, std::size_t pos) {
    const auto b = static_cast<unsigned char>(t[pos]);
    // 0x80 to 0xBF cannot begin a character, 0xC0 and 0xC1 could only begin overlong forms, and
    // lead bytes above 0xF4 would exceed U+10FFFF.
    if (b < 0xC2 || b > 0xF4)
        return 1;
    if (b < 0xE0)
        return continuation(t, pos + 1) ? 2 : 1;
    if (b < 0xF0) {
        // After E0 a second byte below A0 would be an overlong form of something under U+0800;
        // after ED one above 9F would give a surrogate.
        const bool second = b == 0xE0   ? continuation(t, pos + 1, 0xA0)
                            : b == 0xED ? continuation(t, pos + 1, 0x80, 0x9F)
                                        : continuation(t, pos + 1);
        return second && continuation(t, pos + 2) ? 3 : 1;
    }
    // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would pass
    // U+10FFFF.
    const bool second = b == 0xF0   ? continuation(t, pos + 1, 0x90)
                        : b == 0xF4 ? continuation(t, pos + 1, 0x80, 0x8F)
                                    : continuation(t, pos + 1);
    return second && continuation(t, pos + 2) && continuation(t, pos + 3) ? 4 : 1;
}

std::size_t charset_char_length(const Charset &set, std::string_view text, std::size_t pos) {
    return set.kind == CharsetKind::utf8 ? utf8_sequence_length(text, pos) : 1;
}

bool is_control_code_point(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    // These print nothing themselves but change what is around them: U+202E, for one, turns the
    // direction of the text after it.
    return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xFFFE || c == 0xFFFF ||
           (c >= 0xE0000 && c <= 0xE007F);
}

void charset_decode_cells(const Charset &set, std::string_view bytes, std::uint8_t attr,
                          std::vector<Cell> &out) {
    out.clear();
    // Enough for every set: a single byte gives one cell, and a sequence of two or more bytes
    // gives at most two.
    out.reserve(bytes.size());
    switch (set.kind) {
    case CharsetKind::cp437:
        for (char b : bytes)
            out.push_back(Cell{static_cast<std::uint8_t>(b), attr});
        return;
    case CharsetKind::single_byte:
        for (char b : bytes) {
            // A copy, because the table's cell is shared by all texts of the set and must keep its
            // attribute 0.
            Cell c = set.table->shown[static_cast<unsigned char>(b)];
            c.attr = attr;
            out.push_back(c);
        }
        return;
    case CharsetKind::utf8:
        break;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        const std::size_t n = b < 0x80 ? 1 : utf8_sequence_length(bytes, i);
        i += n;
        // An ASCII character or one malformed byte. Both show as the glyph of the byte, so no code
        // point is worked out.
        if (n == 1) {
            out.push_back(Cell{b, attr});
            continue;
        }
        const char32_t value = utf8_value(bytes, i - n, n);
        Cell c = utf8_cell(value);
        c.attr = attr;
        // This is shown_cell's mark for a character that is not one column wide. A typed '?' is a
        // single byte and was dealt with above; controls end up as '?' too but keep their one
        // cell.
        if (c.uc == 0 && c.ch == '?' && !is_control_code_point(value)) {
            // A cell of its own could not show it: wide ones take two, marks none.
            const int cells = char_cells(value);
            if (cells == 0)
                continue;
            if (cells == 2) {
                out.push_back(Cell{'?', attr, value});
                // The second cell keeps the number of cells equal to the columns on the terminal.
                // U+65E5, three bytes in UTF-8, fills two cells.
                out.push_back(Cell{' ', attr, wide_right_half});
                continue;
            }
        }
        out.push_back(c);
    }
}

std::u32string charset_decode(const Charset &set, std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        std::size_t n = 1;
        char32_t c = b;
        if (set.kind == CharsetKind::utf8) {
            n = utf8_sequence_length(bytes, i);
            // A malformed byte from 0x80 on becomes the character of its code page 437 glyph, so
            // it still counts as one.
            c = n > 1 ? utf8_value(bytes, i, n) : b < 0x80 ? b : cp437_to_unicode(b);
        } else if (b >= 0x20) {
            // 0 means that the table has no code point, or that the set is code page 437 and has
            // no table. Both fall back to ASCII or the code page 437 glyph, so 0x82 in CP437 gives
            // U+00E9.
            const char32_t mapped = set.kind == CharsetKind::single_byte ? set.table->code[b] : 0;
            c = mapped != 0 ? mapped : b < 0x80 ? b : cp437_to_unicode(b);
        }
        out.push_back(c);
        i += n;
    }
    return out;
}

std::optional<std::uint8_t> charset_byte_of(const Charset &set, char32_t c) {
    if (set.kind == CharsetKind::utf8)
        return c < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(c)) : std::nullopt;
    // ASCII is taken as it is for code page 437 only. National sets put letters in some ASCII
    // places, so there '[' must be looked up and may be missing.
    if (c < 0x20 || (set.kind == CharsetKind::cp437 && c < 0x80))
        return static_cast<std::uint8_t>(c);
    std::optional<std::uint8_t> b;
    if (set.kind == CharsetKind::cp437) {
        b = unicode_to_cp437(c);
    } else {
        const auto &r = set.table->reverse;
        auto it = std::lower_bound(r.begin(), r.end(), c,
                                   [](const auto &e, char32_t v) { return e.first < v; });
        if (it != r.end() && it->first == c)
            b = it->second;
    }
    // A glyph of the control range would turn into a control byte in the text.
    if (b && *b < 0x20)
        return std::nullopt;
    return b;
}

std::string charset_encode(const Charset &set, std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (set.kind == CharsetKind::utf8) {
            // UTF-8 can write what charset_byte_of cannot give, so it must not take the path
            // below, where anything above ASCII would become '?'.
            append_utf8(out, c);
            continue;
        }
        auto b = charset_byte_of(set, c);
        out += static_cast<char>(b ? *b : '?');
    }
    return out;
}

std::string charset_convert(const Charset &from, const Charset &to, std::string_view bytes) {
    // Returning early is more than a shortcut: a round trip would replace bytes that the set
    // cannot decode by their code page 437 characters.
    if (charset_same(from, to))
        return std::string(bytes);
    // Goes by way of code points: 0x82 in CP437 becomes U+00E9 and then 0xE9 in LATIN-1.
    return charset_encode(to, charset_decode(from, bytes));
}

// Compares tables rather than names, because two names may mean one set: "LATIN-1" and
// "ISO-8859-1" lead to the same table.
bool charset_same(const Charset &a, const Charset &b) {
    return a.kind == b.kind && (a.kind != CharsetKind::single_byte || a.table == b.table);
}

bool charset_holds(const Charset &set, char32_t c) {
    // Zero, surrogates and values above U+10FFFF are not held even by UTF-8.
    if (set.kind == CharsetKind::utf8)
        return c != 0 && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
    return charset_byte_of(set, c).has_value();
}

bool charset_holds_all(const Charset &set, std::u32string_view text) {
    // Line ends and other codes below 32 count as held in every set, zero included, which
    // charset_holds alone refuses for UTF-8.
    return std::all_of(text.begin(), text.end(),
                       [&set](char32_t c) { return c < 0x20 || charset_holds(set, c); });
}

Cell charset_cell(char32_t c, std::uint8_t attr) {
    Cell cell = c < 0x80 ? Cell{static_cast<std::uint8_t>(c), 0} : utf8_cell(c);
    cell.attr = attr;
    return cell;
}

std::optional<Charset> locale_charset() {
    // The empty name makes newlocale read the environment variables; the locale in force is not
    // touched.
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return std::nullopt;
    const char *codeset = nl_langinfo_l(CODESET, user);
    // Copied at once, because the text belongs to the locale object freed on the next line.
    const std::string name = codeset ? codeset : "";
    freelocale(user);
    // The first name is what glibc calls ASCII in the C locale. Without this test "ASCII" would
    // match known_sets and come back as code page 437.
    if (name.empty() || name == "ANSI_X3.4-1968" || upper(name) == "ASCII")
        return std::nullopt;
    return charset_named(name);
}

void append_cell_utf8(std::string &out, const Cell &c) {
    if (is_wide_right_half(c))
        return; // shown by the cell before it
    append_utf8(out, c.uc != 0 ? c.uc : cp437_to_unicode(c.ch));
}

// Looked up once each: wcwidth under a switched locale is too slow for every letter.
std::int8_t detail::known_cells[0x10000] = {};

// Negative widths and controls count as one cell, and nothing counts as more than two.
int detail::char_cells_looked_up(char32_t c) {
    const int w = columns_of(c);
    const int cells = is_control_code_point(c) || w < 0 ? 1 : std::min(w, 2);
    // One is added so that a width of 0 differs from "not yet looked up": U+0301 is stored as 1,
    // and char_cells reads it back as 0. Characters from 0x10000 on have no place in the array.
    if (c < 0x10000)
        known_cells[c] = static_cast<std::int8_t>(cells + 1);
    return cells;
}

void cells_cut(std::vector<Cell> &cells, std::size_t n) {
    if (cells.size() <= n)
        return;
    cells.resize(n);
    // A wide character in the last kept cell has just lost its right half. With one letter and one
    // wide character cut to 2, the letter and a blank remain.
    if (n > 0 && cells[n - 1].uc != 0 && char_cells(cells[n - 1].uc) == 2)
        cells[n - 1] = Cell{' ', cells[n - 1].attr};
}

char32_t fold_case(char32_t c) {
    // ASCII needs no locale, so it folds even where no Unicode locale is installed; other
    // characters then stay as they are.
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    const locale_t utf8 = unicode_locale();
    if (utf8 == static_cast<locale_t>(nullptr))
        return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
}

// The reference stays valid for the run, as map entries do not move and none is erased.
const std::array<std::uint8_t, 256> &charset_fold_table(const Charset &set) {
    static std::map<std::string, std::array<std::uint8_t, 256>> tables;
    const std::string key = set.kind == CharsetKind::single_byte ? set.name
                            : set.kind == CharsetKind::utf8      ? std::string("UTF-8")
                                                                 : std::string("CP437");
    auto it = tables.find(key);
    if (it != tables.end())
        return it->second;
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        t[byte] = byte;
        // In UTF-8 bytes from 0x80 on are parts of characters, and changing one alone would break
        // its sequence.
        if (b < 0x20 || (set.kind == CharsetKind::utf8 && b >= 0x80))
            continue;
        const char bytes[1] = {static_cast<char>(byte)};
        // One byte decodes to exactly one code point in each kind of set, so the first element
        // exists.
        const char32_t c = charset_decode(set, std::string_view(bytes, 1))[0];
        // In CP437, 0x8E is U+00C4; its lower-case form U+00E4 has byte 0x84, which goes into the
        // table. Where the set lacks the lower-case form, the byte keeps standing for itself.
        if (const char32_t lower = fold_case(c); lower != c)
            if (const std::optional<std::uint8_t> folded = charset_byte_of(set, lower))
                t[byte] = *folded;
    }
    return tables.emplace(key, t).first->second;
}

void in_c_locale(const std::function<void()> &fn) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // If the locale cannot be made, fn still runs, under whatever locale the thread has.
    if (c == static_cast<locale_t>(nullptr)) {
        fn();
        return;
    }
    const locale_t before = uselocale(c);
    fn();
    uselocale(before);
}

} // namespace platform
