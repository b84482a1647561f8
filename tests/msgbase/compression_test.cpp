// The stored Packed form: framing, control line values, thresholds, failures and progress.
#include "msgbase/compression.h"

#include "msgbase/reporter.h"
#include "platform/memory.h"
#include "platform/output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using msgbase::compress_text;
using msgbase::decompress_text;

// Goes by the stored size, because packed data may contain NUL bytes that would end a C string
// early.
std::string as_string(const msgbase::TextBuffer &b) {
    return std::string(b.data.get(), b.size);
}

// Every call on the reporter, in order, as "kind:text".
std::string &log() {
    // One log for the whole process, filled by the rec_ functions below and emptied by the fixture
    // before each test.
    static std::string l;
    return l;
}
void rec_error(void *, std::string_view t) {
    log() += "error:" + std::string(t) + "|";
}
void rec_note(void *, std::string_view t) {
    log() += "note:" + std::string(t) + "|";
}
void rec_close(void *) {
    log() += "close|";
}
void rec_wait(void *) {
    log() += "wait|";
}
void rec_output(void *, platform::OutputStream s, std::string_view t) {
    // Error output loses one trailing newline, if it has one, by taking away the result of
    // ends_with as 0 or 1: "x\n" is logged as "x". Console text keeps its newlines, since the
    // tests compare them.
    if (s == platform::OutputStream::err)
        log() += "error_output:" + std::string(t.substr(0, t.size() - t.ends_with('\n'))) + "|";
    else
        log() += "console:" + std::string(t) + "|";
}
// A switch that the tests set and rec_progress hands to the code under test on each call, so one
// test can see both kept and dropped progress lines.
platform::ProgressLines &progress_lines() {
    static platform::ProgressLines lines = platform::ProgressLines::kept;
    return lines;
}
platform::ProgressLines rec_progress(void *, platform::OutputStream) {
    return progress_lines();
}

// Replaces the process-wide reporter and output sink with recorders, so a test can compare
// everything that was reported, in order, through log().
class Compression : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = msgbase::reporter();
        msgbase::reporter() = {nullptr, rec_error, rec_note, rec_close, rec_wait};
        platform::output_sink() = {nullptr, rec_output, rec_progress};
        progress_lines() = platform::ProgressLines::kept;
        log().clear();
    }
    void TearDown() override {
        msgbase::reporter() = saved_;
        platform::output_sink() = platform::standard_output_sink();
        // A limit of 0 means none. Lifting it here covers a test that stops early at a failed
        // ASSERT while a limit is in force.
        platform::set_allocation_limit(0);
    }
    msgbase::Reporter saved_{};
};

// A message text of exactly size bytes: control lines, then quoted and plain lines.
std::string message_text(std::size_t size, unsigned seed, std::string head = "") {
    // The generator is seeded by the caller and its sequence is fixed by the C++ standard, so the
    // same size, seed and head give the same text on every run.
    std::mt19937 rng(seed);
    const char *lines[] = {"> Quoted line from the message before.\r", "Hello All!\r",
                           "The nodelist came in late this week.\r",   "\r",
                           " * Origin: A test system (1:234/56)\r",    "SEEN-BY: 234/56 57 58\r"};
    std::string s = std::move(head);
    while (s.size() < size)
        s += lines[rng() % std::size(lines)];
    // Cuts the last line wherever the size falls, so a text need not end in a carriage return.
    s.resize(size);
    return s;
}

// The bare coder output without the framing around it. Expected values are built from it, so these
// tests pin the frame and the round trip, not the bits of the stream. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::string stream_of(const std::string &text) {
    auto raw = msgbase::lzhuf_compress(text);
    EXPECT_TRUE(raw);
    return raw ? as_string(*raw) : "";
}

TEST_F(Compression, stores_length_empty_values_stream_and_final_byte) {
    std::string text = message_text(1500, 1);
    auto packed = compress_text(text);
    ASSERT_TRUE(packed);
    // The frame is the length in decimal, then the MSGID and REPLY values, each part closed by a
    // carriage return. With neither control line in the text, three returns stand in a row.
    EXPECT_TRUE(as_string(*packed) == "1500\r\r\r" + stream_of(text) + std::string(1, '\0'));
    // The buffer holds one more NUL beyond its size, in addition to the final byte that the size
    // counts.
    EXPECT_EQ(packed->data[packed->size], '\0');
}

TEST_F(Compression, stores_msgid_and_reply_values) {
    const std::string long_value(90, 'x');
    struct Case {
        std::string head;
        std::string want_prefix;
    };
    // Each prefix starts with the return that closes the length, then gives the MSGID and REPLY
    // values. A 90-character value is cut to 78, blanks around a value are dropped, and the first
    // of two MSGID lines counts. Without the \x01 in front a line is ordinary text, and a REPLY
    // alone leaves the MSGID place empty.
    const Case cases[] = {
        {"\x01MSGID: 1:234/56 0badcafe\r\x01REPLY: 2:345/67 12345678\r",
         "\r1:234/56 0badcafe\r2:345/67 12345678\r"},
        {"\x01REPLY:   spaced out   \r", "\r\rspaced out\r"},
        {"\x01MSGID: " + long_value + "\r", "\r" + long_value.substr(0, 78) + "\r\r"},
        {"\x01MSGID:" + std::string(70, ' ') + "abc" + std::string(20, ' ') + "\r", "\rabc\r\r"},
        {"\x01MSGID: first\r\x01MSGID: second\r", "\rfirst\r\r"},
        {"MSGID: not a control line\r", "\r\r\r"},
        {"\x01MSGID:\r", "\r\r\r"},
    };
    for (const auto &c : cases) {
        std::string text = message_text(2000, 2, c.head);
        auto packed = compress_text(text);
        ASSERT_TRUE(packed) << c.head;
        std::string want = "2000" + c.want_prefix;
        EXPECT_EQ(as_string(*packed).substr(0, want.size()), want) << c.head;
    }
}

TEST_F(Compression, texts_under_1024_bytes_stay_plain_silently) {
    EXPECT_FALSE(compress_text(message_text(1023, 3)));
    EXPECT_FALSE(compress_text(""));
    // Checked before the 1024-byte text is packed, because a successful packing writes progress to
    // the log.
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(compress_text(message_text(1024, 3)));
}

TEST_F(Compression, round_trips_texts_from_1024_to_65000_bytes) {
    // Sizes sit on and next to 1024 and 4096, with 65000 as the longest.
    const std::size_t sizes[] = {1024, 1025, 2049, 4095, 4096, 4097, 12345, 40000, 65000};
    for (std::size_t size : sizes) {
        std::string text = message_text(size, static_cast<unsigned>(size),
                                        "\x01MSGID: 1:1/1 " + std::to_string(size) + "\r");
        auto packed = compress_text(text);
        ASSERT_TRUE(packed) << size;
        // As read_text hands it over: the final byte replaced by a NUL.
        packed->data[packed->size - 1] = '\0';
        auto back = decompress_text(std::string_view(packed->data.get(), packed->size));
        ASSERT_TRUE(back) << size;
        EXPECT_TRUE(as_string(*back) == text) << size;
        EXPECT_EQ(back->data[back->size], '\0');
    }
}

TEST_F(Compression, final_byte_of_another_program_is_not_significant) {
    std::string text = message_text(3000, 4);
    // The last byte is 0xff where this program writes NUL, and the text must still unpack whole.
    std::string stored = "3000\rid\rreply\r" + stream_of(text) + "\xff";
    auto back = decompress_text(stored);
    ASSERT_TRUE(back);
    EXPECT_TRUE(as_string(*back) == text);
}

TEST_F(Compression, bad_stored_forms_fail_with_their_message) {
    const std::string textsize = "console:\n\x1b[1CError in textsize\n|";
    const std::string grunged = "error: Grunged msg |wait|";
    struct Case {
        std::string stored;
        std::string want_log;
    };
    // The length is checked first: 1023 is too short, 70000 too long, and a number too big to hold
    // or an empty one is refused as well. A good length followed by an incomplete pair of values
    // gives the other message. The last row passes its size, 11, because the string would
    // otherwise end at the embedded NUL.
    const Case cases[] = {
        {"900\r\r\r" + std::string(600, 'a'), textsize},
        {"1023\r\r\r" + std::string(600, 'a'), textsize},
        {"70000\r\r\rabc", textsize},
        {"99999999999999999999999\r\r\rabc", textsize},
        {"\r\r\rabc", textsize},
        {"", textsize},
        {"2000\r\r", grunged},
        {"2000\rid\r", grunged},
        {std::string("2000\r\0\r\rabc", 11), grunged},
    };
    for (const auto &c : cases) {
        log().clear();
        EXPECT_FALSE(decompress_text(c.stored)) << c.stored;
        EXPECT_EQ(log(), c.want_log) << c.stored;
    }
}

TEST_F(Compression, out_of_memory_keeps_the_text_plain) {
    struct Case {
        std::size_t text_size;
        std::uint64_t limit;
        std::string want_log;
    };
    // Two different allocations fail. A limit of 60000 cannot hold a buffer for 65000 bytes, while
    // the 1024-byte text gets past that step and fails on the coder's own buffers. Neither log has
    // a "Compressing..." line, so the memory must be obtained before progress is shown.
    const Case cases[] = {
        {65000, 60000, "error: Can't allocate memory to compress |wait|"},
        {1024, 2000, "console:\n\x1b[1CCouldn't allocate encode buffers!\n|"},
    };
    for (const auto &c : cases) {
        log().clear();
        platform::set_allocation_limit(c.limit);
        EXPECT_FALSE(compress_text(message_text(c.text_size, 5)));
        EXPECT_EQ(log(), c.want_log);
    }
}

TEST_F(Compression, out_of_memory_leaves_no_text) {
    struct Case {
        std::size_t text_size;
        std::uint64_t limit;
        std::string want_log;
    };
    const Case cases[] = {
        {65000, 60000, "error: Can't allocate memory to uncompress |wait|"},
        {1024, 2000, "console:\n\x1b[1CCouldn't allocate decode buffers!\n|"},
    };
    for (const auto &c : cases) {
        std::string text = message_text(c.text_size, 6);
        // Built before the limit is set, because stream_of needs the coder's memory too. For the
        // same reason the limit is lifted at the end of each pass.
        std::string stored = std::to_string(text.size()) + "\r\r\r" + stream_of(text) + '\0';
        log().clear();
        platform::set_allocation_limit(c.limit);
        EXPECT_FALSE(decompress_text(stored));
        EXPECT_EQ(log(), c.want_log);
        platform::set_allocation_limit(0);
    }
}

TEST_F(Compression, compressing_writes_progress_and_sizes) {
    std::string text = message_text(3000, 7);
    auto packed = compress_text(text);
    ASSERT_TRUE(packed);
    // The size shown is that of the stream alone, without the frame. The carriage return and the
    // cursor step put it over the last count on the same line.
    std::string sizes =
        "console:\r\x1b[1C3000 bytes -> " + std::to_string(stream_of(text).size()) + " bytes|";
    EXPECT_TRUE(log().starts_with("console:\x1b[1CCompressing...\n|console:\r\x1b[1C6")) << log();
    EXPECT_TRUE(log().ends_with(sizes)) << log();
    // A later count starting with 2 proves that progress moved on. The closing line cannot match
    // here, since it starts with 3000.
    EXPECT_NE(log().find("|console:\r\x1b[1C2"), std::string::npos) << log();
}

TEST_F(Compression, decompressing_writes_progress_then_clears_it) {
    std::string text = message_text(3000, 8);
    std::string stored = "3000\r\r\r" + stream_of(text) + '\0';
    ASSERT_TRUE(decompress_text(stored));
    // The escape puts the cursor at row 13, column 2, so each count overwrites the one before, and
    // the last write covers them with blanks.
    EXPECT_TRUE(log().starts_with("console:\r\x1b[13;2H")) << log();
    EXPECT_TRUE(log().ends_with("  |console:\r\x1b[13;2H                            |")) << log();
    EXPECT_NE(log().find("  |console:\r\x1b[13;2H2"), std::string::npos) << log();
    // A log gets none of it: neither counts nor the blanks that clear them.
    log().clear();
    progress_lines() = platform::ProgressLines::dropped;
    ASSERT_TRUE(decompress_text(stored));
    EXPECT_EQ(log(), "");
}

} // namespace
