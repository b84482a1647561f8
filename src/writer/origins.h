// Origin lines: the per-area lines of ORIGINS.BBS, the default origin and its dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace writer {

struct AreaOrigin {
    bool no_origin = false; // NOORIGIN: a tear line, no origin line
    bool no_tear = false;   // NOTEAR: no tear line
    std::string text;       // the origin text, possibly empty
};

// "%sORIGINS.BBS" with the message path in front.
[[nodiscard]] std::string origins_file_name(const std::string &path);
// The area's line of ORIGINS.BBS: none when the file cannot be opened or has no line for it.
[[nodiscard]] std::optional<AreaOrigin> lookup_area_origin(const std::string &path,
                                                           std::uint16_t area);
// The same over the file's bytes.
[[nodiscard]] std::optional<AreaOrigin> find_area_origin(std::string_view file_text,
                                                         std::uint16_t area);

// The " Default Origin " dialog over the default origin text; an emptied field keeps the
// text it had.
void edit_default_origin(std::string &default_origin);

} // namespace writer
