// The output road: the plain-text filter, progress lines kept from logs and held to one
// every 50 ms on terminals.
#include "platform/output.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::OutputStream;
using platform::ProgressLines;

TEST(PlainText, removes_sequences_and_controls_and_shows_code_page_437) {
    struct Case {
        const char *in, *want;
    };
    // Several literals are split because a hex escape takes in as many hex digits as follow:
    // "\x07b" would be one escape, not a bell and a "b". The last case turns byte 0x82 into é and
    // 0xb3 into a line glyph, while tab, CR and LF pass through unchanged.
    for (auto c : {
             Case{"\x1b[2J\x1b[0;1;5;31mMail\x1b[0m\n", "Mail\n"},
             Case{"a\x1b[?25lb", "ab"}, // private modes
             Case{"a\x1b]0;title\x07"
                  "b",
                  "a0;titleb"}, // ESC and one byte, as on the screen
             Case{"a\x1b[12\x01"
                  "b",
                  "ab"},                     // a control breaks a sequence
             Case{"a\x1b[1\x1b[31mb", "ab"}, // and so does a new one
             Case{"tab\there\r\n", "tab\there\r\n"},
             Case{"\x07\x08\x7f\x01z", "z"},
             Case{"caf\x82 \xb3", "café │"},
         })
        EXPECT_EQ(platform::plain_text(c.in), c.want) << c.in;
}

TEST(PlainText, a_sequence_cut_between_writes_is_still_removed) {
    platform::PlainFilter f;
    std::string out;
    // The filter object carries its state from piece to piece. The first sequence is spread over
    // three writes: ESC, then "[1;3", then "1m". The second is ESC at the end of one piece and its
    // single byte X at the start of the next.
    for (const char *piece : {"one\x1b", "[1;3", "1mtwo\x1b", "Xthree"})
        platform::plain_filter(f, piece, out);
    EXPECT_EQ(out, "onetwothree");
}

// The callbacks below capture nothing and are given a null context, so what they share with the
// tests sits in function-local statics.
std::string &written() {
    static std::string w;
    return w;
}
ProgressLines &progress_mode() {
    static ProgressLines m = ProgressLines::dropped;
    return m;
}
std::uint64_t &now_ms() {
    static std::uint64_t t = 0;
    return t;
}

// Puts a recording sink and a hand-driven clock in place of the real ones, so that the tests see
// each write and decide when time passes.
struct Road : ::testing::Test {
    void SetUp() override {
        written().clear();
        platform::output_sink() = platform::OutputSink{
            nullptr,
            [](void *, OutputStream s, std::string_view t) {
                // The bar marks the end of one sink call, so the expected strings also show how
                // the output was divided into writes.
                written() += (s == OutputStream::err ? "<err>" : "") + std::string(t) + "|";
            },
            [](void *, OutputStream) { return progress_mode(); }};
        platform::clock().milliseconds = [] { return now_ms(); };
        now_ms() = 1000000;
    }
    void TearDown() override {
        // Flushing comes before the sink is put back; a progress line still held would otherwise
        // reach the real output.
        platform::output_flush();
        platform::output_sink() = platform::standard_output_sink();
        platform::clock() = platform::real_clock();
    }
};

TEST_F(Road, a_log_gets_only_the_lines_that_stay) {
    progress_mode() = ProgressLines::dropped;
    for (int i = 0; i < 3; ++i)
        platform::output_out("\x1b[KPkt area X (#1) -=> Msg area 2 (#1)\r");
    platform::output_out("\r\x1b[1C1234");
    // One write can mix both kinds: the part up to the last newline stays, while "Cutting to 5"
    // ends in a bare carriage return and is dropped as progress.
    platform::output_out("\nImported 3 msgs.\nCutting to 5     \r");
    platform::output_error_line("Error: disk full");
    EXPECT_EQ(written(), "\nImported 3 msgs.\n|<err>Error: disk full\n|");
}

TEST_F(Road, a_terminal_gets_one_progress_line_per_interval_and_the_last_before_a_line) {
    progress_mode() = ProgressLines::throttled;
    platform::output_out("#1\r"); // shown: the first one
    now_ms() += 10;
    platform::output_out("#2\r"); // too soon
    now_ms() += 10;
    platform::output_out("#3\r"); // too soon, but the newest when a line follows
    platform::output_out("\nDone\n");
    // With #1 shown at 0 ms, #4 comes at 50 ms and is shown, although #3 was forced out at 20 ms:
    // a forced line does not restart the interval. #5 at 99 ms is too soon and gives way to #6 at
    // 100 ms. #7 at 101 ms is held until the flush.
    now_ms() += 30;
    platform::output_out("#4\r"); // 50 ms after #1
    now_ms() += 49;
    platform::output_out("#5\r");
    now_ms() += 1;
    platform::output_out("#6\r");
    now_ms() += 1;
    platform::output_out("#7\r");
    platform::output_flush();
    EXPECT_EQ(written(), "#1\r|#3\r|\nDone\n|#4\r|#6\r|#7\r|");
}

TEST_F(Road, kept_progress_reaches_the_sink_as_written) {
    progress_mode() = ProgressLines::kept;
    // Even when progress is kept, a write is divided at line ends, so the sink gets "a\n" and
    // "b\r" in two calls.
    platform::output_out("a\nb\r");
    platform::output_out("c\r");
    EXPECT_EQ(written(), "a\n|b\r|c\r|");
}

} // namespace
