// The start area, the inbound check and the line table.
#include "app/start_checks.h"

#include "config/console.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cstdio>

namespace app {

// Start-up steps that run once the configuration is in the state. The start area is positioned
// first, from the message path, the last-read table and the message count. The inbound check only
// searches for file names and changes nothing. The line table comes last and may lower the
// configured number of lines to what memory allows.
void select_start_area(ProgramState &state) {
    msgbase::MessageBaseState &base = state.base;
    const Settings &s = state.settings;
    if (s.start == 0)
        return;
    if (!state.message_paths.empty())
        base.current_path = state.message_paths.front();
    if (s.total_areas > 0)
        msgbase::load_lastread(state.lastread_table, base.current_path, s.user_number);
    base.current_area = s.start;
    base.message_count = msgbase::count_messages(base.current_path, s.start);
    std::uint16_t count = base.message_count;
    base.current_message = count > 0 ? 1 : 0;
    // The table has entries only up to total_areas; a start area beyond that stays on message 1.
    if (s.start <= s.total_areas && count > 0)
        base.current_message = msgbase::lastread_get(state.lastread_table, s.start);
    // A pointer of 0, or one past the end such as 35 of 20 messages, falls back to the first
    // message. An empty area keeps 0 and reads no header.
    if (count > 0 && (base.current_message == 0 || base.current_message > count))
        base.current_message = 1;
    if (base.current_message != 0)
        (void)msgbase::read_header(base, false);
}

bool inbound_has_mail(const std::string &inbound) {
    // Packets, and the bundles a mailer names after the day of the week.
    static constexpr const char *patterns[] = {"*.PKT", "*.MO?", "*.TU?", "*.WE?",
                                               "*.TH?", "*.FR?", "*.SA?", "*.SU?"};
    // The pattern is appended as it stands, so `inbound` must end with its own separator.
    for (const char *p : patterns)
        if (!platform::dir_search(inbound + p).empty())
            return true;
    return false;
}

bool allocate_line_table(ProgramState &state) {
    std::uint16_t &lines = state.settings.lines;
    LineTableStorage &table = state.line_table;
    // From 1000 lines it tries 1001 entries (4004 bytes), then 501; the next halving gives 250 and
    // ends the loop. Storage already held is kept.
    while (!table.bytes && lines > 256) {
        // Computed wide: LINES + 1 must not wrap at 65535.
        std::size_t entries = std::size_t{lines} + 1;
        table.bytes = platform::try_allocate(entries * 4);
        if (table.bytes) {
            table.entries = entries;
            break;
        }
        // `lines` refers to the setting itself, so the rest of the program sees the reduced value.
        lines = static_cast<std::uint16_t>(lines / 2);
        char line[64];
        std::snprintf(line, sizeof line, "Cutting # of line pointers to %u     \r",
                      static_cast<unsigned>(lines));
        console_err(line);
    }
    return table.bytes != nullptr;
}

} // namespace app
