// Arbitrary bytes as a stored Packed text (they come from other systems' message bases),
// and as a text to compress and decode again, the stream the same as the plain coder's.
#include "lzhuf_reference.h"
#include "msgbase/compression.h"
#include "msgbase/reporter.h"
#include "platform/output.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void quiet(void *, std::string_view) {}
void quiet_wait(void *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    msgbase::reporter() = {nullptr, quiet, quiet, quiet_wait, quiet_wait};
    platform::output_sink() = platform::silent_output_sink(); // the coder's progress lines
    std::string_view bytes(reinterpret_cast<const char *>(data), size);

    if (auto text = msgbase::decompress_text(bytes)) {
        if (text->size < msgbase::packed_min_length || text->data[text->size] != '\0')
            __builtin_trap();
    }

    auto stream = msgbase::lzhuf_compress(bytes);
    if (!stream)
        __builtin_trap();
    auto back = msgbase::lzhuf_decompress(std::string_view(stream->data.get(), stream->size), size);
    if (!back || back->size != size || std::memcmp(back->data.get(), data, size) != 0)
        __builtin_trap();
    std::vector<std::uint8_t> plain;
    lzhuf_reference::encode(data, size, plain);
    if (plain.size() != stream->size ||
        (!plain.empty() && std::memcmp(plain.data(), stream->data.get(), plain.size()) != 0))
        __builtin_trap();
    return 0;
}
