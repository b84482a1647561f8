// The stored Packed framing around the LZHUF coder, and its failure messages.
#include "msgbase/compression.h"

namespace msgbase {

std::optional<TextBuffer> compress_text(std::string_view) {
    return std::nullopt;
}

std::optional<TextBuffer> decompress_text(std::string_view) {
    return std::nullopt;
}

std::optional<TextBuffer> lzhuf_compress(std::string_view) {
    return std::nullopt;
}

std::optional<TextBuffer> lzhuf_decompress(std::string_view, std::size_t) {
    return std::nullopt;
}

} // namespace msgbase
