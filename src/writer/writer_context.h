// What composing and storing work on: the parts of the program state they read and
// change, the settings they use, and the commands of other subsystems they start, which
// app/ fills in. A command left empty answers " Not available yet ".
#pragma once

#include "layout/message_header_view.h"
#include "msgbase/area_table.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "nodelist/nodelist_index.h"
#include "platform/charset.h"
#include "platform/shell_command.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The bomb dialog's texts, kept for the next use during the run.
struct BombFields {
    char zone[6] = "";
    char net[6] = "";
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
    bool random_origins = false; // any of an area's ORIGINS.BBS lines, not only the first
    std::string tagline_file;    // one random line of it above the tear line ("" = none)
    std::uint16_t compress = 2048;
    // The header rows are drawn as the reader draws them, in its header and status colours.
    layout::MessageColours header_colours;
};

struct WriterHooks {
    // Handed to every hook as its first argument: what app/ runs them over.
    void *context = nullptr;
    // Runs a command line with the screen handed over.
    void (*shell_out)(void *context, const platform::ShellCommand &command) = nullptr;
    // The same for the external editor: false when it could not be started (already said).
    bool (*run_external_editor)(void *context, const platform::ShellCommand &command) = nullptr;
    // The header form over the current header; the key that ended it (Escape or F10).
    int (*edit_header)(void *context, HeaderFormMode mode) = nullptr;
    // The mini text editor on a work file.
    void (*run_editor)(void *context, const std::string &file) = nullptr;
    // The carbon and bomb-run dialogs; true when the user accepted what they filled.
    bool (*carbon_dialog)(void *context, CarbonEntry &entry) = nullptr;
    bool (*bomb_dialog)(void *context, BombFields &fields, BombTarget &target) = nullptr;
};

struct WriterContext {
    msgbase::MessageBaseState *base = nullptr;
    const msgbase::AreaTable *areas = nullptr;
    msgbase::AreaSettings area_settings;
    msgbase::Identity *identity = nullptr;
    const nodelist::NodelistIndex *nodelist = nullptr;
    const msgbase::LastReadTable *lastread = nullptr; // for the header's New flag

    std::string *default_origin = nullptr;
    std::string *destination_domain = nullptr;
    // The set the address book named for the message being written ("" = the area's).
    std::string *message_charset = nullptr;
    std::string *pending_reply_id = nullptr;
    std::string *pending_assoc_name = nullptr;
    msgbase::Toggles *toggles = nullptr;

    WriterSettings settings;
    WriterHooks hooks;
    // The set of the message being written: its work file, text and header fields are in
    // it, and its CHRS line names it. Chosen as each message is begun.
    platform::Charset text_set = platform::cp437_charset();
    // The set the work file's bytes are in: text_set, unless the message changed its set
    // since they were written (they are converted when it is stored).
    platform::Charset work_set = platform::cp437_charset();
    std::string work_home;   // where MSGTMP and MSGTMP.INF belong ("" = here)
    std::string work_dir;    // where they are: work_home, unless that takes no files
    std::string serial_file; // where the last MSGID serial is kept ("" = only in memory)

    // Kept for the whole run.
    std::string quote_string;
    bool no_quotes_ticked = false;
    std::uint16_t msgid_counter = 0;
    std::uint32_t last_msgid_serial = 0;
    std::string work_dir_shown; // the last folder named on screen for the work files
    BombFields bomb_fields;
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
// Where typed text can be kept, in order: the folder given ("" = here), the message base
// folder, the user's private folder; only those that take files now.
[[nodiscard]] std::vector<std::string> writable_places(const std::string &first,
                                                       const std::string &base_path);
// Copies typed text to the first free MSGSAVE.nnn of the first of those places that takes
// it whole; the name, or nothing when no place could.
[[nodiscard]] std::optional<std::string>
keep_text_copy(std::string_view bytes, const std::string &first, const std::string &base_path);
// Puts the work files in the current folder when it takes files, else in the first other
// writable place, named on screen (once per place and run): typed text must have a home.
void choose_work_dir(WriterContext &c);

void not_available_yet();

} // namespace writer
