// Feeds arbitrary bytes to the nodelist compiler, line by line and as a whole text, and
// checks that what it accepts fits the records it writes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nodelist/compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    auto line = nodelist::parse_nodelist_line(text.substr(0, text.find('\n')));
    if (line.kind == nodelist::LineKind::entry &&
        (line.entry.name.size() > 20 || line.entry.place.size() > 40 ||
         line.entry.phone.size() > 40))
        __builtin_trap();
    auto compiled = nodelist::compile_nodelist_text(text, {});
    if (compiled.index.size() != std::size_t{compiled.nodes} * nodelist::index_record_size ||
        compiled.data.size() != std::size_t{compiled.nodes} * nodelist::node_record_size)
        __builtin_trap();
    auto users = nodelist::build_user_list(compiled.users);
    if (users.index.size() != 26 * 4)
        __builtin_trap();
    return 0;
}
