/*
 * Stores new messages in a scratch area and checks three things: the number returned, the header
 * the call filled in, and the bytes that ended up in the MDATA and MTEXT files. A header takes 190
 * bytes in MDATA, so file sizes there tell how many messages exist. A plain text is followed by
 * one NUL in MTEXT, yet its text_length counts two bytes more than the text. A negative result
 * means that nothing was stored, and the failure tests also check what the user was shown.
 */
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

// A fixed time makes the date stamp predictable: the odd second shows up in "22 Dec 26  12:00:01".
const platform::LocalTime noon{2026, 12, 22, 12, 0, 1};

MessageHeader header_to(const std::string &to) {
    MessageHeader h;
    h.from = "Joe Sysop";
    h.to = to;
    h.subj = "Hello";
    // The count is deliberately not zero, so a test can see that storing a message resets it.
    h.timesread = 9;
    return h;
}

} // namespace

TEST_F(MsgbaseTest, new_messages_go_at_the_end_of_both_files) {
    MessageHeader a = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 3, a, "First\r", noon), 1);
    MessageHeader b = header_to("Bob");
    ASSERT_EQ(test_support::append_message(dir, 3, b, "Second text\r", noon), 2);
    // The length is given because a plain literal would end at its first NUL: 6 + 1 bytes for the
    // first text and 12 + 1 for the second make 20.
    EXPECT_EQ(file("MTEXT.003"), std::string("First\r\0Second text\r\0", 20));
    // The second text starts right after the first one's NUL, and its length is 12 characters + 2.
    EXPECT_EQ(b.text_offset, 7u);
    EXPECT_EQ(b.text_length, 14);
    EXPECT_EQ(b.date, "22 Dec 26  12:00:01");
    EXPECT_EQ(b.timesread, 0);
    EXPECT_TRUE(b.attr2 & attr2_treated);

    // Reading the header back from disk and comparing it with b shows that the caller's header was
    // updated to exactly what was stored.
    auto s = state_for(3, 2);
    EXPECT_EQ(s.message_count, 2);
    ASSERT_TRUE(read_header(s, false));
    EXPECT_EQ(s.current_header, b);
    // The spare byte counted by text_length lies beyond the file: the text is whole.
    EXPECT_EQ(read_text(s), "Second text\r");
}

TEST_F(MsgbaseTest, pieces_of_a_new_text_are_written_in_order) {
    std::string text;
    for (const char *piece : {"\x01MSGID: 1:2/3 abcd\r", "Body\r", "--- tear\r"})
        text += piece;
    MessageHeader h = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 1, h, text, noon), 1);
    // The three pieces make 33 characters, so text_length is 35 while the file holds only 34
    // bytes: the last counted byte is never written.
    EXPECT_EQ(h.text_length, 19 + 5 + 9 + 2);
    EXPECT_EQ(file("MTEXT.001"), std::string("\x01MSGID: 1:2/3 abcd\rBody\r--- tear\r\0", 34));
}

// Only the packed form is stored, after what the file holds, and its header says Packed.
TEST_F(MsgbaseTest, a_text_over_the_pack_limit_is_stored_packed) {
    // These three bytes have no NUL or header of their own; they only push the new text to offset
    // 3.
    write_file("MTEXT.001", "old");
    std::string text;
    // Lines of 27 characters are added until 3000 is reached, which gives 112 lines or 3024 bytes,
    // well above the limit of 2048.
    while (text.size() < 3000)
        text += "a line of the long message\r";
    AppendOptions o;
    o.pack_over = 2048;
    o.dated = noon;
    MessageHeader h = header_to("All");
    ASSERT_EQ(append_message(dir, 1, {&h, 1}, text, o), 1);
    EXPECT_EQ(h.text_offset, 3u);
    EXPECT_TRUE(h.attr2 & attr2_packed);
    auto packed = compress_text(text);
    ASSERT_TRUE(packed);
    // A packed text is counted without the two extra bytes, although a NUL still follows it in the
    // file.
    EXPECT_EQ(h.text_length, packed->size);
    EXPECT_EQ(file("MTEXT.001"),
              "old" + std::string(packed->data.get(), packed->size) + std::string(1, '\0'));
    // At the limit or shorter, or not asked for: plain.
    for (std::optional<std::size_t> over :
         {std::optional<std::size_t>{text.size()}, std::optional<std::size_t>{}}) {
        // A limit equal to the size must not pack, since only a text longer than the limit is
        // packed; an empty optional turns packing off.
        o.pack_over = over;
        MessageHeader plain = header_to("All");
        ASSERT_GT(append_message(dir, 1, {&plain, 1}, text, o), 0);
        EXPECT_FALSE(plain.attr2 & attr2_packed);
        EXPECT_EQ(plain.text_length, text.size() + 2);
    }
}

// The Packed form records the length of the text alone: neither its NUL nor the byte after
// it, which text_length also counts.
TEST_F(MsgbaseTest, a_packed_text_records_its_own_length) {
    std::string text;
    while (text.size() < 3000)
        text += "a line of the long message\r";
    AppendOptions o;
    // With a limit of 0 this text is packed whatever its size.
    o.pack_over = 0;
    o.dated = noon;
    MessageHeader h = header_to("All");
    ASSERT_EQ(append_message(dir, 1, {&h, 1}, text, o), 1);
    std::string stored = file("MTEXT.001").substr(h.text_offset, h.text_length);
    // The packed form opens with the plain length in decimal digits, ended by a carriage return;
    // here that is "3024".
    EXPECT_EQ(stored.substr(0, stored.find('\r')), std::to_string(text.size()));
    auto plain = decompress_text(stored);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->data.get(), plain->size), text);
}

TEST_F(MsgbaseTest, a_torn_last_header_is_overwritten_rather_than_shifting_the_records) {
    make_area(1, {"one\r"});
    // The file is now 290 bytes: one whole record and 100 bytes of a second. The new header has to
    // go to offset 190, giving 380 bytes; added at the end it would sit at 290, where no record
    // number points.
    write_file("MDATA.001", file("MDATA.001") + std::string(100, 'x'));
    MessageHeader h = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 1, h, "two\r", noon), 2);
    EXPECT_EQ(file("MDATA.001").size(), 380u);
    auto s = state_for(1, 2);
    ASSERT_TRUE(read_header(s, false));
    EXPECT_EQ(s.current_header.to, "All");
    EXPECT_EQ(read_text(s), "two\r");
}

// The longest text is stored whole; a longer one, whose text_length would wrap, not at all.
TEST_F(MsgbaseTest, a_new_text_stops_where_text_length_would_overflow) {
    // The longest text is 65533 bytes: with its two extra bytes text_length reaches 65535, and
    // with its NUL the file has 65534 bytes.
    MessageHeader h = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 1, h, std::string(most_text_bytes, 'a'), noon), 1);
    EXPECT_EQ(h.text_length, 65535);
    EXPECT_EQ(file("MTEXT.001").size(), 65534u);
    shown().clear();
    MessageHeader longer = header_to("All");
    // 70000 + 2 would wrap to 4466 in 16 bits, and the header would then describe only the start
    // of the text.
    EXPECT_LT(test_support::append_message(dir, 1, longer, std::string(70000, 'a'), noon), 0);
    EXPECT_EQ(shown(), (Lines{"error: Message too long to store ", "wait"}));
    EXPECT_EQ(file("MTEXT.001").size(), 65534u);
    EXPECT_EQ(file("MDATA.001").size(), 190u);
}

namespace {
// The sleep hook cannot capture, so the file it has to release is kept here.
platform::File held;
}

TEST_F(MsgbaseTest, new_message_waits_for_a_file_held_elsewhere) {
    held = platform::file_open(dir + "MTEXT.002", platform::Access::read_write,
                               platform::Share::deny_read_write, platform::open_create)
               .file;
    static int waits = 0;
    // The initializer of a static runs once per process, so the count is reset by hand in case the
    // test is repeated.
    waits = 0;
    // The file is released during the third wait and the next attempt succeeds, hence three notes
    // and then "close", which removes them once access is gained.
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
    // No "Awaiting access" note may appear: a directory that does not exist cannot become free, so
    // waiting would not end.
    EXPECT_LT(test_support::append_message(dir + "nodir/", 1, h, "x\r", noon), 0);
    EXPECT_EQ(shown(), (Lines{"error: Can't open message base ", "wait"}));
}

// The last message number an area can hold is taken; then every way of storing refuses
// with a note and leaves both files as they were.
TEST_F(MsgbaseTest, a_full_area_takes_no_more_messages) {
    const std::string data = dir + "MDATA.004";
    ASSERT_TRUE(platform::write_whole_file(data, ""));
    // resize_file fills the file with zero bytes, which stand for 65534 headers without storing
    // them one by one. Exactly one number, 65535, is left.
    std::filesystem::resize_file(data, std::uintmax_t{most_area_messages - 1} * 190);
    MessageHeader last = header_to("All");
    ASSERT_EQ(test_support::append_message(dir, 4, last, "Last\r", noon), 65535);
    const auto size = std::filesystem::file_size(data);
    shown().clear();
    MessageHeader more = header_to("All");
    EXPECT_LT(test_support::append_message(dir, 4, more, "More\r", noon), 0);
    EXPECT_EQ(shown(), (Lines{"note: Area #4 is full ", "wait"}));
    MessageHeader copy = header_to("All");
    // The result -2 tells a full area from other failures.
    EXPECT_EQ(append_one(dir, 4, copy, "Copy\r"), -2);
    EXPECT_EQ(std::filesystem::file_size(data), size);
    EXPECT_EQ(file("MTEXT.004"), std::string("Last\r\0", 6));
    // A message with copies (carbons) goes whole or not at all: one free number takes none.
    std::filesystem::resize_file(data, std::uintmax_t{most_area_messages - 1} * 190);
    // Both headers share one text but each needs a number of its own, and cutting the file back
    // has left just one free. The old text stays in MTEXT, so its unchanged content proves that
    // nothing was written before the refusal.
    MessageHeader two[] = {header_to("All"), header_to("Carbon")};
    EXPECT_EQ(append_message(dir, 4, two, "Two\r", {}), -2);
    EXPECT_EQ(std::filesystem::file_size(data), std::uintmax_t{most_area_messages - 1} * 190);
    EXPECT_EQ(file("MTEXT.004"), std::string("Last\r\0", 6));
}
