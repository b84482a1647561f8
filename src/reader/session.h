// What the reader works on: the parts of the program state it reads and changes, and
// the commands of other subsystems it starts, which app/ fills in. A missing command
// answers " Not available yet ".
#pragma once

#include "layout/line_layout.h"
#include "layout/message_header_view.h"
#include "layout/pager.h"
#include "msgbase/area_table.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "platform/charset.h"
#include "platform/shell_command.h"
#include "reader/marks.h"
#include "tools/kill_junk.h"
#include "tools/message_out.h"
#include "ui/menu.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nodelist {
struct NodelistSession;
}

namespace reader {

// The text layout is the reader's own vocabulary: lines, pages, colours, header rows.
using namespace layout;

// The colours the reader draws with; Ctrl-F1 .. Ctrl-F7 change some of them.
using ReaderColours = MessageColours;

struct Printer {
    // Handed to every hook as its first argument.
    void *context = nullptr;
    bool (*ready)(void *context) = nullptr;                       // the spooler can take a job
    int (*print)(void *context, std::string_view text) = nullptr; // 0 when the job was taken
};
[[nodiscard]] Printer system_printer(); // pipes into `lp`

enum class MarkedMove : std::uint8_t { move, copy, forward };

struct ReaderHooks {
    // Handed to every hook as its first argument: what app/ runs them over.
    void *context = nullptr;
    // The command interpreter (empty command) or a command line, with the screen handed
    // over meanwhile.
    void (*shell_out)(void *context, const platform::ShellCommand &command) = nullptr;
    // Runs a menu bar (ui::run_menu_bar): the code of the chosen item, or 0.
    int (*run_menu_bar)(void *context, const char *title, const ui::MenuDefinition &menu) = nullptr;
    // Ends the program (Alt-X after the pointers are saved, the complaint); last_words,
    // when given, were written to the console and should stay visible afterwards.
    void (*exit_program)(void *context, int exit_code, const char *last_words) = nullptr;
    void (*edit_nodelist)(void *context) = nullptr;
    // The header editor over the current message of the area; the key that ended it.
    int (*edit_header)(void *context) = nullptr;
    void (*echo_breakdown)(void *context) = nullptr;
    // The writing commands over the current message and area, and the default origin
    // dialog. The reader puts its message back afterwards.
    void (*reply)(void *context) = nullptr;
    void (*new_message)(void *context) = nullptr;
    void (*net_reply_to_echo)(void *context) = nullptr;
    void (*edit_message_text)(void *context) = nullptr;
    void (*edit_default_origin)(void *context) = nullptr;
    // The return-receipt check for a message that asks for one, as it is left.
    void (*return_receipt)(void *context) = nullptr;
    // Move, forward or carbon-copy a message of the area; the area and message are
    // current again afterwards.
    void (*move_message)(void *context) = nullptr;
    // The same for the marked messages of the current area in one step (the form, one
    // question, the copies, then the sources); `mode` picks the form's first answers. The
    // numbers whose copies were stored (and that were deleted when the form said so).
    std::vector<std::uint16_t> (*move_marked)(void *context,
                                              const std::vector<std::uint16_t> &numbers,
                                              MarkedMove mode) = nullptr;
    // The attribute window over the current message: the bits turned on or off there, to
    // set and clear in every marked message; false on Escape or when none changed.
    bool (*choose_attributes)(void *context, msgbase::HeaderChange &change) = nullptr;
    // An FKEY command with the current message's fields put in as values of their own.
    platform::ShellCommand (*expand_command)(void *context, const std::string &command,
                                             const msgbase::MessageBaseState &base) = nullptr;
    bool (*is_addressed_to_user)(void *context, msgbase::MessageHeader &header,
                                 const std::vector<std::string> &user_names,
                                 std::uint16_t user_number) = nullptr;
};

// A typed words field of that many positions: its letters in UTF-8 (up to four bytes each),
// a blank per position and the terminator.
constexpr std::size_t typed_field_size(std::size_t positions) {
    return positions * 5 + 1;
}

// The search dialog's form buffers: the names, subject and body texts are typed in UTF-8, the
// areas in code page 437, each with a terminator; flags "X" or "-".
struct SearchCriteria {
    std::array<char, typed_field_size(35)> from{};
    std::array<char, typed_field_size(35)> to{};
    std::array<char, typed_field_size(63)> subj{};
    std::array<std::array<char, typed_field_size(78)>, 4> body{};
    std::array<char, 2> exclude{'-', 0};
    std::array<char, 2> personal{'-', 0};
    std::array<char, 2> match_any{'-', 0};
    std::array<char, 2> backwards{'-', 0};
    // Areas to search ("ALL" or numbers) and plain texts or regular expressions: either
    // makes the search list what it finds.
    std::array<char, 31> areas{};
    std::array<char, 2> regex{'-', 0};
};

struct Session {
    msgbase::MessageBaseState *base = nullptr;
    msgbase::LastReadTable *lastread = nullptr;
    const msgbase::AreaTable *areas = nullptr;
    msgbase::AreaSettings area_settings;
    msgbase::Identity *identity = nullptr;
    std::uint16_t user_number = 1;
    LineTable line_table; // the LINES + 1 entries start-up took

    ReaderColours colours;
    msgbase::Toggles *toggles = nullptr;
    nodelist::NodelistSession *nodelist = nullptr; // the lookups' index and walk; none: no nodelist
    std::string *pending_assoc_name = nullptr;
    bool bell = false; // BELL: ^B of MCI texts rings
    std::string flsearch;
    std::string spawn_view;
    std::string wrap_command;
    std::vector<std::string> function_keys;   // FKEY slots 1-10
    tools::JunkCriteria *kept_junk = nullptr; // the kill junk form's values for the run
    SearchCriteria *search = nullptr;         // the search dialog's, for the run
    tools::PrintSettings *print = nullptr;    // the print and export settings for the run
    Marks *marks = nullptr;                   // the marked messages of every area, for the run
    Printer printer = system_printer();
    ReaderHooks hooks;

    // Kept while one run of the reader lasts.
    std::uint16_t thread_anchor = 0; // where the followed thread started; 0 none
    std::string msgid;               // of the message shown (or where the thread started)
    std::string reply;
    std::string pending_note;        // shown once the next message is on the screen
    platform::Charset shown_charset; // of the message shown
};

[[nodiscard]] int screen_width();
[[nodiscard]] int screen_height();

void not_available_yet();
// The same, naming the command: " Not available yet: Reply (R) ".
void not_available_yet(std::string_view command);

} // namespace reader
