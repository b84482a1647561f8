// The first and last bytes of the pattern are looked for 32 text positions at a time;
// only where both agree is the rest compared. Letters fold through the text's set.
#include "reader/text_search.h"

#include "platform/ascii.h"
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace reader {

namespace {

unsigned char fold(const NocaseFinder &f, char c) {
    return (*f.fold)[static_cast<unsigned char>(c)];
}

// 32 text bytes a step: two vector registers of the baseline machine, one where the
// processor has the wider ones (the search below is built for both and picked at start).
using Lanes = unsigned char __attribute__((vector_size(32)));
constexpr std::size_t lanes = sizeof(Lanes);

// The pattern's inner bytes at `at` (its first and last already agree).
bool inner_matches(const NocaseFinder &f, const char *at) {
    const std::size_t m = f.folded.size();
    for (std::size_t i = 1; i + 1 < m; ++i)
        if (fold(f, at[i]) != static_cast<unsigned char>(f.folded[i]))
            return false;
    return true;
}

// The bytes that fold to `folded`: one or two; false when there are more.
bool both_cases(const std::array<std::uint8_t, 256> &fold_of, unsigned char folded,
                unsigned char &a, unsigned char &b) {
    int found = 0;
    a = b = folded;
    for (int byte = 0; byte < 256; ++byte) {
        if (fold_of[static_cast<std::size_t>(byte)] != folded || byte == folded)
            continue;
        if (++found > 1)
            return false;
        b = static_cast<unsigned char>(byte);
    }
    return true;
}

NocaseFinder finder_folded_by(const std::array<std::uint8_t, 256> &fold_of,
                              std::string_view pattern) {
    NocaseFinder f;
    f.fold = &fold_of;
    f.folded.reserve(pattern.size());
    for (char c : pattern)
        f.folded.push_back(static_cast<char>(fold(f, c)));
    if (!f.folded.empty()) {
        const auto first = static_cast<unsigned char>(f.folded.front());
        const auto last = static_cast<unsigned char>(f.folded.back());
        f.every_position = !both_cases(fold_of, first, f.first_a, f.first_b) ||
                           !both_cases(fold_of, last, f.last_a, f.last_b);
    }
    return f;
}

void add_start_bytes(NocaseFinder &f, char32_t c) {
    std::string bytes;
    platform::append_utf8(bytes, c);
    f.starts[static_cast<unsigned char>(bytes[0])] = true;
}

// A pattern beyond ASCII for UTF-8 texts.
NocaseFinder utf8_finder(std::string_view utf8_pattern) {
    const platform::Charset utf8{platform::CharsetKind::utf8, "UTF-8", 4, nullptr};
    NocaseFinder f = finder_folded_by(platform::charset_fold_table(utf8), utf8_pattern);
    for (char32_t c : platform::charset_decode(utf8, utf8_pattern))
        f.folded_chars.push_back(platform::fold_case(c));
    // Every character whose lower-case form is the pattern's first may begin a match.
    const char32_t first = f.folded_chars.front();
    add_start_bytes(f, first);
    for (char32_t c = first > 0x400 ? first - 0x400 : 0; c < first + 0x400; ++c)
        if (platform::fold_case(c) == first)
            add_start_bytes(f, c);
    return f;
}

// The text's character at `at` and the bytes it takes.
char32_t utf8_char_at(std::string_view text, std::size_t at, std::size_t &n) {
    n = platform::utf8_sequence_length(text, at);
    if (n == 1)
        return static_cast<unsigned char>(text[at]);
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(text[at + i] & 0xFF); };
    switch (n) {
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

bool utf8_matches_at(const NocaseFinder &f, std::string_view text, std::size_t at) {
    for (char32_t want : f.folded_chars) {
        if (at >= text.size())
            return false;
        std::size_t n = 1;
        if (platform::fold_case(utf8_char_at(text, at, n)) != want)
            return false;
        at += n;
    }
    return true;
}

bool utf8_contains(const NocaseFinder &f, std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at)
        if (f.starts[static_cast<unsigned char>(text[at])] && utf8_matches_at(f, text, at))
            return true;
    return false;
}

} // namespace

NocaseFinder nocase_finder(std::string_view pattern) {
    return finder_folded_by(platform::charset_fold_table(platform::cp437_charset()), pattern);
}

namespace {

bool ends_match(const NocaseFinder &f, const char *at, std::size_t m) {
    const auto head = static_cast<unsigned char>(at[0]);
    const auto tail = static_cast<unsigned char>(at[m - 1]);
    return (head == f.first_a || head == f.first_b) && (tail == f.last_a || tail == f.last_b);
}

// Where the first and last bytes of the pattern agree, 32 positions at a time; the rest of
// the pattern is compared only there.
[[gnu::target_clones("avx2", "default")]] bool scan_text(const NocaseFinder &f, const char *s,
                                                         std::size_t n) {
    const std::size_t m = f.folded.size();
    // Written out here rather than in helpers: a function taking or giving 32-byte vectors
    // would have another calling convention in each build of this one.
    const Lanes first_a = Lanes{} + f.first_a, first_b = Lanes{} + f.first_b;
    const Lanes last_a = Lanes{} + f.last_a, last_b = Lanes{} + f.last_b;
    std::size_t at = 0;
    for (; at + m - 1 + lanes <= n; at += lanes) {
        Lanes head, tail;
        std::memcpy(&head, s + at, lanes);
        std::memcpy(&tail, s + at + m - 1, lanes);
        const auto hits = static_cast<Lanes>(((head == first_a) | (head == first_b)) &
                                             ((tail == last_a) | (tail == last_b)));
        std::uint64_t quarters[4];
        std::memcpy(quarters, &hits, sizeof quarters);
        if ((quarters[0] | quarters[1] | quarters[2] | quarters[3]) == 0)
            continue;
        for (std::size_t k = 0; k < lanes; ++k)
            if (hits[k] && inner_matches(f, s + at + k))
                return true;
    }
    for (; at + m <= n; ++at)
        if (ends_match(f, s + at, m) && inner_matches(f, s + at))
            return true;
    return false;
}

// Every position compared in full: the pattern's ends have more forms than two bytes.
bool scan_every_position(const NocaseFinder &f, std::string_view text) {
    const std::size_t m = f.folded.size();
    for (std::size_t at = 0; at + m <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < m && fold(f, text[at + i]) == static_cast<unsigned char>(f.folded[i]))
            ++i;
        if (i == m)
            return true;
    }
    return false;
}

} // namespace

bool nocase_contains(const NocaseFinder &f, std::string_view text) {
    if (!f.folded_chars.empty())
        return utf8_contains(f, text);
    const std::size_t m = f.folded.size();
    if (m == 0)
        return true;
    if (text.size() < m)
        return false;
    if (f.every_position)
        return scan_every_position(f, text);
    return scan_text(f, text.data(), text.size());
}

bool nocase_contains(std::string_view text, std::string_view pattern) {
    return nocase_contains(nocase_finder(pattern), text);
}

std::optional<NocaseFinder> nocase_finder_in(const platform::Charset &set,
                                             std::string_view pattern) {
    return nocase_finder_of(set, platform::charset_decode(platform::cp437_charset(), pattern));
}

std::optional<NocaseFinder> nocase_finder_of(const platform::Charset &set,
                                             std::u32string_view pattern) {
    bool beyond_ascii = false;
    for (char32_t c : pattern) {
        // A text of a set without the letter cannot hold the word.
        if (set.kind != platform::CharsetKind::utf8 && !platform::charset_byte_of(set, c))
            return std::nullopt;
        beyond_ascii = beyond_ascii || c >= 0x80;
    }
    const std::string bytes = platform::charset_encode(set, pattern);
    if (set.kind == platform::CharsetKind::utf8 && beyond_ascii)
        return utf8_finder(bytes);
    return finder_folded_by(platform::charset_fold_table(set), bytes);
}

std::string_view trim_trailing_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// One prefix is removed, so "Re: Re: Lunch" becomes "Re: Lunch". Blanks go first, so a bare "RE: "
// shrinks to "RE:" and is kept.
std::string_view subject_core(std::string_view subject) {
    subject = trim_trailing_blanks(subject);
    if (subject.size() >= 4 && platform::equal_nocase(subject.substr(0, 4), "RE: "))
        subject.remove_prefix(4);
    return subject;
}

} // namespace reader
