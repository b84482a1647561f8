// The lines of the search results list and when the dialog asks for the list search.
#include "reader/search_messages.h"
#include "reader/search_results.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A row is 4 columns for the area, a space, 5 for the number, two spaces, 24 for the name, two
// spaces and 40 for the subject: 4+1+5+2+24+2+40 = 78. Shorter values are padded, longer ones cut,
// and a control character becomes one dot, so it still fills its column.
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
        // UTF-8 names count by letters, not bytes; code page 437 bytes stay themselves.
        {2, 5, "M\xc3\xa4kinen", "\xd0\x9e\xd1\x82\xd0\xb2\xd0\xb5\xd1\x82",
         "   2     5  Mäkinen" + std::string(17, ' ') + "  Ответ" + std::string(35, ' ')},
        {2, 6, "M\x84kinen", "x",
         "   2     6  Mäkinen" + std::string(17, ' ') + "  x" + std::string(39, ' ')},
    };
    for (const Case &c : cases) {
        const std::vector<platform::Cell> line =
            reader::result_line(c.area, c.number, c.from, c.subj);
        std::string text;
        for (const platform::Cell &cell : line)
            platform::append_cell_utf8(text, cell);
        EXPECT_EQ(text, c.line);
        // Width is counted in cells, not in the bytes of text: "Mäkinen" takes 7 cells but 8 bytes
        // of UTF-8.
        EXPECT_EQ(line.size(), 78u);
    }
}

// The one record is changed step by step, and the subject stays set throughout, so each answer
// depends on areas and regex alone.
TEST(SearchResults, areas_or_regex_ask_for_the_list) {
    reader::SearchCriteria c;
    std::strcpy(c.subj.data(), "modem");
    EXPECT_FALSE(reader::wants_list_search(c));
    std::strcpy(c.areas.data(), "   ");
    EXPECT_FALSE(reader::wants_list_search(c));
    std::strcpy(c.areas.data(), "ALL");
    EXPECT_TRUE(reader::wants_list_search(c));
    // Ending the string at its first byte empties areas, so the next answer comes from regex
    // alone.
    c.areas[0] = '\0';
    c.regex[0] = 'x';
    EXPECT_TRUE(reader::wants_list_search(c));
    // A regex field starting with "-" counts as not set.
    c.regex[0] = '-';
    EXPECT_FALSE(reader::wants_list_search(c));
}

} // namespace
