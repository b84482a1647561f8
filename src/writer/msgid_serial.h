// MSGID serials: the clock's seconds shifted left by four with a counter in the low bits,
// never repeating, also across runs, because dupe checkers downstream drop a message
// whose MSGID they have seen before.
#pragma once

#include "writer/writer_context.h"

#include <cstdint>

namespace writer {

[[nodiscard]] std::uint32_t msgid_serial(WriterContext &c);

} // namespace writer
