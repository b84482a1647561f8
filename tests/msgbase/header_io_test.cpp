#include "msgbase_fixture.h"

using namespace msgbase;
using msgbase_test::MsgbaseTest;
using msgbase_test::shown;
using msgbase_test::sleeps;
using Lines = std::vector<std::string>;

TEST_F(MsgbaseTest, read_header_clamps_the_message_number_to_one) {
    make_area(1, {"one\r", "two\r", "three\r"});
    struct Case {
        std::uint16_t asked, read;
    };
    for (auto c : {Case{0, 1}, Case{4, 1}, Case{60000, 1}, Case{2, 2}, Case{3, 3}}) {
        auto s = state_for(1, c.asked);
        ASSERT_TRUE(read_header(s, false));
        EXPECT_EQ(s.current_message, c.read);
        EXPECT_EQ(s.current_header.subj, "Subject " + std::to_string(c.read));
    }
}

TEST_F(MsgbaseTest, read_header_into_scratch_leaves_the_current_header) {
    make_area(1, {"one\r", "two\r"});
    auto s = state_for(1, 2);
    s.current_header.subj = "keep";
    ASSERT_TRUE(read_header(s, true));
    EXPECT_EQ(s.scratch_header.subj, "Subject 2");
    EXPECT_EQ(s.current_header.subj, "keep");
}

TEST_F(MsgbaseTest, read_header_of_an_empty_area_fails_at_once) {
    auto s = state_for(9, 1);
    EXPECT_FALSE(read_header(s, false));
    EXPECT_TRUE(shown().empty());
}

TEST_F(MsgbaseTest, read_header_beyond_the_file_leaves_the_header_as_it_was) {
    make_area(1, {"one\r"});
    auto s = state_for(1, 2);
    s.message_count = 2; // a count the file no longer backs
    s.current_header.subj = "before";
    EXPECT_FALSE(read_header(s, false));
    EXPECT_EQ(s.current_header.subj, "before");
}

TEST_F(MsgbaseTest, read_header_reports_a_file_held_exclusively) {
    make_area(1, {"one\r"});
    auto holder = platform::file_open(dir + "MDATA.001", platform::Access::read_write,
                                      platform::Share::deny_read_write);
    ASSERT_TRUE(holder.ok());
    auto s = state_for(1);
    EXPECT_FALSE(read_header(s, false));
    EXPECT_EQ(shown(), Lines{"error:Access temporarily denied."});
    platform::file_close(holder.file);
}

TEST_F(MsgbaseTest, write_header_rewrites_only_its_record) {
    make_area(1, {"one\r", "two\r", "three\r"});
    std::string before = file("MDATA.001");
    auto s = state_for(1, 2);
    ASSERT_TRUE(read_header(s, false));
    s.current_header.attr |= attr_read;
    s.current_header.timesread = 1;
    EXPECT_TRUE(write_header(s));
    std::string after = file("MDATA.001");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 190), before.substr(0, 190));
    EXPECT_EQ(after.substr(380), before.substr(380));
    auto back = header_decode(reinterpret_cast<const unsigned char *>(after.data() + 190));
    EXPECT_EQ(back, s.current_header);
}

TEST_F(MsgbaseTest, write_header_outside_the_area_writes_nothing) {
    make_area(1, {"one\r"});
    std::string before = file("MDATA.001");
    for (std::uint16_t n : {0, 2}) {
        auto s = state_for(1, n);
        s.current_header.subj = "changed";
        EXPECT_FALSE(write_header(s));
    }
    EXPECT_EQ(file("MDATA.001"), before);
}

TEST_F(MsgbaseTest, write_header_waits_three_times_then_gives_up) {
    make_area(1, {"one\r"});
    std::string before = file("MDATA.001");
    auto holder = platform::file_open(dir + "MDATA.001", platform::Access::read,
                                      platform::Share::deny_read_write);
    ASSERT_TRUE(holder.ok());
    auto s = state_for(1);
    s.current_header.subj = "changed";
    EXPECT_FALSE(write_header(s));
    EXPECT_EQ(shown(), (Lines{"note: Awaiting access... ", "note: Awaiting access... ",
                              "error: Got tired of waiting... ", "wait"}));
    EXPECT_EQ(sleeps(), 2);
    platform::file_close(holder.file);
    EXPECT_EQ(file("MDATA.001"), before);
}

namespace {
platform::File held;
}

TEST_F(MsgbaseTest, write_header_goes_on_when_the_file_is_released_and_removes_its_note) {
    make_area(1, {"one\r"});
    auto s = state_for(1);
    ASSERT_TRUE(read_header(s, false));
    held = platform::file_open(dir + "MDATA.001", platform::Access::read,
                               platform::Share::deny_read_write)
               .file;
    msgbase_test::on_sleep() = [] { platform::file_close(held); };
    s.current_header.subj = "changed";
    EXPECT_TRUE(write_header(s));
    EXPECT_EQ(shown(), (Lines{"note: Awaiting access... ", "close"}));
    ASSERT_TRUE(read_header(s, true));
    EXPECT_EQ(s.scratch_header.subj, "changed");
}

TEST_F(MsgbaseTest, write_header_of_a_missing_file_says_so) {
    auto s = state_for(1);
    s.message_count = 1;
    EXPECT_FALSE(write_header(s));
    EXPECT_EQ(shown(), (Lines{"error: Cannot open message file... ", "wait"}));
    EXPECT_FALSE(platform::file_exists(dir + "MDATA.001"));
}

TEST_F(MsgbaseTest, header_scan_reads_records_by_number) {
    make_area(1, {"one\r", "two\r", "three\r"});
    auto scan = header_scan_open(dir, 1);
    ASSERT_TRUE(scan);
    MessageHeader h;
    for (std::uint16_t n : {3, 1, 2}) {
        ASSERT_TRUE(header_scan_read(*scan, n, h));
        EXPECT_EQ(h.subj, "Subject " + std::to_string(n));
    }
    EXPECT_FALSE(header_scan_read(*scan, 4, h));
    EXPECT_FALSE(header_scan_read(*scan, 0, h));
    header_scan_close(*scan);
}

TEST_F(MsgbaseTest, header_scan_in_order_sees_headers_this_program_rewrote) {
    make_area(1, {"one\r", "two\r", "three\r"});
    auto scan = header_scan_open(dir, 1);
    ASSERT_TRUE(scan);
    MessageHeader h;
    ASSERT_TRUE(header_scan_read(*scan, 1, h));
    auto s = state_for(1, 2);
    ASSERT_TRUE(read_header(s, false));
    s.current_header.subj = "rewritten";
    EXPECT_TRUE(write_header(s));
    ASSERT_TRUE(header_scan_read(*scan, 2, h));
    EXPECT_EQ(h.subj, "rewritten");
    // A message appended after the scan began is found too.
    std::string d = file("MDATA.001");
    write_file("MDATA.001", d + d.substr(0, 190));
    ASSERT_TRUE(header_scan_read(*scan, 3, h));
    ASSERT_TRUE(header_scan_read(*scan, 4, h));
    EXPECT_EQ(h.subj, "Subject 1");
    header_scan_close(*scan);
}

TEST_F(MsgbaseTest, header_scan_waits_then_reports_access) {
    make_area(1, {"one\r"});
    auto holder = platform::file_open(dir + "MDATA.001", platform::Access::read,
                                      platform::Share::deny_read_write);
    EXPECT_FALSE(header_scan_open(dir, 1));
    EXPECT_EQ(shown(), (Lines{"note: Awaiting access ", "note: Awaiting access ",
                              "error: Can't get access "}));
    platform::file_close(holder.file);
    shown().clear();
    EXPECT_FALSE(header_scan_open(dir, 2));
    EXPECT_EQ(shown(), Lines{"error: Can't open datafile "});
}

TEST_F(MsgbaseTest, header_scan_reads_ahead_in_both_directions_and_hands_out_records) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 300; ++i)
        texts.push_back("text " + std::to_string(i) + "\r");
    make_area(1, texts, attr2_treated);
    auto scan = header_scan_open(dir, 1);
    ASSERT_TRUE(scan);
    MessageHeader h;
    for (std::uint16_t n = 300; n >= 1; --n) {
        ASSERT_TRUE(header_scan_read(*scan, n, h));
        ASSERT_EQ(h.subj, "Subject " + std::to_string(n));
    }
    for (std::uint16_t n = 1; n <= 300; ++n) {
        const unsigned char *r = header_scan_record(*scan, n);
        ASSERT_TRUE(r);
        const HeaderView v{r};
        ASSERT_EQ(v.subj(), "Subject " + std::to_string(n));
        ASSERT_EQ(v.to(), "To " + std::to_string(n));
        ASSERT_EQ(v.attr2(), attr2_treated);
        ASSERT_EQ(v.text_length(), texts[n - 1u].size() + 2);
    }
    EXPECT_FALSE(header_scan_record(*scan, 301));
    header_scan_close(*scan);
}
