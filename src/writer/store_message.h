// Storing a composed message: its text once, and one header per addressee (the first
// one, each carbon, or every node of a bombed net), all pointing at that text.
#pragma once

#include "writer/writer_context.h"

#include <optional>
#include <string>

namespace writer {

// Stores the current header with the work file (empty name: MSGTMP) as its body. Then the
// count is refreshed and the new message is current, and the work files are gone. A
// store that fails keeps the work file and says where it is. 0 when stored.
[[nodiscard]] int store_message(WriterContext &c, const std::string &work_file,
                                const CarbonList &carbons, const std::optional<BombTarget> &bomb);

// Marks the oldest messages that are neither Deleted nor Keep as Deleted until at most
// max_msgs undeleted ones remain; never those just stored.
// Messages numbered first_new and above (0: the last one) were just stored and stay.
void limit_area_messages(const std::string &path, std::uint16_t area, std::uint16_t max_msgs,
                         std::uint16_t first_new = 0);

} // namespace writer
