// The marks of each area: single marks, ranges either way round, counts and the numbers
// handed to the commands.
#include "reader/marks.h"

#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>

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
    // A range given as 9 to 7 means 7 to 9, and 0 to 2 marks only 1 and 2, as there is no message
    // 0. Marking 2 to 3 and then 3 to 4 gives three marks, not four. The range up to 65535 catches
    // a 16-bit loop counter, which would wrap to 0 and never pass the end.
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
    // Marks each number a message can have, so the count must be 65535, with 0 left out.
    reader::set_marks(m, 1, 1, 65535, true);
    reader::set_mark(m, 2, 7, true);
    EXPECT_EQ(reader::marked_count(m, 1), 65535u);
    reader::unmark_area(m, 1);
    EXPECT_EQ(reader::marked_count(m, 1), 0u);
    EXPECT_FALSE(reader::is_marked(m, 1, 3));
    EXPECT_TRUE(reader::is_marked(m, 2, 7));
    // Area 3 never had a mark; asking about it must simply give false.
    EXPECT_FALSE(reader::is_marked(m, 3, 7));
}

// Another program packing the area renumbers its messages: the marks then name others.
TEST(Marks, still_apply_while_the_header_file_only_grows) {
    struct Case {
        const char *change;
        // The changes are lambdas without captures, so a plain function pointer holds them. They
        // return void, as ASSERT macros need, and a failed ASSERT ends only the lambda, not the
        // test.
        void (*make)(const std::string &name);
        bool apply;
    };
    // The file starts with two records, 380 bytes. Growing to 570 keeps the old numbers valid,
    // while shrinking to 190 does not.
    const Case cases[] = {
        {"nothing", [](const std::string &) {}, true},
        {"a message appended",
         [](const std::string &name) {
             ASSERT_TRUE(platform::write_whole_file(name, std::string(3 * 190, 'x')));
         },
         true},
        {"packed in place, shorter",
         [](const std::string &name) {
             ASSERT_TRUE(platform::write_whole_file(name, std::string(190, 'x')));
         },
         false},
        {"replaced by a new file",
         [](const std::string &name) {
             // The new file is larger, 760 bytes against 380, so a check of size alone would let
             // the marks stand. It is the change of file under the same name that must drop them.
             ASSERT_TRUE(platform::write_whole_file(name + ".new", std::string(4 * 190, 'x')));
             ASSERT_EQ(std::rename((name + ".new").c_str(), name.c_str()), 0);
         },
         false},
    };
    for (const Case &c : cases) {
        test_support::TempDir dir("marks");
        const std::string name = dir.file("MDATA.001");
        ASSERT_TRUE(platform::write_whole_file(name, std::string(2 * 190, 'x')));
        Marks m;
        reader::note_marked_file(m, 1, name); // nothing marked: nothing noted
        reader::set_mark(m, 1, 2, true);
        // Noted only once a mark exists, and before the change is made, so that the file is
        // compared with its state at marking time.
        reader::note_marked_file(m, 1, name);
        c.make(name);
        EXPECT_EQ(reader::marks_still_apply(m, 1, name), c.apply) << c.change;
        EXPECT_TRUE(reader::marks_still_apply(m, 2, name)) << c.change; // no marks there
    }
}

} // namespace
