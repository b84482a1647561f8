/*
 * Settles which character set a message text or header field is read in. A text's own control
 * lines are asked first: charset_name_from picks a name out of them and platform::charset_named
 * looks it up. When there is no name, or an unknown one, the area's set stands in, and the default
 * set where the area has none. The area sets and the default are shared by the whole program, so a
 * change shows only in lookups made after it.
 */
#include "msgbase/charset.h"

#include "platform/ascii.h"

#include <array>
#include <map>

namespace msgbase {
namespace {

// The first word after a control line's key at `at`, or empty.
std::string_view control_word_at(std::string_view text, std::size_t at, std::string_view key) {
    // Without this return, npos plus the key's length would wrap to a small index and a word from
    // the text's start would be read.
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = text.substr(at + key.size());
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    rest = rest.substr(start);
    // For " CP866 2\r" this gives "CP866". An empty line gives an empty word, since its carriage
    // return ends the search before the next line.
    return rest.substr(0, rest.find_first_of(" \r\n"));
}

platform::Charset &configured_default() {
    static platform::Charset set = platform::cp437_charset();
    return set;
}

std::map<std::uint16_t, platform::Charset> &area_sets() {
    static std::map<std::uint16_t, platform::Charset> sets;
    return sets;
}

bool names_cp437(std::string_view name) {
    static constexpr std::array<std::string_view, 3> cp437_names{"CP437", "IBMPC", "ASCII"};
    for (std::string_view n : cp437_names) {
        if (platform::equal_nocase(name, n))
            return true;
    }
    return false;
}

} // namespace

void set_area_charset(std::uint16_t area, const platform::Charset &set) {
    area_sets()[area] = set;
}

void clear_area_charsets() {
    area_sets().clear();
}

// The reference points into the shared map or at the default itself: clear_area_charsets ends the
// former, and a later setter changes what either one shows.
const platform::Charset &area_charset(std::uint16_t area) {
    const auto &sets = area_sets();
    const auto it = sets.find(area);
    return it == sets.end() ? default_charset() : it->second;
}

platform::Charset text_charset(std::string_view text, std::uint16_t area) {
    const std::string name = text_charset_name(text);
    const platform::Charset &fallback = area_charset(area);
    if (name.empty())
        return fallback;
    return platform::charset_named(name).value_or(fallback);
}

platform::Charset header_field_charset(std::string_view field, const platform::Charset &otherwise) {
    bool beyond_ascii = false;
    for (std::size_t i = 0; i < field.size();) {
        const std::size_t n = platform::utf8_sequence_length(field, i);
        // A high byte that stands alone is not UTF-8, so one such byte decides for the whole
        // field, whatever came before it.
        if (n == 1 && static_cast<unsigned char>(field[i]) >= 0x80)
            return otherwise;
        beyond_ascii = beyond_ascii || n > 1;
        i += n;
    }
    if (beyond_ascii && otherwise.kind != platform::CharsetKind::utf8)
        return platform::Charset{platform::CharsetKind::utf8, "UTF-8", 4, nullptr};
    return otherwise;
}

platform::Charset header_field_charset(std::string_view field, std::uint16_t area) {
    return header_field_charset(field, area_charset(area));
}

bool text_is_cp437(std::string_view text, std::uint16_t area) {
    const std::string name = text_charset_name(text);
    if (name.empty())
        return platform::charset_is_cp437(area_charset(area));
    // An unknown name counts as not CP437 here, although text_charset would fall back to the
    // area's set for it.
    return names_cp437(name);
}

void set_default_charset(const platform::Charset &set) {
    configured_default() = set;
}

const platform::Charset &default_charset() {
    return configured_default();
}

namespace {

// The name from the control lines' starts that `next` gives one by one (npos at the end):
// the first line of each key, in any letter case (other programs write "chrs:").
template <class Next> std::string charset_name_from(std::string_view text, Next next) {
    // The literals are split because C is a hex digit: in one piece, "\x01C" would be read as a
    // single longer escape.
    constexpr std::string_view chrs = "\x01"
                                      "CHRS:";
    constexpr std::string_view charset = "\x01"
                                         "CHARSET:";
    constexpr std::string_view codepage = "\x01"
                                          "CODEPAGE:";
    constexpr auto npos = std::string_view::npos;
    std::size_t at_chrs = npos, at_charset = npos, at_codepage = npos;
    for (std::size_t at = next(); at != npos; at = next()) {
        const auto is = [&](std::string_view key) {
            return platform::equal_nocase(text.substr(at, key.size()), key);
        };
        // Position does not matter between keys: CHRS wins over CHARSET, and CHARSET over
        // CODEPAGE. If the first CHRS line is empty, the next key is tried, not a second CHRS
        // line.
        if (at_chrs == npos && is(chrs))
            at_chrs = at;
        else if (at_charset == npos && is(charset))
            at_charset = at;
        else if (at_codepage == npos && is(codepage))
            at_codepage = at;
    }
    if (std::string_view name = control_word_at(text, at_chrs, chrs); !name.empty())
        return std::string(name);
    // The older form of the same line.
    if (std::string_view name = control_word_at(text, at_charset, charset); !name.empty())
        return std::string(name);
    // CODEPAGE lines give only the number.
    std::string_view number = control_word_at(text, at_codepage, codepage);
    // "866" becomes "CP866"; a value such as "cp866" holds more than digits and counts as no name.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    return "CP" + std::string(number);
}

platform::Charset charset_or(const std::string &name, const platform::Charset &fallback) {
    if (name.empty())
        return fallback;
    return platform::charset_named(name).value_or(fallback);
}

} // namespace

std::string text_charset_name(std::string_view text) {
    // One pass over the control lines: every text searched or shown asks.
    std::size_t from = 0;
    return charset_name_from(text, [&] {
        const std::size_t at = text.find('\x01', from);
        // At the end npos + 1 wraps to 0, so another call would start over; the loop in
        // charset_name_from stops at the first npos.
        from = at + 1;
        return at;
    });
}

std::string text_charset_name(std::string_view text, std::span<const std::uint32_t> controls) {
    std::size_t i = 0;
    return charset_name_from(text, [&] {
        // Offsets must lie within this same text, as substr throws on one past its end.
        return i < controls.size() ? std::size_t{controls[i++]} : std::string_view::npos;
    });
}

platform::Charset text_charset(std::string_view text, std::span<const std::uint32_t> controls,
                               std::uint16_t area) {
    return charset_or(text_charset_name(text, controls), area_charset(area));
}

platform::Charset text_charset(std::string_view text) {
    const std::string name = text_charset_name(text);
    // Area sets play no part in this overload.
    if (name.empty())
        return default_charset();
    return platform::charset_named(name).value_or(default_charset());
}

bool text_is_cp437(std::string_view text) {
    const std::string name = text_charset_name(text);
    if (name.empty())
        return platform::charset_is_cp437(default_charset());
    return names_cp437(name);
}

} // namespace msgbase
