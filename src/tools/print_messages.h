// The " Print Messages " form: a range of the current area printed to the printer or a
// file, in full or as a list of headers.
#pragma once

#include "msgbase/lastread.h"
#include "tools/message_out.h"

namespace tools {

struct PrintServices {
    // Handed to every hook as its first argument: what app/ runs them over.
    void *context = nullptr;
    bool (*printer_ready)(void *context) = nullptr;
    int (*print)(void *context, std::string_view text) = nullptr; // 0 when the spooler took the job
    // The reader's search after message `from`: the match, or `from` when there is none.
    // Asks for the criteria unless again.
    std::uint16_t (*search)(void *context, std::uint16_t from, bool again) = nullptr;
};

// Does nothing when the current area has no messages.
void print_messages_dialog(MessageOut &m, msgbase::LastReadTable &lastread,
                           const PrintServices &services);

// The headers-only entry of the current message; lines counts the page.
[[nodiscard]] std::string header_listing(const PrintSettings &p, const msgbase::MessageHeader &h,
                                         std::uint8_t &lines);

// A printer string as the form shows it ("~" escape, "`" line feed), and back.
[[nodiscard]] std::string printer_string_shown(std::string_view s);
[[nodiscard]] std::string printer_string_typed(std::string_view s);

} // namespace tools
