// The lines of the search results list and when the dialog asks for the list search.
#include "reader/search_messages.h"
#include "reader/search_results.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SearchResults, a_line_keeps_its_columns_and_no_controls) {
    struct Case {
        std::uint16_t area, number;
        std::string from, subj;
        std::string line;
    } cases[] = {
        {3, 17, "Anna", "Hello",
         "   3    17  Anna" + std::string(20, ' ') + "  Hello" + std::string(35, ' ')},
        {4095, 65535, std::string(30, 'f'), std::string(60, 's'),
         "4095 65535  " + std::string(24, 'f') + "  " + std::string(40, 's')},
        {1, 1, "A\x1b[2J", "t\tb\x7f",
         "   1     1  A.[2J" + std::string(19, ' ') + "  t.b." + std::string(36, ' ')},
    };
    for (const Case &c : cases) {
        const std::string line = reader::result_line(c.area, c.number, c.from, c.subj);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.size(), 78u);
    }
}

TEST(SearchResults, areas_or_regex_ask_for_the_list) {
    reader::SearchCriteria c;
    std::strcpy(c.subj.data(), "modem");
    EXPECT_FALSE(reader::wants_list_search(c));
    std::strcpy(c.areas.data(), "   ");
    EXPECT_FALSE(reader::wants_list_search(c));
    std::strcpy(c.areas.data(), "ALL");
    EXPECT_TRUE(reader::wants_list_search(c));
    c.areas[0] = '\0';
    c.regex[0] = 'x';
    EXPECT_TRUE(reader::wants_list_search(c));
    c.regex[0] = '-';
    EXPECT_FALSE(reader::wants_list_search(c));
}

} // namespace
