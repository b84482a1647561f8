// The one program-wide record. app/ owns its single instance; other code gets the parts
// it uses (the message-base state, the settings, a table), not the whole record.
#pragma once

#include "config/config.h"
#include "msgbase/area_table.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "nodelist/nodelist_index.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace app {

// Room for LINES + 1 line references of 4 bytes into the current text; the reader's
// line table lays its entries out in it.
struct LineTableStorage {
    std::unique_ptr<char[]> bytes;
    std::size_t entries = 0; // 0: no storage
};

struct ProgramState {
    // From the configuration.
    Settings settings;
    std::vector<std::string> user_names;
    std::vector<NetAddress> own_addresses;
    std::vector<std::string> message_paths;
    std::array<std::string, function_key_slots> function_key_commands;
    std::string default_origin; // changed by the origin dialog

    // Current position: current_path, current_area, current_message, message_count,
    // current_area_entry and the current and scratch headers.
    msgbase::MessageBaseState base;
    msgbase::AreaEntry default_area = msgbase::default_area_entry(0);
    msgbase::AreaTable area_table;

    // Identity: current_user_name and current_address.
    msgbase::Identity identity;
    std::string destination_domain; // of the message being written
    std::string message_charset;    // its set, when the address book names one

    // Taken from the parent or the text being edited, for the message being saved.
    std::string pending_reply_id;
    std::string pending_assoc_name;

    msgbase::LastReadTable lastread_table;
    LineTableStorage line_table;
    nodelist::NodelistIndex nodelist_index;

    bool mail_present = false;
    bool mouse_present = false;
    msgbase::Toggles toggles;
    bool lastread_unsaved = false; // leaving could not write LASTREAD.BBS
    bool quiet = true;             // no beeps until BELL

    std::uint16_t screen_width = 80;
    std::uint16_t screen_height = 25;
};

// Moves a configuration in, with the toggles that start from its settings. The
// interactive program then sets up swapping and printing from them as well.
void apply_configuration(ProgramState &state, Configuration &&config);

// What the area table needs from the configuration.
[[nodiscard]] msgbase::AreaSettings area_settings(const ProgramState &state);

// Trims trailing blanks from the header's `to` (in place) and answers whether it names
// the user: one of user_names ignoring case, or "SYSOP" for user number 1.
[[nodiscard]] bool is_addressed_to_user(msgbase::MessageHeader &header,
                                        const std::vector<std::string> &user_names,
                                        std::uint16_t user_number);

} // namespace app
