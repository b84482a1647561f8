// Writing the current message out as plain text: exported to a file, or printed with page
// layout (margins, page breaks, the printer's control strings) to a file or the printer.
#pragma once

#include "msgbase/message_base.h"
#include "ui/window.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tools {

// PAGELENGTH .. AFTERPRINTING, EXPORTNAME and the print target; the forms change them for
// the rest of the run. Printer strings hold the real escape and line feed characters.
struct PrintSettings {
    std::uint8_t page_length = 66;
    std::uint8_t top_margin = 6;
    std::uint8_t bottom_margin = 6;
    std::uint8_t left_margin = 6;
    std::uint8_t text_width = 68;
    std::string before_header;
    std::string after_header;
    std::string after_text;
    std::string after_printing = "\f";
    std::string export_name = "TEMP";
    std::string target = "PRN";
    // Lines on the printed page so far; carried from one message and one command to the next.
    std::uint8_t page_line = 0;
};

enum class OutMode { export_text, print };

// Where the output goes: a file (opened for each message, appended), or, for the name
// "PRN", the print job being gathered for the spooler.
struct OutTarget {
    std::string name;
    std::string *printer_job = nullptr;
};
[[nodiscard]] bool is_printer_name(std::string_view name);

struct MessageOut {
    msgbase::MessageBaseState &base;
    bool show_control_lines = false;
    PrintSettings &print; // kept by the caller for the run
};

// The current message with its header block; false (after its message) when the target
// cannot be opened, or the text is missing or empty.
[[nodiscard]] bool write_message_out(MessageOut &m, const OutTarget &target, OutMode mode,
                                     bool addresses, bool reset, ui::PopupWindow *window);
// A printer string as sent: line feeds as CR LF, each counting a line, a form feed
// starting the page anew.
void send_printer_string(std::string &out, std::string_view s, std::uint8_t *counter);
// Appends bytes to the target (a file or the print job); false after "Cannot open %s".
[[nodiscard]] bool append_to_target(const OutTarget &target, std::string_view bytes);

// The " Export message " dialog over the current area.
void export_message_dialog(MessageOut &m);
// The same for many messages of the current area into one file, in the order given; the
// number written (a failure has said why, Escape stops between messages).
[[nodiscard]] std::size_t export_messages_dialog(MessageOut &m,
                                                 std::span<const std::uint16_t> numbers);

} // namespace tools
