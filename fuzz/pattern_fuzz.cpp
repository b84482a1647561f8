// Patterns and texts from anyone: the first byte picks the kind, the bytes up to the first
// NUL are the pattern, the rest the text (also matched grown to a long run, where nested
// repeats backtrack). A match must end at the limit (the run's timeout catches a hang), and
// a plain pattern must find exactly what a byte-by-byte comparison finds.
#include "msgbase/pattern.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool naive_contains(std::string_view text, std::string_view p) {
    if (p.size() > text.size())
        return false;
    for (std::size_t i = 0; i + p.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < p.size() && folded(text[i + k]) == folded(p[k]))
            ++k;
        if (k == p.size())
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const auto kind = static_cast<msgbase::PatternKind>(data[0] % 3);
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view pattern = rest.substr(0, nul);
    const std::string_view text = nul == std::string_view::npos ? "" : rest.substr(nul + 1);
    auto p = msgbase::compile_pattern(pattern, kind);
    if (!p)
        return 0;
    const bool found = p->matches(text);
    if (kind == msgbase::PatternKind::plain && found != naive_contains(text, pattern))
        __builtin_trap();
    if (kind == msgbase::PatternKind::whole && !pattern.empty() &&
        found != (text.size() == pattern.size() && naive_contains(text, pattern)))
        __builtin_trap();
    if (!text.empty()) {
        std::string grown;
        while (grown.size() < 16384)
            grown.append(text);
        (void)p->matches(grown);
    }
    return 0;
}
