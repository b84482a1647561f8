/*
 * Checks how records and texts land in an area's MDATA and MTEXT files when they are added in
 * batches, appended singly, or rewritten in runs through an area scan. The tests work on files in
 * the fixture's directory and, where the stored form matters, read them back as raw bytes and
 * decode the headers themselves. A batch is opened, added to, flushed as often as wanted and
 * closed, and closing also writes what is still queued. The packing test takes its expected bytes
 * from compress_text_quietly, so batch packing and single packing have to agree byte for byte.
 */
#include "msgbase/area_scan.h"
#include "msgbase/batch_append.h"
#include "msgbase/compression.h"
#include "msgbase/new_message.h"
#include "msgbase_fixture.h"
#include "platform/memory.h"

using namespace msgbase;
using namespace msgbase_test;

namespace {

// The text length is given by the caller, not measured, and counts the closing NUL: "one" goes
// with 4 and "three" with 6.
MessageHeader header_from(const std::string &from, std::uint16_t text_length) {
    MessageHeader h;
    h.from = from;
    h.to = "All";
    h.subj = "Topic";
    h.text_length = text_length;
    return h;
}

std::vector<MessageHeader> headers_of(const std::string &bytes) {
    std::vector<MessageHeader> out;
    // Only full records are decoded. A tail shorter than header_record_size is passed over, so
    // callers that care about alignment check the file size as well.
    for (std::size_t at = 0; at + header_record_size <= bytes.size(); at += header_record_size)
        out.push_back(header_decode(reinterpret_cast<const unsigned char *>(bytes.data()) + at));
    return out;
}

} // namespace

// Runs go after what is there; a part record left by a dead writer is written over so
// the records stay aligned, and every header points at its own text.
TEST_F(MsgbaseTest, batch_runs_append_texts_and_headers_after_what_is_stored) {
    make_area(1, {"first\r"});
    // One whole record plus 57 stray bytes. The next record has to start right after the first
    // whole one, on top of the stray bytes, or every later header would be read 57 bytes off.
    std::string records = file("MDATA.001") + std::string(57, 'x');
    write_file("MDATA.001", records);
    BatchAppend b;
    ASSERT_EQ(batch_open(b, dir, 1), 0);
    batch_add(b, header_from("A", 4), "one");
    batch_add(b, header_from("B", 4), "two");
    EXPECT_EQ(batch_flush(b), 2);
    // Added after a flush and not flushed itself, so it reaches the files only if batch_close
    // writes the rest. That gives the fourth record.
    batch_add(b, header_from("C", 6), "three");
    EXPECT_EQ(batch_close(b), 0);

    auto heads = headers_of(file("MDATA.001"));
    ASSERT_EQ(heads.size(), 4u);
    // The exact size shows that nothing of the 57 bytes is left over, which headers_of alone would
    // not notice.
    EXPECT_EQ(file("MDATA.001").size(), 4 * header_record_size);
    std::string texts = file("MTEXT.001");
    const char *want[] = {"first\r", "one", "two", "three"};
    // Reading from each offset up to the first NUL checks two things at once: the header points at
    // its own text, and that text is terminated before the next one begins.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(texts.c_str() + heads[i].text_offset), want[i]) << i;
    EXPECT_EQ(heads[3].from, "C");
    EXPECT_EQ(heads[3].text_length, 6);
}

TEST_F(MsgbaseTest, append_one_gives_the_new_number_and_the_stored_offset) {
    make_area(2, {"a\r", "b\r"});
    MessageHeader h = header_from("Me", 5);
    // Two messages are stored, so the new one is number 3. The header is also an output: its
    // text_offset is filled in and must equal the one in the stored record.
    EXPECT_EQ(append_one(dir, 2, h, "text"), 3);
    EXPECT_EQ(std::string(file("MTEXT.002").c_str() + h.text_offset), "text");
    EXPECT_EQ(headers_of(file("MDATA.002")).at(2).text_offset, h.text_offset);
    EXPECT_EQ(append_one(dir + "missing/", 2, h, "text"), -1);
}

// A rerun finds what an interrupted run stored, in order, and nothing else.
TEST_F(MsgbaseTest, batch_find_stored_matches_every_field_but_the_offset) {
    BatchAppend b;
    // The area has no files yet, and opening a batch on it still succeeds with no records.
    ASSERT_EQ(batch_open(b, dir, 1), 0);
    for (const char *from : {"A", "B", "A"})
        batch_add(b, header_from(from, 4), "abc");
    ASSERT_EQ(batch_flush(b), 3);
    // The cursor is both input and output: a match moves it just past the record found. The first
    // search for A stops at index 0 and leaves 1, the second skips B, finds index 2 and leaves 3,
    // and the third has nothing left. Two equal messages are therefore matched one by one.
    std::uint32_t from = 0;
    EXPECT_TRUE(batch_find_stored(b, from, 3, header_from("A", 4)));
    EXPECT_EQ(from, 1u);
    EXPECT_TRUE(batch_find_stored(b, from, 3, header_from("A", 4)));
    EXPECT_EQ(from, 3u);
    EXPECT_FALSE(batch_find_stored(b, from, 3, header_from("A", 4)));
    from = 0;
    // Only the text length differs from the stored B, and that is enough to refuse the match.
    EXPECT_FALSE(batch_find_stored(b, from, 3, header_from("B", 5)));
    // B is at index 1, and a limit of 1 leaves index 0 as the only candidate.
    EXPECT_FALSE(batch_find_stored(b, from, 1, header_from("B", 4))); // past the limit
    EXPECT_EQ(batch_record_count(b), 3u);
    EXPECT_EQ(batch_close(b), 0);
}

TEST_F(MsgbaseTest, an_area_scan_reads_both_ways_and_rewrites_runs_of_records) {
    std::vector<std::string> texts;
    // Scan indexes count from 0 while the fixture's names count from 1, so index 599 carries "From
    // 600".
    for (int i = 0; i < 600; ++i)
        texts.push_back("text " + std::to_string(i) + "\r");
    make_area(1, texts);
    AreaScan scan;
    EXPECT_EQ(area_scan_open(scan, dir, 9), AreaScanOpen::missing);
    ASSERT_EQ(area_scan_open(scan, dir, 1), AreaScanOpen::ok);
    ASSERT_EQ(area_scan_count(scan), 600u);
    // The order jumps backwards and forwards on purpose, so a read cannot rely on the one before
    // it.
    for (std::uint32_t i : {599u, 300u, 0u, 257u}) {
        auto h = area_scan_read(scan, i);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->from, "From " + std::to_string(i + 1));
        EXPECT_EQ(area_scan_text(scan, *h), "text " + std::to_string(i) + "\r");
    }
    EXPECT_FALSE(area_scan_read(scan, 600));
    auto a = area_scan_read(scan, 255), c = area_scan_read(scan, 256);
    auto changed_a = *a, changed_c = *c;
    changed_a.subj = "changed a";
    changed_c.subj = "changed c";
    const HeaderChange ca = header_change_between(*a, changed_a),
                       cc = header_change_between(*c, changed_c);
    const HeaderChange *run[] = {&ca, &cc};
    // The run starts at index 255 and has one change per consecutive record, so it covers 255 and
    // 256. Records 254 and 257 are checked afterwards to show that neither neighbour was touched.
    ASSERT_TRUE(area_scan_change(scan, 255, run));
    EXPECT_EQ(area_scan_read(scan, 256)->subj, "changed c");
    EXPECT_TRUE(area_scan_close(scan));
    auto heads = headers_of(file("MDATA.001"));
    EXPECT_EQ(heads[254].subj, "Subject 255");
    EXPECT_EQ(heads[255].subj, "changed a");
    EXPECT_EQ(heads[256].subj, "changed c");
    EXPECT_EQ(heads[257].subj, "Subject 258");
}

// Texts queued for packing are packed when the run is written, all of them at once, and
// land in queue order among plain ones, exactly as compress_text packs each; one that
// cannot be packed (here: no memory for the coder) is stored as given and counted.
TEST_F(MsgbaseTest, batch_packs_queued_texts_in_order_when_the_run_is_written) {
    make_area(1, {});
    auto long_text = [](int n) {
        std::string t = "\x01MSGID: 1:2/3 " + std::to_string(n) + "\r";
        // Packing applies only from 1024 bytes up, so 1500 keeps each of these texts eligible. The
        // number in every line makes the texts differ, so a mix-up in order would show.
        while (t.size() < 1500)
            t += "line " + std::to_string(n * 31 + t.size()) + " of the text\r";
        return t;
    };
    BatchAppend b;
    ASSERT_EQ(batch_open(b, dir, 1), 0);
    std::vector<std::string> want;
    std::vector<bool> want_packed;
    // Queues message n and notes what the file should hold for it. Every fifth one is plain: for n
    // from 0 to 39 that gives 8 plain and 32 packed. The numbers 40 to 42 are all long texts,
    // which is why three failures are expected later.
    auto queue = [&](int n, bool packs) {
        if (n % 5 == 4) {
            batch_add(b, header_from("plain", 6), "short");
            want.push_back("short");
            want_packed.push_back(false);
            return;
        }
        const std::string text = long_text(n);
        batch_add_packing(b, header_from("packed", static_cast<std::uint16_t>(text.size() + 1)),
                          text);
        auto packed = compress_text_quietly(text);
        ASSERT_TRUE(packed);
        want.push_back(packs ? std::string(packed->data.get(), packed->size) : text);
        want_packed.push_back(packs);
    };
    for (int n = 0; n < 40; ++n)
        queue(n, true);
    EXPECT_EQ(batch_flush(b), 40);
    EXPECT_EQ(b.pack_failures, 0u);
    for (int n = 40; n < 43; ++n)
        queue(n, false);
    // Set only after queueing, because the expected form is packed there and needs the memory
    // itself. The texts still waiting are packed inside batch_close, under this limit.
    platform::set_allocation_limit(1700);
    EXPECT_EQ(batch_close(b), 0);
    platform::set_allocation_limit(0);
    EXPECT_EQ(b.pack_failures, 3u);

    auto heads = headers_of(file("MDATA.001"));
    ASSERT_EQ(heads.size(), want.size());
    const std::string texts = file("MTEXT.001");
    for (std::size_t i = 0; i < want.size(); ++i) {
        const bool packed = (heads[i].attr2 & attr2_packed) != 0;
        EXPECT_EQ(packed, want_packed[i]) << i;
        // A packed header's text_length is the packed size alone, and the NUL after it is not
        // counted. A plain header's length includes its NUL, so "short" is stored with 6.
        const std::size_t length = packed ? heads[i].text_length : want[i].size();
        EXPECT_TRUE(texts.substr(heads[i].text_offset, length) == want[i]) << i;
        EXPECT_EQ(texts[heads[i].text_offset + want[i].size()], '\0') << i;
        if (!packed) {
            EXPECT_EQ(heads[i].text_length, want[i].size() + 1) << i;
        }
    }
}
