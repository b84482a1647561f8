// What composing and storing work on: the parts of the program state they read and
// change, the settings they use, and the commands of other subsystems they start, which
// app/ fills in. A command left empty answers " Not available yet ".
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/message_base.h"
#include "nodelist/nodelist_index.h"
#include "platform/shell_command.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace writer {

// One carbon-copy addressee of the message being posted.
struct CarbonEntry {
    std::string name; // at most 35 characters
    std::uint16_t zone = 0, net = 0, node = 0, point = 0, cost = 0;
};
inline constexpr std::size_t max_carbons = 19;
using CarbonList = std::vector<CarbonEntry>;

// A net whose every listed node gets a copy of a new netmail.
struct BombTarget {
    std::uint16_t zone = 0, net = 0;
};

enum class ComposeMode { new_message, reply, net_reply };
enum class ReplyTextMode { reply, net_reply, reedit };
// How the header form is run: for a message being written, or over a stored message
// whose text is being edited again.
enum class HeaderFormMode { new_message, reedit };

struct WriterSettings {
    std::string editor;           // EDITOR
    std::string ansi_editor;      // ANSIEDITOR
    std::string template_command; // TEMPLATE
    std::string wrap;             // WRAP
    std::uint16_t attributes = 0x0181;
    std::uint16_t netboard = 0;
    std::uint16_t altboard = 0;
    std::string before_quote;
    std::string after_before;
    std::string after_quote;
    bool make_info = false;
    bool no_point = false; // NO*PT
    bool no_intl = false;
    std::uint16_t compress = 2048;
};

// How a text's bytes make characters (as the reader lays texts out).
struct TextCoding {
    bool utf8 = false;
    bool soft_returns = true; // byte 141 is a soft return (code page 437 only)
};

struct WriterHooks {
    // Runs a command line with the screen handed over.
    void (*shell_out)(const platform::ShellCommand &command) = nullptr;
    // The same for the external editor: false when it could not be started (already said).
    bool (*run_external_editor)(const platform::ShellCommand &command) = nullptr;
    // The header form over the current header; the key that ended it (Escape or F10).
    int (*edit_header)(HeaderFormMode mode) = nullptr;
    // The mini text editor on a work file.
    void (*run_editor)(const std::string &file) = nullptr;
    // The carbon and bomb-run dialogs; true when the user accepted what they filled.
    bool (*carbon_dialog)(CarbonEntry &entry) = nullptr;
    bool (*bomb_dialog)(BombTarget &target) = nullptr;
    // Draws the current header as the reader shows it.
    void (*show_header)() = nullptr;
    // The display line starting at pos, as the reader breaks a text; returns where the
    // next one starts.
    std::size_t (*next_line)(std::string_view text, std::size_t pos, int width, TextCoding coding,
                             std::string &line) = nullptr;
    // Drops the SEEN-BY lines after the last origin line, as the reader hides them.
    void (*cut_seen_by)(std::string &text) = nullptr;
};

struct WriterContext {
    msgbase::MessageBaseState *base = nullptr;
    const msgbase::AreaTable *areas = nullptr;
    msgbase::AreaSettings area_settings;
    msgbase::Identity *identity = nullptr;
    const nodelist::NodelistIndex *nodelist = nullptr;

    std::string *default_origin = nullptr;
    std::string *destination_domain = nullptr;
    std::string *pending_reply_id = nullptr;
    std::string *pending_assoc_name = nullptr;
    bool *wrap_on = nullptr;
    bool *always_default_origin = nullptr;
    bool *show_control_lines = nullptr;

    WriterSettings settings;
    WriterHooks hooks;
    std::string work_dir;    // where MSGTMP and MSGTMP.INF live ("" = here)
    std::string serial_file; // where the last MSGID serial is kept ("" = only in memory)

    // Kept for the whole run.
    std::string quote_string;
    bool no_quotes_ticked = false;
    std::uint16_t msgid_counter = 0;
    std::uint32_t last_msgid_serial = 0;
};

[[nodiscard]] inline bool is_net_area(const msgbase::AreaEntry &a) {
    return (a.attr & (msgbase::area_net | msgbase::area_alternate)) != 0;
}
[[nodiscard]] inline bool is_echo_area(const msgbase::AreaEntry &a) {
    return (a.attr & (msgbase::area_echo | msgbase::area_alt_echo)) != 0;
}

[[nodiscard]] std::string work_file_name(const WriterContext &c);
[[nodiscard]] std::string info_file_name(const WriterContext &c);
// Deletes MSGTMP and MSGTMP.INF together.
void delete_work_files(const WriterContext &c);

void not_available_yet();

} // namespace writer
