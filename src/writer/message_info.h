// MSGTMP.INF: the lines that tell an external editor who writes to whom, where, and what
// is being answered.
#pragma once

#include "writer/writer_context.h"

#include <string>

namespace writer {

// The parent's texts; empty for a new message.
struct ParentTexts {
    std::string from, to, date;
};

// The file's contents for the current header and area.
[[nodiscard]] std::string message_info_text(const WriterContext &c, ComposeMode mode,
                                            const ParentTexts &parent);
// Deletes MSGTMP.INF and, with MAKEINFO, writes it again.
void write_message_info(const WriterContext &c, ComposeMode mode, const ParentTexts &parent);

} // namespace writer
