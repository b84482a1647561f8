// The marks of each area: single marks, ranges either way round, counts and the numbers
// handed to the commands.
#include "reader/marks.h"

#include <gtest/gtest.h>

namespace {

using reader::Marks;

TEST(Marks, ranges_and_single_marks_add_up_per_area) {
    struct Step {
        std::uint16_t area, first, last;
        bool on;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<std::uint16_t> want; // area 1, ascending
        std::uint32_t other;             // marked in area 2
    };
    const Case cases[] = {
        {"one", {{1, 5, 5, true}}, {5}, 0},
        {"a range backwards", {{1, 9, 7, true}}, {7, 8, 9}, 0},
        {"marked twice counts once", {{1, 2, 3, true}, {1, 3, 4, true}}, {2, 3, 4}, 0},
        {"unmarking a part", {{1, 1, 5, true}, {1, 2, 3, false}}, {1, 4, 5}, 0},
        {"no message 0", {{1, 0, 2, true}}, {1, 2}, 0},
        {"areas apart", {{1, 1, 1, true}, {2, 1, 3, true}}, {1}, 3},
        {"the highest number", {{1, 65534, 65535, true}}, {65534, 65535}, 0},
    };
    for (const Case &c : cases) {
        Marks m;
        for (const Step &s : c.steps)
            reader::set_marks(m, s.area, s.first, s.last, s.on);
        EXPECT_EQ(reader::marked_numbers(m, 1), c.want) << c.name;
        EXPECT_EQ(reader::marked_count(m, 1), c.want.size()) << c.name;
        EXPECT_EQ(reader::marked_count(m, 2), c.other) << c.name;
        for (std::uint16_t n : c.want)
            EXPECT_TRUE(reader::is_marked(m, 1, n)) << c.name << " " << n;
    }
}

TEST(Marks, unmarking_an_area_leaves_the_others) {
    Marks m;
    reader::set_marks(m, 1, 1, 65535, true);
    reader::set_mark(m, 2, 7, true);
    EXPECT_EQ(reader::marked_count(m, 1), 65535u);
    reader::unmark_area(m, 1);
    EXPECT_EQ(reader::marked_count(m, 1), 0u);
    EXPECT_FALSE(reader::is_marked(m, 1, 3));
    EXPECT_TRUE(reader::is_marked(m, 2, 7));
    EXPECT_FALSE(reader::is_marked(m, 3, 7));
}

} // namespace
