// The first and last bytes of the pattern are looked for 32 text positions at a time;
// only where both agree is the rest compared.
#include "reader/text_search.h"

#include "platform/ascii.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace reader {

namespace {

constexpr std::array<unsigned char, 256> fold_table = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(
            platform::ascii_lower(static_cast<char>(static_cast<unsigned char>(i))));
    return t;
}();

unsigned char fold(char c) {
    return fold_table[static_cast<unsigned char>(c)];
}

unsigned char case_bit(unsigned char folded) {
    return folded >= 'a' && folded <= 'z' ? 0x20 : 0;
}

// 32 text bytes a step: two vector registers of the baseline machine, one where the
// processor has the wider ones (the search below is built for both and picked at start).
using Lanes = unsigned char __attribute__((vector_size(32)));
constexpr std::size_t lanes = sizeof(Lanes);

// The pattern's inner bytes at `at` (its first and last already agree).
bool inner_matches(const NocaseFinder &f, const char *at) {
    const std::size_t m = f.folded.size();
    for (std::size_t i = 1; i + 1 < m; ++i)
        if (fold(at[i]) != static_cast<unsigned char>(f.folded[i]))
            return false;
    return true;
}

} // namespace

NocaseFinder nocase_finder(std::string_view pattern) {
    NocaseFinder f;
    f.folded.reserve(pattern.size());
    for (char c : pattern)
        f.folded.push_back(static_cast<char>(fold(c)));
    if (!f.folded.empty()) {
        f.first = static_cast<unsigned char>(f.folded.front());
        f.last = static_cast<unsigned char>(f.folded.back());
        f.first_or = case_bit(f.first);
        f.last_or = case_bit(f.last);
    }
    return f;
}

namespace {

// Where the first and last bytes of the pattern agree, 32 positions at a time; the rest of
// the pattern is compared only there.
[[gnu::target_clones("avx2", "default")]] bool scan_text(const NocaseFinder &f, const char *s,
                                                         std::size_t n) {
    const std::size_t m = f.folded.size();
    // Written out here rather than in helpers: a function taking or giving 32-byte vectors
    // would have another calling convention in each build of this one.
    const Lanes first = Lanes{} + f.first, first_or = Lanes{} + f.first_or;
    const Lanes last = Lanes{} + f.last, last_or = Lanes{} + f.last_or;
    std::size_t at = 0;
    for (; at + m - 1 + lanes <= n; at += lanes) {
        Lanes head, tail;
        std::memcpy(&head, s + at, lanes);
        std::memcpy(&tail, s + at + m - 1, lanes);
        const auto hits =
            static_cast<Lanes>(((head | first_or) == first) & ((tail | last_or) == last));
        std::uint64_t quarters[4];
        std::memcpy(quarters, &hits, sizeof quarters);
        if ((quarters[0] | quarters[1] | quarters[2] | quarters[3]) == 0)
            continue;
        for (std::size_t k = 0; k < lanes; ++k)
            if (hits[k] && inner_matches(f, s + at + k))
                return true;
    }
    for (; at + m <= n; ++at)
        if ((static_cast<unsigned char>(s[at]) | f.first_or) == f.first &&
            (static_cast<unsigned char>(s[at + m - 1]) | f.last_or) == f.last &&
            inner_matches(f, s + at))
            return true;
    return false;
}

} // namespace

bool nocase_contains(const NocaseFinder &f, std::string_view text) {
    const std::size_t m = f.folded.size();
    if (m == 0)
        return true;
    if (text.size() < m)
        return false;
    return scan_text(f, text.data(), text.size());
}

bool nocase_contains(std::string_view text, std::string_view pattern) {
    return nocase_contains(nocase_finder(pattern), text);
}

std::optional<NocaseFinder> nocase_finder_in(const platform::Charset &set,
                                             std::string_view pattern) {
    const platform::Charset cp437 = platform::cp437_charset();
    const std::string bytes = platform::charset_convert(cp437, set, pattern);
    if (platform::charset_convert(set, cp437, bytes) != pattern)
        return std::nullopt;
    return nocase_finder(bytes);
}

std::string_view trim_trailing_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view subject_core(std::string_view subject) {
    subject = trim_trailing_blanks(subject);
    if (subject.size() >= 4 && platform::equal_nocase(subject.substr(0, 4), "RE: "))
        subject.remove_prefix(4);
    return subject;
}

} // namespace reader
