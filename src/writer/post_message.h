// Posting: the editor, then the save prompt with its carbons, bomb run, header form and
// toggles, then the store.
#pragma once

#include "writer/writer_context.h"

#include <optional>
#include <string>

namespace writer {

// Edits the work file (empty name: MSGTMP), prompts, stores. True when a message was stored.
[[nodiscard]] bool post_message(WriterContext &c, const std::string &work_file);

// The current header where the reader shows headers, with the flags line.
void show_current_header(const WriterContext &c);

// The prompt line for the current header and area.
[[nodiscard]] std::string save_prompt_text(const WriterContext &c);

// Runs the editor that applies to the current area on the work file; false when the
// external editor could not be started.
[[nodiscard]] bool run_message_editor(WriterContext &c, const std::string &work);

// One line of the " Carbons " window.
[[nodiscard]] std::string carbon_window_line(const CarbonEntry &cc, bool net_area);

} // namespace writer
