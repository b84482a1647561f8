/*
 * Checks the names of an area's files and the count of its messages. The name functions join a
 * path, a fixed stem and the area number in hex. count_messages goes by the size of the header
 * file and the presence of the text file, so filler bytes serve here in place of real headers. A
 * count of zero also leaves a note in shown().
 */
#include "msgbase_fixture.h"

using namespace msgbase;
using msgbase_test::MsgbaseTest;
using msgbase_test::shown;

TEST(MessageFileNames, area_number_is_three_lower_case_hex_digits) {
    struct Case {
        std::uint16_t area;
        const char *header, *text, *dups;
    };
    // 26 is 1a in hex, and 4095 is the largest number that fits three digits.
    for (auto c : {Case{1, "/bbs/MDATA.001", "/bbs/MTEXT.001", "/bbs/MDUPS.001"},
                   Case{26, "/bbs/MDATA.01a", "/bbs/MTEXT.01a", "/bbs/MDUPS.01a"},
                   Case{4095, "/bbs/MDATA.fff", "/bbs/MTEXT.fff", "/bbs/MDUPS.fff"}}) {
        EXPECT_EQ(header_file_name("/bbs/", c.area), c.header);
        EXPECT_EQ(text_file_name("/bbs/", c.area), c.text);
        EXPECT_EQ(dups_file_name("/bbs/", c.area), c.dups);
    }
}

TEST(MessageFileNames, path_is_a_plain_prefix) {
    EXPECT_EQ(header_file_name("", 3), "MDATA.003");
    // No separator is added, so a directory must come with its trailing slash or its name runs
    // into the file's.
    EXPECT_EQ(header_file_name("base", 3), "baseMDATA.003");
}

TEST_F(MsgbaseTest, count_is_whole_records_of_the_header_file) {
    struct Case {
        std::size_t header_bytes;
        bool text_exists;
        std::uint16_t want;
    };
    // Only whole records of 190 bytes count: 379 bytes give 1 and 189 give 0. The last case has
    // room for two records but no text file, and counts as empty.
    for (auto c : {Case{380, true, 2}, Case{379, true, 1}, Case{190, true, 1}, Case{189, true, 0},
                   Case{0, true, 0}, Case{380, false, 0}}) {
        write_file("MDATA.005", std::string(c.header_bytes, 'x'));
        if (c.text_exists)
            write_file("MTEXT.005", "");
        else
            (void)platform::file_delete(dir + "MTEXT.005");
        shown().clear();
        EXPECT_EQ(count_messages(dir, 5), c.want) << c.header_bytes;
        if (c.want == 0)
            EXPECT_EQ(shown(), std::vector<std::string>{"note: No messages in area #5 "});
        else
            EXPECT_TRUE(shown().empty());
    }
}

TEST_F(MsgbaseTest, count_of_a_missing_area_notes_its_number) {
    EXPECT_EQ(count_messages(dir, 26), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"note: No messages in area #26 "});
}

TEST_F(MsgbaseTest, count_finds_files_named_in_another_case) {
    // The name built for area 26 is MDATA.01a, so on a file system that tells case apart the exact
    // name is not there.
    write_file("mdata.01a", std::string(380, 'x'));
    write_file("mtext.01a", "");
    EXPECT_EQ(count_messages(dir, 26), 2);
}

TEST_F(MsgbaseTest, count_stops_at_the_highest_message_number) {
    auto r = platform::file_open(dir + "MDATA.001", platform::Access::write,
                                 platform::Share::deny_none, platform::open_create);
    ASSERT_TRUE(r.ok());
    // Sets the size without writing some 12 MB. 65537 records would wrap to 1 in a 16-bit count;
    // the result must stay at 65535.
    ASSERT_TRUE(platform::file_truncate(r.file, 190u * 65537u));
    platform::file_close(r.file);
    write_file("MTEXT.001", "");
    EXPECT_EQ(count_messages(dir, 1), 65535);
}
