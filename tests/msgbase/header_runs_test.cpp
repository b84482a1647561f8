// One change over many messages: runs of numbers, what another program writes meanwhile,
// Keep, numbers past the end, and a stop asked for between runs.
#include "msgbase/header_runs.h"

#include "msgbase_fixture.h"

using namespace msgbase;
using msgbase_test::MsgbaseTest;

namespace {

std::vector<std::string> texts(std::size_t n) {
    return std::vector<std::string>(n, "text\r");
}

// A message that carries attr2_keep is passed over by this change: it still counts in done, but
// not in altered.
HeaderChange deleting() {
    HeaderChange c = header_bits_change(0, 0, attr2_deleted, 0);
    c.unless_attr2 = attr2_keep;
    return c;
}

bool is_deleted(const std::string &dir, std::uint16_t n) {
    MessageHeader h;
    EXPECT_TRUE(header_read(dir, 1, n, h)) << n;
    return h.attr2 & attr2_deleted;
}

// Another program marks message 3 Read while our change waits for its turn.
std::string other_dir;
void another_program_marks_3_read() {
    // Cleared before the nested change_header, so nothing that call does can enter this function
    // again.
    header_before_change = nullptr; // once
    (void)change_header(other_dir, 1, 3, header_bits_change(attr_read, 0, 0, 0));
}

} // namespace

TEST_F(MsgbaseTest, change_headers_changes_just_the_numbers_given) {
    struct Case {
        std::vector<std::uint16_t> numbers;
        std::size_t done;
    };
    // The third list holds three stretches of consecutive numbers, 1 to 3, 7 to 8 and 10 alone, so
    // gaps and a single message are both covered.
    const Case cases[] = {
        {{}, 0},
        {{2}, 1},
        {{1, 2, 3, 7, 8, 10}, 6},
        {{9, 10, 11, 12}, 2}, // 11 and 12 lie past the end
    };
    for (const Case &c : cases) {
        // A new area for each case, because marks left by an earlier one would fail the check on
        // messages that were not asked for.
        make_area(1, texts(10));
        const HeadersChanged r = change_headers(dir, 1, c.numbers, deleting());
        EXPECT_EQ(r.done, c.done);
        EXPECT_EQ(r.altered, c.done);
        EXPECT_FALSE(r.failed);
        for (std::uint16_t n = 1; n <= 10; ++n) {
            const bool asked = std::find(c.numbers.begin(), c.numbers.end(), n) != c.numbers.end();
            EXPECT_EQ(is_deleted(dir, n), asked) << n;
        }
        // Marking a message deleted leaves it in the count, and the numbers past the end add none.
        EXPECT_EQ(count_messages_quietly(dir, 1), 10);
    }
}

TEST_F(MsgbaseTest, change_headers_keeps_what_others_wrote_and_what_is_kept) {
    make_area(1, texts(5));
    (void)change_header(dir, 1, 4, header_bits_change(0, 0, attr2_keep, 0));
    other_dir = dir;
    // Set only after message 4 has its Keep bit, so that the earlier change_header cannot use up
    // the one call.
    header_before_change = another_program_marks_3_read;
    const std::uint16_t all[] = {1, 2, 3, 4, 5};
    const HeadersChanged r = change_headers(dir, 1, all, deleting());
    EXPECT_EQ(r.done, 5u);
    EXPECT_EQ(r.altered, 4u); // the kept one is left as it was
    MessageHeader h;
    ASSERT_TRUE(header_read(dir, 1, 3, h));
    // Both bits on message 3 show that the change was applied to the header as the other program
    // left it, not to a copy read before.
    EXPECT_TRUE(h.attr & attr_read);
    EXPECT_TRUE(h.attr2 & attr2_deleted);
    EXPECT_FALSE(is_deleted(dir, 4));
}

TEST_F(MsgbaseTest, change_headers_stops_between_runs_when_asked) {
    make_area(1, texts(1200));
    std::vector<std::uint16_t> all;
    for (std::uint16_t n = 1; n <= 1200; ++n)
        all.push_back(n);
    int runs = 0;
    RunProgress stop_after_first{&runs, [](void *in, std::size_t, std::size_t) {
                                     ++*static_cast<int *>(in);
                                     return false;
                                 }};
    const HeadersChanged r = change_headers(dir, 1, all, deleting(), stop_after_first);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(runs, 1);
    EXPECT_GT(r.done, 0u);
    EXPECT_LT(r.done, 1200u);
    // The numbers run from 1 without gaps, so the count done is also the number of the last
    // message changed, and done + 1 is the first one untouched.
    EXPECT_TRUE(is_deleted(dir, static_cast<std::uint16_t>(r.done)));
    EXPECT_FALSE(is_deleted(dir, static_cast<std::uint16_t>(r.done + 1)));
}
