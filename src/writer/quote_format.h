// The BEFOREQUOTE, AFTERBEFORE and AFTERQUOTE texts come from the configuration and are
// used as formats, so only the conversions that are safe with their arguments are acted on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace writer {

// Expands "%%" and up to args.size() "%s" conversions (with an optional "-", width and
// precision) in order; any other conversion, and a "%s" without an argument left, is
// copied as text.
[[nodiscard]] std::string expand_quote_format(std::string_view format,
                                              const std::vector<std::string> &args);

} // namespace writer
