// Horspool over folded bytes: the skip table is indexed by the folded byte, so both
// letter cases of the text share one entry.
#include "reader/text_search.h"

#include "platform/ascii.h"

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

} // namespace

NocaseFinder nocase_finder(std::string_view pattern) {
    NocaseFinder f;
    f.folded.reserve(pattern.size());
    for (char c : pattern)
        f.folded.push_back(static_cast<char>(fold(c)));
    const auto m = static_cast<std::uint32_t>(f.folded.size());
    f.skip.fill(m == 0 ? 1 : m);
    for (std::uint32_t i = 0; i + 1 < m; ++i)
        f.skip[static_cast<unsigned char>(f.folded[i])] = m - 1 - i;
    return f;
}

bool nocase_contains(const NocaseFinder &f, std::string_view text) {
    const std::size_t m = f.folded.size();
    if (m == 0)
        return true;
    if (text.size() < m)
        return false;
    const char *p = f.folded.data();
    const unsigned char last = static_cast<unsigned char>(p[m - 1]);
    for (std::size_t at = 0; at + m <= text.size();) {
        const unsigned char c = fold(text[at + m - 1]);
        if (c == last) {
            std::size_t i = m - 1;
            while (i > 0 && fold(text[at + i - 1]) == static_cast<unsigned char>(p[i - 1]))
                --i;
            if (i == 0)
                return true;
        }
        at += f.skip[c];
    }
    return false;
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
