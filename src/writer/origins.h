// Origin lines: the per-area lines of ORIGINS.BBS, the default origin and its dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace writer {

struct AreaOrigin {
    bool no_origin = false; // NOORIGIN: a tear line, no origin line
    bool no_tear = false;   // NOTEAR: no tear line
    std::string text;       // the origin text, possibly empty
};

// "%sORIGINS.BBS" with the message path in front.
[[nodiscard]] std::string origins_file_name(const std::string &path);
// The area's line of ORIGINS.BBS: none when the file cannot be opened or has no line for it.
// With `random` one of the area's lines is taken at random instead of the first.
[[nodiscard]] std::optional<AreaOrigin> lookup_area_origin(const std::string &path,
                                                           std::uint16_t area, bool random = false);
// The same over the file's bytes.
[[nodiscard]] std::optional<AreaOrigin> find_area_origin(std::string_view file_text,
                                                         std::uint16_t area);
// Every line of the area, in file order.
[[nodiscard]] std::vector<AreaOrigin> find_area_origins(std::string_view file_text,
                                                        std::uint16_t area);

// The usable lines of a tagline file: control bytes dropped, blanks trimmed, empty lines
// skipped, each cut to tagline_length.
inline constexpr std::size_t tagline_length = 74;
[[nodiscard]] std::vector<std::string> tagline_lines(std::string_view file_text);
// One line of the tagline file taken at random; empty without a file or usable line.
[[nodiscard]] std::string random_tagline(const std::string &file);

// An index below n (n > 0), evenly spread, different from run to run.
[[nodiscard]] std::size_t random_below(std::size_t n);

// The " Default Origin " dialog over the default origin text; an emptied field keeps the
// text it had.
void edit_default_origin(std::string &default_origin);

} // namespace writer
