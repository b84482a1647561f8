// Messages put into a test's base through msgbase, and read back the way the reader opens
// an area and a message: for the tests that build a base or look at what a program stored.
#pragma once

#include "msgbase/area_change.h"
#include "msgbase/message_base.h"
#include "msgbase/new_message.h"

#include <cstdint>
#include <string>

namespace test_support {

// Stores h with a plain text through the append protocol, as the program stores a new
// message (dated `now`); the new message's number, or negative.
[[nodiscard]] inline int append_message(const std::string &path, std::uint16_t area,
                                        msgbase::MessageHeader &h, std::string_view text,
                                        const platform::LocalTime &now) {
    msgbase::AppendOptions o;
    o.dated = now;
    return msgbase::append_message(path, area, {&h, 1}, text, o);
}

// A message as a test writes it; every field the lists and scans compare.
struct TestMessage {
    std::string from = "Anna Berg";
    std::string to = "All";
    std::string subj = "Subject";
    std::string text = "Hello\r";
    std::uint16_t attr = 0;
    std::uint16_t attr2 = 0;
};

// Appends m to an area of the base in dir, dated 1 March 2026; whether it was stored.
[[nodiscard]] inline bool append_test_message(const std::string &dir, std::uint16_t area,
                                              const TestMessage &m) {
    msgbase::MessageHeader h;
    h.from = m.from;
    h.to = m.to;
    h.subj = m.subj;
    h.attr = m.attr;
    h.attr2 = m.attr2;
    const platform::LocalTime date{2026, 3, 1};
    return append_message(dir, area, h, m.text, date) > 0;
}

inline void add_area_entry(msgbase::AreaTable &areas, std::uint16_t number, const char *name,
                           std::uint16_t attr) {
    msgbase::AreaEntry e;
    e.name = name;
    e.attr = attr;
    e.number = number;
    areas.entries.push_back(e);
}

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

// Makes the stored record of the current message what the current header holds, as a
// test sets a message up.
[[nodiscard]] inline bool store_current_header(msgbase::MessageBaseState &b) {
    msgbase::MessageHeader stored;
    if (b.current_message == 0 ||
        !msgbase::header_read(b.current_path, b.current_area, b.current_message, stored))
        return false;
    const msgbase::MessageHeader want = b.current_header;
    return msgbase::change_current_header(b, msgbase::header_change_between(stored, want));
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
