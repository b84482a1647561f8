#include "msgbase/charset.h"

#include <array>
#include <cctype>

namespace msgbase {
namespace {

bool same_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

bool text_is_cp437(std::string_view text) {
    constexpr std::string_view key = "\x01"
                                     "CHRS:";
    std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return true;
    std::string_view rest = text.substr(at + key.size());
    std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return true;
    rest = rest.substr(start);
    std::string_view name = rest.substr(0, rest.find_first_of(" \r\n"));
    static constexpr std::array<std::string_view, 3> cp437_names{"CP437", "IBMPC", "ASCII"};
    for (std::string_view n : cp437_names) {
        if (same_nocase(name, n))
            return true;
    }
    return name.empty();
}

} // namespace msgbase
