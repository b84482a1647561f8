// A small message base in a scratch folder for the utilities' tests: areas in a table,
// messages stored through msgbase, and the state the utilities move through.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/message_base.h"
#include "msgbase/new_message.h"
#include "support/stored_message.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace tools_test {

// The scratch folder and the state of one test. Messages are in files, so the helpers that look at
// them read the folder again and see what a utility has stored, not what is in memory.
struct Base {
    test_support::TempDir dir{"tools"};
    msgbase::MessageBaseState base;
    msgbase::AreaTable areas;
    msgbase::AreaSettings settings;
    msgbase::Identity identity;

    Base() {
        base.current_path = dir.path();
    }

    void add_area(std::uint16_t number, const char *name, std::uint16_t attr = 0) {
        test_support::add_area_entry(areas, number, name, attr);
    }

    // Messages are numbered from 1 in the order they are added to an area, and the tests count on
    // that. A failed ASSERT ends only this call, not the test.
    void add(std::uint16_t area, const std::string &from, const std::string &to,
             const std::string &subj, const std::string &text = "Text\r", std::uint16_t attr2 = 0) {
        ASSERT_TRUE(test_support::append_test_message(
            dir.path(), area,
            {.from = from, .to = to, .subj = subj, .text = text, .attr2 = attr2}));
    }

    // The area and message numbers must be set before the header is read, as they say which one is
    // meant. Results are dropped, so a wrong number shows only in later checks.
    void select(std::uint16_t area, std::uint16_t message = 1) {
        base.current_area = area;
        (void)msgbase::select_area(areas, settings, area, base.current_area_entry, identity);
        base.message_count = msgbase::count_messages_quietly(dir.path(), area);
        base.current_message = message;
        (void)msgbase::read_header(base, false);
    }

    // Works on a copy of the state, so the current position and header stay as the utility left
    // them.
    msgbase::MessageHeader stored(std::uint16_t area, std::uint16_t n) {
        msgbase::MessageBaseState b = base;
        b.current_area = area;
        b.current_message = n;
        b.message_count = msgbase::count_messages_quietly(dir.path(), area);
        (void)msgbase::read_header(b, false);
        return b.current_header;
    }

    // "1-3" style: the numbers of the deleted messages of an area.
    std::string deleted(std::uint16_t area) {
        // The numbers are joined by single blanks: messages 1, 2 and 4 give "1 2 4". An area
        // without deleted messages gives an empty string.
        std::string out;
        std::uint16_t count = msgbase::count_messages_quietly(dir.path(), area);
        for (std::uint16_t n = 1; n <= count; ++n)
            if (stored(area, n).attr2 & msgbase::attr2_deleted)
                out += (out.empty() ? "" : " ") + std::to_string(n);
        return out;
    }
};

} // namespace tools_test
