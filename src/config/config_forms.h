// The argument forms of configuration lines, shared by the keyword table and the reader.
#pragma once

#include "config/config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::config_forms {

struct NumberScan {
    std::uint32_t value = 0; // wrapped: only the low bits are kept by the caller
    std::size_t end = 0;     // index after the last digit (or where digits were expected)
};

// Blanks, an optional sign and decimal digits up to the first other character.
[[nodiscard]] NumberScan scan_number(std::string_view text);
[[nodiscard]] std::uint16_t number16(std::string_view text);
[[nodiscard]] std::uint8_t number8(std::string_view text);
// Leading blanks and trailing carriage returns and line feeds removed, then cut to n.
[[nodiscard]] std::string text_cut(std::string_view text, std::size_t n);
// As text_cut, then "~" becomes ESC and "`" a line feed.
[[nodiscard]] std::string printer_string(std::string_view text, std::size_t n);
[[nodiscard]] NetAddress parse_address(std::string_view text);

// The highest area number the area keywords take.
inline constexpr std::uint16_t highest_area = 4095;

// What `brevutil config --check` holds a keyword's argument to. It lives in the keyword's
// row beside the clamp, so that what the check accepts the clamp keeps as it is.
enum class CheckKind {
    any,
    number,
    text,
    folder,
    file,
    address,
    function_key,
    packet_password,
    area_charset
};
struct CheckRule {
    CheckKind kind = CheckKind::any;
    std::uint32_t low = 0;  // numbers
    std::uint32_t high = 0; // numbers: the highest value; texts: the longest
};
struct KeywordRule {
    const char *name; // as the table spells it
    CheckRule rule;
};
// The keyword's row (letter case ignored), APPLICATION and ENDAPP included; nothing for a
// keyword the table does not know.
[[nodiscard]] std::optional<KeywordRule> keyword_rule(std::string_view keyword);

// Every keyword the file may hold, APPLICATION and ENDAPP included, in table order.
[[nodiscard]] std::vector<std::string_view> known_keywords();

// Applies one keyword line; false when the keyword is not in the table.
bool apply_keyword(std::string_view keyword, std::string_view argument, Configuration &out);
// Every keyword of the table, in the order brevutil config shows them.
[[nodiscard]] std::vector<std::string> keyword_names();
// What brevutil config shows for a file without any keyword, from the table's defaults.
[[nodiscard]] std::string describe_defaults();

} // namespace app::config_forms
