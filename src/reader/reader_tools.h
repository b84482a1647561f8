// What the reader lends the utilities: its way of laying a text out into lines.
#pragma once

#include "tools/message_out.h"

namespace reader {

// Lines as the viewer shows them, and its cut of the lines it hides.
[[nodiscard]] tools::TextLayout display_layout();

} // namespace reader
