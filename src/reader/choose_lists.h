// Light-bar choices over the configured lists: the message-base directory, the user name
// and the own address in use.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reader {

// What changing the message path reloads: the pointers and the area table come from the
// chosen directory.
struct PathChoice {
    const std::vector<std::string> &paths; // "" is the current directory
    msgbase::MessageBaseState &base;
    msgbase::LastReadTable &lastread;
    msgbase::AreaTable &areas;
    const msgbase::AreaSettings &settings;
    const msgbase::AreaEntry &default_area;
    msgbase::Identity &identity;
    std::uint16_t user_number = 1;
};

// Saves the pointers into the path in use, then loads pointers and areas from the chosen
// one (also when it is the same) and selects and counts the current area again.
void choose_message_path(PathChoice &c);
void choose_user_name(const std::vector<std::string> &names, std::string &current);
void choose_address(const std::vector<msgbase::NetAddress> &addresses,
                    msgbase::NetAddress &current);

} // namespace reader
