// The header editor: a full-screen form over every field of a message header. Stored
// mode pages through the current area and writes headers back in place; new and re-edit
// mode fill the header of a message being written, in memory only.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/message_base.h"
#include "platform/charset.h"
#include "platform/shell_command.h"

#include <array>
#include <string>
#include <vector>

namespace nodelist {
struct NodelistSession;
}

namespace writer {

enum class HeaderEditMode { stored, reedit, new_message };

// The lists and commands of other folders the editor starts; app/ fills them. An empty
// one sounds the bell.
struct HeaderEditorHooks {
    // Handed to every hook as its first argument: what app/ runs them over.
    void *context = nullptr;
    // The area selection list; true when an area was chosen and made current and counted.
    bool (*select_area)(void *context) = nullptr;
    // The message selection list; the chosen message becomes current_message.
    bool (*select_message)(void *context) = nullptr;
    void (*choose_user_name)(void *context) = nullptr;
    void (*choose_address)(void *context) = nullptr;
    // Runs a command line (empty: the command interpreter) with the screen handed over.
    void (*shell_out)(void *context, const platform::ShellCommand &command) = nullptr;
};

struct HeaderEditorContext {
    msgbase::MessageBaseState *base = nullptr;
    const msgbase::Identity *identity = nullptr;
    std::string *destination_domain = nullptr; // of the message being written
    // Who may change the Packed bit, compared without regard to case; nobody by default.
    const std::vector<std::string> *packed_users = nullptr;
    const std::array<std::string, 10> *function_key_commands = nullptr;
    // The set From, To and Subject are stored in (the message being written's); none:
    // code page 437.
    platform::Charset *text_set = nullptr;
    // The address book F5 in the To field picks from ("" = none: the bell).
    std::string address_book;
    // The set an entry of the book names for the message being written ("" = the area's).
    std::string *message_charset = nullptr;
    // The lookups of F1 on the names and of the address checks; none without one.
    nodelist::NodelistSession *nodelist = nullptr;
    HeaderEditorHooks hooks;
};

// The key that ended the editor: Escape, or F10 in new and re-edit mode. Stored and
// re-edit mode read the current message into `header` first; stored mode writes it back
// through the current header on every F10.
[[nodiscard]] int edit_header(HeaderEditorContext &c, msgbase::MessageHeader &header,
                              HeaderEditMode mode);

// The attribute window over a copy of `shown`: the bits the user turned on or off there
// (Packed aside), as a change for other messages; false on Escape or when none changed.
[[nodiscard]] bool choose_attribute_change(HeaderEditorContext &c,
                                           const msgbase::MessageHeader &shown,
                                           msgbase::HeaderChange &change);

// "[" and one "X" or "-" per attribute bit of the area, bit 0 first, and "]".
[[nodiscard]] std::string area_picture(std::uint16_t attr);

namespace header_editor_detail {
// The attribute window over `work`; the key the header form acts on next (0 for none):
// F10 after F5, or in stored mode a key that closed the window unhandled.
[[nodiscard]] int edit_attributes(HeaderEditorContext &c, msgbase::MessageHeader &work,
                                  HeaderEditMode mode);
[[nodiscard]] bool may_change_packed(const HeaderEditorContext &c);
} // namespace header_editor_detail

} // namespace writer
