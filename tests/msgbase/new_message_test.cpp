#include "msgbase/batch_append.h"
#include "msgbase/compression.h"
#include "msgbase/new_message.h"

#include "msgbase_fixture.h"
#include "support/stored_message.h"

using namespace msgbase;
using msgbase_test::MsgbaseTest;
using msgbase_test::shown;
using Lines = std::vector<std::string>;

namespace {

const platform::LocalTime noon{2026, 12, 22, 12, 0, 1};

MessageHeader header_to(const std::string &to) {
    MessageHeader h;
    h.from = "Joe Sysop";
    h.to = to;
    h.subj = "Hello";
    h.timesread = 9;
    return h;
}

} // namespace

TEST_F(MsgbaseTest, new_messages_go_at_the_end_of_both_files) {
    MessageHeader a = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 3, a, "First\r", noon), 1);
    MessageHeader b = header_to("Bob");
    ASSERT_EQ(test_support::append_message(dir, 3, b, "Second text\r", noon), 2);
    EXPECT_EQ(file("MTEXT.003"), std::string("First\r\0Second text\r\0", 20));
    EXPECT_EQ(b.text_offset, 7u);
    EXPECT_EQ(b.text_length, 14);
    EXPECT_EQ(b.date, "22 Dec 26  12:00:01");
    EXPECT_EQ(b.timesread, 0);
    EXPECT_TRUE(b.attr2 & attr2_treated);

    auto s = state_for(3, 2);
    EXPECT_EQ(s.message_count, 2);
    ASSERT_TRUE(read_header(s, false));
    EXPECT_EQ(s.current_header, b);
    // The spare byte counted by text_length lies beyond the file: the text is whole.
    EXPECT_EQ(read_text(s), "Second text\r");
}

TEST_F(MsgbaseTest, pieces_of_a_new_text_are_written_in_order) {
    auto m = new_message_open(dir, 1);
    ASSERT_TRUE(m);
    for (const char *piece : {"\x01MSGID: 1:2/3 abcd\r", "Body\r", "--- tear\r"})
        ASSERT_EQ(new_message_write(*m, piece), 0);
    MessageHeader h = header_to("All");
    ASSERT_EQ(new_message_end_text(*m, h), 0);
    EXPECT_EQ(h.text_length, 19 + 5 + 9 + 2);
    ASSERT_EQ(new_message_finish(*m, h, noon), 1);
    EXPECT_EQ(file("MTEXT.001"), std::string("\x01MSGID: 1:2/3 abcd\rBody\r--- tear\r\0", 34));
}

TEST_F(MsgbaseTest, a_compressed_form_overwrites_the_plain_text_in_place) {
    write_file("MTEXT.001", "old");
    auto m = new_message_open(dir, 1);
    ASSERT_TRUE(m);
    ASSERT_EQ(new_message_write(*m, "plain text here\r"), 0);
    MessageHeader h = header_to("All");
    ASSERT_EQ(new_message_end_text(*m, h), 0);
    auto back = new_message_read_back(*m, h);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "plain text here\r");
    ASSERT_EQ(new_message_overwrite_text(*m, std::string("packed\0", 7), h), 0);
    ASSERT_EQ(new_message_finish(*m, h, noon), 1);
    EXPECT_EQ(h.text_offset, 3u);
    EXPECT_EQ(h.text_length, 7);
    EXPECT_TRUE(h.attr2 & attr2_packed);
    EXPECT_EQ(file("MTEXT.001"), std::string("oldpacked\0ext here\r\0", 20));
}

// The Packed form records the length of the text alone: neither its NUL nor the byte after
// it, which text_length also counts.
TEST_F(MsgbaseTest, a_text_read_back_for_packing_records_its_own_length) {
    std::string text;
    while (text.size() < 3000)
        text += "a line of the long message\r";
    auto m = new_message_open(dir, 1);
    ASSERT_TRUE(m);
    ASSERT_EQ(new_message_write(*m, text), 0);
    MessageHeader h = header_to("All");
    ASSERT_EQ(new_message_end_text(*m, h), 0);
    auto back = new_message_read_back(*m, h);
    ASSERT_TRUE(back);
    auto packed = compress_text(*back);
    ASSERT_TRUE(packed);
    std::string stored(packed->data.get(), packed->size);
    EXPECT_EQ(stored.substr(0, stored.find('\r')), std::to_string(text.size()));
    ASSERT_EQ(new_message_overwrite_text(*m, stored, h), 0);
    ASSERT_EQ(new_message_finish(*m, h, noon), 1);
    auto plain = decompress_text(file("MTEXT.001").substr(h.text_offset, h.text_length));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->data.get(), plain->size), text);
}

TEST_F(MsgbaseTest, a_torn_last_header_is_overwritten_rather_than_shifting_the_records) {
    make_area(1, {"one\r"});
    write_file("MDATA.001", file("MDATA.001") + std::string(100, 'x'));
    MessageHeader h = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 1, h, "two\r", noon), 2);
    EXPECT_EQ(file("MDATA.001").size(), 380u);
    auto s = state_for(1, 2);
    ASSERT_TRUE(read_header(s, false));
    EXPECT_EQ(s.current_header.to, "All");
    EXPECT_EQ(read_text(s), "two\r");
}

TEST_F(MsgbaseTest, a_new_text_stops_where_text_length_would_overflow) {
    auto m = new_message_open(dir, 1);
    ASSERT_TRUE(m);
    EXPECT_EQ(new_message_write(*m, std::string(70000, 'a')), -1);
    MessageHeader h = header_to("All");
    ASSERT_EQ(new_message_end_text(*m, h), 0);
    EXPECT_EQ(h.text_length, 65535);
    ASSERT_EQ(new_message_finish(*m, h, noon), 1);
    EXPECT_EQ(file("MTEXT.001").size(), 65534u);
}

namespace {
platform::File held;
}

TEST_F(MsgbaseTest, new_message_waits_for_a_file_held_elsewhere) {
    held = platform::file_open(dir + "MTEXT.002", platform::Access::read_write,
                               platform::Share::deny_read_write, platform::open_create)
               .file;
    static int waits = 0;
    waits = 0;
    msgbase_test::on_sleep() = [] {
        if (++waits == 3)
            platform::file_close(held);
    };
    MessageHeader h = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 2, h, "x\r", noon), 1);
    EXPECT_EQ(shown(), (Lines{"note: Awaiting access... ", "note: Awaiting access... ",
                              "note: Awaiting access... ", "close"}));
}

TEST_F(MsgbaseTest, new_message_in_a_missing_directory_fails_with_its_message) {
    MessageHeader h = header_to("All");
    EXPECT_LT(test_support::append_message(dir + "nodir/", 1, h, "x\r", noon), 0);
    EXPECT_EQ(shown(), (Lines{"error: Can't open message base ", "wait"}));
}

// The last message number an area can hold is taken; then every way of storing refuses
// with a note and leaves both files as they were.
TEST_F(MsgbaseTest, a_full_area_takes_no_more_messages) {
    const std::string data = dir + "MDATA.004";
    ASSERT_TRUE(platform::write_whole_file(data, ""));
    std::filesystem::resize_file(data, std::uintmax_t{most_area_messages - 1} * 190);
    MessageHeader last = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 4, last, "Last\r", noon), 65535);
    const auto size = std::filesystem::file_size(data);
    shown().clear();
    MessageHeader more = header_to("All");
    EXPECT_LT(test_support::append_message(dir, 4, more, "More\r", noon), 0);
    EXPECT_EQ(shown(), (Lines{"note: Area #4 is full ", "wait"}));
    MessageHeader copy = header_to("All");
    EXPECT_EQ(append_one(dir, 4, copy, "Copy\r"), -2);
    EXPECT_EQ(std::filesystem::file_size(data), size);
    EXPECT_EQ(file("MTEXT.004"), std::string("Last\r\0", 6));
}
