// The step every message-base command of brevutil shares: read the configuration and
// the area table as brevora does at start-up, then make one area current.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "brevutil/command.h"
#include "state/program_state.h"

namespace app::brevutil {

// Reads the configuration named by the options (or found as brevora finds it), sets the
// message path to the first PATH entry and loads the area table. Messages go to the
// error output so that standard output holds only what the command prints. None after
// the failure was reported.
[[nodiscard]] std::optional<ProgramState> open_base(const Options &options);

// Makes `area` current: its table entry (or the default one), user name and address,
// and its message count.
void select_base_area(ProgramState &state, std::uint16_t area);

// Field bytes come from other systems: control bytes (tabs and escapes included) and the
// 8-bit controls 128-159 (read as CSI or OSC by some terminals) become \xHH, so they
// neither split the columns nor reach the terminal.
[[nodiscard]] std::string printable_field(const std::string &field);
// A message text for a terminal: line ends (CR, LF or both) as line feeds, tabs as they
// are, every other control as \xHH as in printable_field.
[[nodiscard]] std::string printable_text(std::string_view text);

// An area number from the command line: 1 to 4095.
[[nodiscard]] std::optional<std::uint16_t> parse_area_number(const std::string &text);
// A message number from the command line: 1 to 65535.
[[nodiscard]] std::optional<std::uint16_t> parse_message_number(const std::string &text);

} // namespace app::brevutil
