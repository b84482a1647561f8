/*
 * Exercises reading, changing and scanning message headers against real files, including files
 * held open elsewhere or altered behind the reader's back. A state names the area, the message
 * number and the count; read_header fills one of its two headers from that. Changes travel as a
 * HeaderChange, which lists only what differs and is applied to the record as it stands on disk at
 * that moment. A header scan is a separate handle that is opened, read by number and closed. The
 * fixture records messages and sleeps, so tests can check what was shown and how often a call
 * paused.
 */
#include "msgbase_fixture.h"

using namespace msgbase;
using msgbase_test::MsgbaseTest;
using msgbase_test::shown;
using msgbase_test::sleeps;
using Lines = std::vector<std::string>;

namespace {

// Built by hand, without reading a header first, so it also suits the tests where no record can be
// read.
HeaderChange subject_change(const std::string &subj) {
    HeaderChange c;
    c.fields = field_subj;
    c.values.subj = subj;
    return c;
}

} // namespace

TEST_F(MsgbaseTest, read_header_clamps_the_message_number_to_one) {
    make_area(1, {"one\r", "two\r", "three\r"});
    struct Case {
        std::uint16_t asked, read;
    };
    // With three messages stored, a number past the end goes to 1, just as 0 does, and not to the
    // last message. The state's own number is corrected along with it.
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
    // The flag picks where the header goes: true fills scratch_header and leaves current_header
    // alone.
    ASSERT_TRUE(read_header(s, true));
    EXPECT_EQ(s.scratch_header.subj, "Subject 2");
    EXPECT_EQ(s.current_header.subj, "keep");
}

TEST_F(MsgbaseTest, read_header_of_an_empty_area_fails_at_once) {
    auto s = state_for(9, 1);
    EXPECT_FALSE(read_header(s, false));
    // A missing area is an ordinary empty one here: the call fails without an error message or a
    // wait.
    EXPECT_TRUE(shown().empty());
}

TEST_F(MsgbaseTest, read_header_beyond_the_file_leaves_the_header_as_it_was) {
    make_area(1, {"one\r"});
    // Number 2 lies within the claimed count, so it is not reset to 1 and the read really runs
    // past the end of the file.
    auto s = state_for(1, 2);
    s.message_count = 2; // a count the file no longer backs
    s.current_header.subj = "before";
    EXPECT_FALSE(read_header(s, false));
    EXPECT_EQ(s.current_header.subj, "before");
}

TEST_F(MsgbaseTest, read_header_reports_a_file_held_exclusively) {
    make_area(1, {"one\r"});
    // A second handle that shares nothing stands in for another program. The read gives up with
    // one error and shows no waiting note.
    auto holder = platform::file_open(dir + "MDATA.001", platform::Access::read_write,
                                      platform::Share::deny_read_write);
    ASSERT_TRUE(holder.ok());
    auto s = state_for(1);
    EXPECT_FALSE(read_header(s, false));
    EXPECT_EQ(shown(), Lines{"error:Access temporarily denied."});
    platform::file_close(holder.file);
}

TEST_F(MsgbaseTest, change_header_rewrites_only_its_record) {
    make_area(1, {"one\r", "two\r", "three\r"});
    std::string before = file("MDATA.001");
    auto s = state_for(1, 2);
    ASSERT_TRUE(read_header(s, false));
    MessageHeader want = s.current_header;
    want.attr |= attr_read;
    want.timesread = 1;
    EXPECT_TRUE(change_current_header(s, header_change_between(s.current_header, want)));
    std::string after = file("MDATA.001");
    ASSERT_EQ(after.size(), before.size());
    // Records are 190 bytes long, so message 2 takes bytes 190 to 379. Comparing what lies before
    // and after shows that both neighbours are unchanged.
    EXPECT_EQ(after.substr(0, 190), before.substr(0, 190));
    EXPECT_EQ(after.substr(380), before.substr(380));
    auto back = header_decode(reinterpret_cast<const unsigned char *>(after.data() + 190));
    EXPECT_EQ(back, want);
    // The state's header is brought up to date by the change, so no second read is needed.
    EXPECT_EQ(s.current_header, want);
}

// Another program changed the record after we read it: only what we change is written,
// every other byte stays as that program left it, padding after a text's NUL included.
TEST_F(MsgbaseTest, change_header_applies_only_its_change_to_the_record_as_stored_now) {
    make_area(1, {"one\r", "two\r"});
    auto s = state_for(1, 2);
    ASSERT_TRUE(read_header(s, false));
    const MessageHeader read = s.current_header;
    std::string d = file("MDATA.001");
    // Message 2 is the last record, so everything from byte 190 on is that record. It is altered
    // here after the state has read it.
    std::string theirs = d.substr(190);
    theirs[0] = 'Z';                       // from
    theirs[field_offset::subj + 40] = 'x'; // past the subject's NUL
    theirs[field_offset::attr2] |= attr2_keep;
    theirs[field_offset::attr] |= attr_private;
    write_file("MDATA.001", d.substr(0, 190) + theirs);
    MessageHeader want = read;
    want.attr |= attr_read;
    want.attr2 |= attr2_deleted;
    want.to = "Someone";
    // The difference is taken against the header as first read, so it holds two bits and the to
    // field. The foreign changes are not in it and cannot be undone by it.
    ASSERT_TRUE(change_current_header(s, header_change_between(read, want)));
    std::string expect = theirs;
    expect[field_offset::attr] |= attr_read;
    expect[field_offset::attr2] |= attr2_deleted;
    // The to field ends where the subject begins. A changed text field is cleared over its full
    // width before the new value goes in, so nothing of a longer old name remains after "Someone".
    std::fill(expect.begin() + field_offset::to, expect.begin() + field_offset::subj, '\0');
    std::copy_n("Someone", 7, expect.begin() + field_offset::to);
    EXPECT_EQ(file("MDATA.001").substr(190), expect);
    // The state ends up with the record as stored, the other program's changes included, and not
    // merely with its own wanted version.
    EXPECT_EQ(s.current_header.from.substr(0, 1), "Z");
    EXPECT_TRUE(s.current_header.attr2 & attr2_keep);
}

TEST_F(MsgbaseTest, change_header_with_unless_leaves_a_record_that_holds_those_bits) {
    make_area(1, {"one\r", "two\r"});
    std::string d = file("MDATA.001");
    // Only message 2 gets the keep bit, so the two cases differ in nothing but the bit that
    // unless_attr2 looks for.
    d[190 + field_offset::attr2] |= attr2_keep;
    write_file("MDATA.001", d);
    struct Case {
        std::uint16_t number;
        bool deleted;
    };
    for (auto c : {Case{1, true}, Case{2, false}}) {
        auto change = header_bits_change(0, 0, attr2_deleted, 0);
        change.unless_attr2 = attr2_keep;
        auto stored = change_header(dir, 1, c.number, change);
        // A change held back by unless_attr2 is not a failure: the stored header is returned in
        // both cases, and a caller has to look at its bits to learn whether the change was made.
        ASSERT_TRUE(stored);
        EXPECT_EQ((stored->attr2 & attr2_deleted) != 0, c.deleted) << c.number;
    }
    EXPECT_EQ(file("MDATA.001").substr(190), d.substr(190));
}

TEST(HeaderChange, between_two_copies_names_only_what_differs) {
    MessageHeader a;
    a.subj = "Same";
    a.attr = attr_local | attr_sent;
    a.attr2 = attr2_echo;
    MessageHeader b = a;
    b.attr = attr_local | attr_read;
    b.attr2 = attr2_echo | attr2_scanned;
    b.dest_node = 7;
    b.subj = "Same";
    HeaderChange c = header_change_between(a, b);
    // The masks hold the bits that differ, whether switched on or off: sent went away and read was
    // added, while local is in both copies and stays out.
    EXPECT_EQ(c.attr_mask, attr_sent | attr_read);
    EXPECT_EQ(c.attr2_mask, attr2_scanned);
    EXPECT_EQ(c.fields, field_dest_node);
    // A text cut to its field changes nothing when only what is cut off differs.
    a.subj = std::string(70, 's');
    b = a;
    b.subj += "more";
    EXPECT_TRUE(header_change_is_empty(header_change_between(a, b)));
}

TEST_F(MsgbaseTest, change_header_outside_the_area_writes_nothing) {
    make_area(1, {"one\r"});
    std::string before = file("MDATA.001");
    // Unlike read_header, a change does not fall back to message 1 when the number is out of
    // range. Doing so would alter a message nobody asked for.
    for (std::uint16_t n : {0, 2}) {
        auto s = state_for(1, n);
        EXPECT_FALSE(change_current_header(s, subject_change("changed")));
    }
    EXPECT_EQ(file("MDATA.001"), before);
}

// A count the file no longer backs (another program packed the area): the change finds no
// record to read again and writes nothing, instead of adding a record past the end.
TEST_F(MsgbaseTest, change_header_beyond_the_file_writes_nothing) {
    make_area(1, {"one\r"});
    std::string before = file("MDATA.001");
    auto s = state_for(1, 2);
    s.message_count = 2;
    EXPECT_FALSE(change_current_header(s, subject_change("changed")));
    EXPECT_EQ(shown(), (Lines{"error: Seek error! ", "wait"}));
    EXPECT_EQ(file("MDATA.001"), before);
}

TEST_F(MsgbaseTest, change_header_waits_three_times_then_gives_up) {
    make_area(1, {"one\r"});
    std::string before = file("MDATA.001");
    auto holder = platform::file_open(dir + "MDATA.001", platform::Access::read,
                                      platform::Share::deny_read_write);
    ASSERT_TRUE(holder.ok());
    auto s = state_for(1, 1);
    EXPECT_FALSE(change_current_header(s, subject_change("changed")));
    // Three attempts have two pauses between them, so there are two notes and two sleeps, and the
    // third refusal ends in the error.
    EXPECT_EQ(shown(), (Lines{"note: Awaiting access... ", "note: Awaiting access... ",
                              "error: Got tired of waiting... ", "wait"}));
    EXPECT_EQ(sleeps(), 2);
    platform::file_close(holder.file);
    EXPECT_EQ(file("MDATA.001"), before);
}

namespace {
// At namespace scope because the sleep hook below captures nothing and can only reach an object
// with static storage.
platform::File held;
}

TEST_F(MsgbaseTest, change_header_goes_on_when_the_file_is_released_and_removes_its_note) {
    make_area(1, {"one\r"});
    auto s = state_for(1);
    ASSERT_TRUE(read_header(s, false));
    held = platform::file_open(dir + "MDATA.001", platform::Access::read,
                               platform::Share::deny_read_write)
               .file;
    // The file is released during the first pause, so the second attempt succeeds. One note is
    // shown, and "close" takes it away again.
    msgbase_test::on_sleep() = [] { platform::file_close(held); };
    EXPECT_TRUE(change_current_header(s, subject_change("changed")));
    EXPECT_EQ(shown(), (Lines{"note: Awaiting access... ", "close"}));
    ASSERT_TRUE(read_header(s, true));
    EXPECT_EQ(s.scratch_header.subj, "changed");
}

TEST_F(MsgbaseTest, change_header_of_a_missing_file_says_so) {
    auto s = state_for(1, 1);
    // A count of 1 lets message 1 pass the range check, so the call gets as far as opening the
    // file. It must report the missing file at once, without waiting for access and without
    // creating it.
    s.message_count = 1;
    EXPECT_FALSE(change_current_header(s, subject_change("changed")));
    EXPECT_EQ(shown(), (Lines{"error: Cannot open message file... ", "wait"}));
    EXPECT_FALSE(platform::file_exists(dir + "MDATA.001"));
}

TEST_F(MsgbaseTest, header_scan_reads_records_by_number) {
    make_area(1, {"one\r", "two\r", "three\r"});
    auto scan = header_scan_open(dir, 1);
    ASSERT_TRUE(scan);
    MessageHeader h;
    // Numbers count from 1 and may come in any order. Number 0 and one past the end are refused.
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
    // Goes through the state, not the scan, after the scan has already read record 1. The scan
    // must still serve the new subject, so it may not hand out a copy of record 2 from before the
    // change.
    EXPECT_TRUE(change_current_header(s, subject_change("rewritten")));
    ASSERT_TRUE(header_scan_read(*scan, 2, h));
    EXPECT_EQ(h.subj, "rewritten");
    // A message appended after the scan began is found too.
    std::string d = file("MDATA.001");
    // Appends a copy of the first record as message 4, which is why the subject expected below is
    // "Subject 1".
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
    // Opening a scan also tries three times, but its last error is not followed by "wait" as it is
    // for a change. A missing file, checked below, is reported straight away without any note.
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
    // 300 records are several times the 64 that one block holds, so both passes have to cross
    // block borders.
    make_area(1, texts, attr2_treated);
    auto scan = header_scan_open(dir, 1);
    ASSERT_TRUE(scan);
    MessageHeader h;
    // Counting down with an unsigned type is fine here because the loop ends at 0, before the
    // number could wrap round.
    for (std::uint16_t n = 300; n >= 1; --n) {
        ASSERT_TRUE(header_scan_read(*scan, n, h));
        ASSERT_EQ(h.subj, "Subject " + std::to_string(n));
    }
    for (std::uint16_t n = 1; n <= 300; ++n) {
        // Gives the raw record bytes, which HeaderView reads field by field without decoding the
        // whole header. The pointer is used up before the next record is asked for.
        const unsigned char *r = header_scan_record(*scan, n);
        ASSERT_TRUE(r);
        const HeaderView v{r};
        ASSERT_EQ(v.subj(), "Subject " + std::to_string(n));
        ASSERT_EQ(v.to(), "To " + std::to_string(n));
        ASSERT_EQ(v.attr2(), attr2_treated);
        // The fixture stores a length two above the text's own size: "text 1\r" has 7 bytes and is
        // stored with 9.
        ASSERT_EQ(v.text_length(), texts[n - 1u].size() + 2);
    }
    EXPECT_FALSE(header_scan_record(*scan, 301));
    header_scan_close(*scan);
}

TEST_F(MsgbaseTest, header_scan_serves_no_record_a_packer_removed_past_its_block) {
    make_area(1, std::vector<std::string>(100, "text\r"));
    auto scan = header_scan_open(dir, 1);
    ASSERT_TRUE(scan);
    MessageHeader h;
    ASSERT_TRUE(header_scan_read(*scan, 1, h));
    ASSERT_TRUE(header_scan_read(*scan, 2, h)); // the block now holds the first 64
    // Another program packs the area down to its first message: the scan finds the rest
    // gone once it is past the block it read before.
    write_file("MDATA.001", file("MDATA.001").substr(0, 190));
    std::uint16_t last_served = 2;
    // Goes on to 100 even after a refusal, so a record wrongly served further on would also raise
    // last_served. Numbers 3 to 64 still come from the block in memory; 65 needs a fresh read,
    // which finds a file of one record.
    for (std::uint16_t n = 3; n <= 100; ++n)
        if (header_scan_read(*scan, n, h))
            last_served = n;
    EXPECT_EQ(last_served, 64);
    header_scan_close(*scan);
}
