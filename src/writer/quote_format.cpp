// A configured text such as "%s wrote to %s:" must never reach printf: a stray "%n" or a
// fifth "%s" would read or write through arguments that are not there.
#include "writer/quote_format.h"

#include <cstddef>

namespace writer {

namespace {

// A width or precision beyond this is taken as this, so a format cannot ask for gigabytes.
constexpr std::size_t max_width = 255;

std::size_t read_number(std::string_view f, std::size_t &i) {
    std::size_t n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        n = n * 10 + static_cast<std::size_t>(f[i] - '0');
        if (n > max_width)
            n = max_width;
        ++i;
    }
    return n;
}

} // namespace

std::string expand_quote_format(std::string_view f, const std::vector<std::string> &args) {
    std::string out;
    std::size_t next_arg = 0;
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i] != '%') {
            out += f[i++];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        const bool left = j < f.size() && f[j] == '-';
        if (left)
            ++j;
        const std::size_t width = read_number(f, j);
        std::size_t precision = std::string_view::npos;
        if (j < f.size() && f[j] == '.') {
            ++j;
            precision = read_number(f, j);
        }
        if (j >= f.size() || f[j] != 's' || next_arg >= args.size()) {
            out += f[i++]; // not ours: the percent sign and what follows stay text
            continue;
        }
        std::string value = args[next_arg++].substr(0, precision);
        if (value.size() < width) {
            const std::string pad(width - value.size(), ' ');
            value = left ? value + pad : pad + value;
        }
        out += value;
        i = j + 1;
    }
    return out;
}

} // namespace writer
