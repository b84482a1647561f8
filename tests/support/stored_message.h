// Reading back what the real programs stored in a message base, the way the reader opens
// an area and a message: for the tests that run the programs and then look at the files.
#pragma once

#include "msgbase/area_change.h"
#include "msgbase/message_base.h"

#include <cstdint>
#include <string>

namespace test_support {

// A state on an area of the base in dir (ending in "/") at message n, its header not yet
// read; the area's entry is the default one.
inline msgbase::MessageBaseState stored_area(const std::string &dir, std::uint16_t area,
                                             std::uint16_t n = 0) {
    msgbase::MessageBaseState b;
    b.current_path = dir;
    b.current_area = area;
    b.current_area_entry = msgbase::default_area_entry(area);
    b.message_count = msgbase::count_messages_quietly(dir, area);
    b.current_message = n;
    return b;
}

// The text of message n, or "" when it cannot be read.
inline std::string stored_text(const std::string &dir, std::uint16_t area, std::uint16_t n) {
    msgbase::MessageBaseState b = stored_area(dir, area, n);
    if (!msgbase::read_header(b, false))
        return {};
    return msgbase::read_text(b).value_or("");
}

// Makes area current as the program does through the base's areas file, MSGAREAS.MRB: its
// entry from the file and its message count. Whether the file lists it.
inline bool enter_listed_area(msgbase::MessageBaseState &base, const std::string &dir,
                              std::uint16_t area) {
    base.current_path = dir;
    msgbase::AreaSettings settings;
    settings.areas_file = "MSGAREAS.MRB";
    const msgbase::AreaTable areas = msgbase::load_areas(settings, dir);
    msgbase::Identity identity;
    return msgbase::change_area(base, areas, settings, identity, area);
}

} // namespace test_support
