// Character sets of message texts: naming them as FidoNet texts do, turning their bytes
// into screen cells and code points, and code points back into bytes. Everything the
// terminal might take as a command (C0, DEL, C1, Unicode format and bidi controls) is
// filtered here, so no decoded text reaches the terminal unfiltered.
#pragma once

#include "platform/terminal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class CharsetKind { cp437, utf8, single_byte };
struct SingleByteTable;

struct Charset {
    CharsetKind kind = CharsetKind::cp437;
    std::string name = "CP437"; // as a CHRS line names it
    int level = 2;              // the CHRS level written with the name
    // single_byte: the code point and the cell of each byte (built once by iconv and
    // kept for the run).
    const SingleByteTable *table = nullptr;
};

// The set a CHRS identifier names (FidoNet names such as "LATIN-1", "IBMPC", "CP866",
// "UTF-8", or any single-byte set iconv knows); none when it is unknown.
[[nodiscard]] std::optional<Charset> charset_named(std::string_view identifier);
[[nodiscard]] Charset cp437_charset();
[[nodiscard]] inline bool charset_is_cp437(const Charset &c) {
    return c.kind == CharsetKind::cp437;
}

// Bytes of the character at pos: 1 except for a well-formed UTF-8 sequence; a malformed
// one counts each byte as a character of its own.
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view text, std::size_t pos);

// The bytes of the character at pos in a text of the set: a whole UTF-8 sequence, else 1.
[[nodiscard]] std::size_t charset_char_length(const Charset &set, std::string_view text,
                                              std::size_t pos);

// A code point that must not reach the terminal as itself.
[[nodiscard]] bool is_control_code_point(char32_t c);

// The cell right of a wide (East Asian) character, which takes two: its uc says so.
inline constexpr char32_t wide_right_half = 0x110000;
[[nodiscard]] inline bool is_wide_right_half(const Cell &c) {
    return c.uc == wide_right_half;
}
namespace detail {
// Per character of the Basic Multilingual Plane: 0 not yet looked up, else its cells + 1.
extern std::int8_t known_cells[0x10000];
[[nodiscard]] int char_cells_looked_up(char32_t c);
} // namespace detail
// The cells a character takes on a Unicode terminal, whatever the process locale: 2 for a
// wide one, 0 for a combining mark or other character of no width, else 1 (controls are
// shown as a glyph of one cell). Inline: the line layout asks for every letter.
[[nodiscard]] inline int char_cells(char32_t c) {
    if (c < 0x300)
        return 1;
    if (c < 0x10000)
        if (const int known = detail::known_cells[c]; known != 0)
            return known - 1;
    return detail::char_cells_looked_up(c);
}
// Cuts a line of cells to at most n, never between the halves of a wide character (a
// left half that loses its right one becomes a blank).
void cells_cut(std::vector<Cell> &cells, std::size_t n);

// One cell per character, two for a wide one (the second a wide_right_half), none for a
// combining mark. Characters code page 437 has become its byte; others keep their code
// point in the cell; controls and bytes the set cannot decode show as the code page 437
// glyph of their byte.
void charset_decode_cells(const Charset &set, std::string_view bytes, std::uint8_t attr,
                          std::vector<Cell> &out);

// The text as code points. Bytes below 32 stay themselves (line ends, control lines);
// bytes the set cannot decode become their code page 437 glyph.
[[nodiscard]] std::u32string charset_decode(const Charset &set, std::string_view bytes);
// The byte of one character in a single-byte set (ASCII only for UTF-8); none when the
// set lacks it.
[[nodiscard]] std::optional<std::uint8_t> charset_byte_of(const Charset &set, char32_t c);
// Code points back into the set; characters it lacks become '?'.
[[nodiscard]] std::string charset_encode(const Charset &set, std::u32string_view text);
// Bytes of one set re-encoded in another; unchanged when both are the same.
[[nodiscard]] std::string charset_convert(const Charset &from, const Charset &to,
                                          std::string_view bytes);

// The lower-case form of a letter, the same in every process locale: searches fold with
// it. Characters without one stay themselves.
[[nodiscard]] char32_t fold_case(char32_t c);
// Per byte of a single-byte set (code page 437 too): the byte of its letter's lower-case
// form where the set has that, else the byte itself; bytes below 32 stay. For UTF-8 only
// ASCII letters fold byte by byte.
[[nodiscard]] const std::array<std::uint8_t, 256> &charset_fold_table(const Charset &set);

// Runs fn with the C locale as this thread's: tables built from the locale's character
// classes must not depend on the terminal's locale.
void in_c_locale(const std::function<void()> &fn);

// Whether two sets are the same one.
[[nodiscard]] bool charset_same(const Charset &a, const Charset &b);
// Whether the set has the character; UTF-8 has every one.
[[nodiscard]] bool charset_holds(const Charset &set, char32_t c);
// Whether the set has every character of the text.
[[nodiscard]] bool charset_holds_all(const Charset &set, std::u32string_view text);
// The cell that shows one decoded character, as charset_decode_cells shows it.
[[nodiscard]] Cell charset_cell(char32_t c, std::uint8_t attr);

// The set of the user's locale (LC_ALL, LC_CTYPE, LANG), whatever this process set its
// own locale to since: the encoding of the terminal and of the editors run in it. None
// for a plain ASCII locale ("C"), which names no set to convert letters into.
[[nodiscard]] std::optional<Charset> locale_charset();

// A cell as UTF-8: its own code point, or the glyph of its byte.
void append_cell_utf8(std::string &out, const Cell &c);

} // namespace platform
