// `brevutil init DIR`: a new, empty message base with a commented configuration, and the
// area lines `brevutil areas add` appends to it.
#pragma once

#include "config/config_check.h"
#include "msgbase/area_table.h"
#include "msgbase/net_address.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct NewBaseOptions {
    std::string address; // zone:net/node[.point][@domain]; empty: left for the sysop to fill
    std::string name = "Sysop";
};

// The configuration text for a base in `dir` (an absolute folder ending in "/").
[[nodiscard]] std::string new_base_config_text(const std::string &dir,
                                               const NewBaseOptions &options);
[[nodiscard]] std::string new_base_area_table(const NewBaseOptions &options);

enum NewBaseResult : int {
    new_base_ok = 0,
    new_base_failed = -1,     // a file or folder could not be written
    new_base_exists = -2,     // the folder holds a configuration or a message base already
    new_base_bad_folder = -3, // too long for the configuration's folder lines, or controls
};

// Writes the area table, last-read file, folders and configuration into dir (created when
// missing). Nothing is overwritten.
[[nodiscard]] int write_new_base(const std::string &dir, const NewBaseOptions &options);

// Area attribute words: so nobody has to add the bits up.
inline constexpr std::uint16_t area_bits_echo =
    msgbase::area_echo | msgbase::area_public | msgbase::area_comp_ok;
inline constexpr std::uint16_t area_bits_netmail =
    msgbase::area_net | msgbase::area_private | msgbase::area_comp_ok;
inline constexpr std::uint16_t area_bits_local =
    msgbase::area_private | msgbase::area_public | msgbase::area_comp_ok;

// One MSGAREAS.MRB line (with its line feed).
[[nodiscard]] std::string area_line(std::string_view name, std::uint16_t attr,
                                    std::uint16_t max_msgs, std::uint16_t number,
                                    std::string_view address);

} // namespace app

namespace app {

// Appends one line to the area table at `path` (made when missing), leaving every other
// line as the BBS wrote it. A table ending in the byte 26 loses that byte first, or the new
// line would lie past the end. On a failed write the file is cut back to what it was.
[[nodiscard]] bool append_area_line(const std::string &path, std::string_view line);

} // namespace app
