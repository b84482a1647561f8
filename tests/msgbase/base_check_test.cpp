// The message base check finds each kind of damage in a small base, and the repair mends
// what it can, keeping a copy of every file it changes and never removing a text.
#include "msgbase/base_check.h"
#include "msgbase/batch_append.h"
#include "msgbase/new_message.h"
#include "msgbase_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace msgbase;
using namespace msgbase_test;

namespace {

// Builds a small message area on disk, damages it, and checks what the base check reports and what
// the repair does about it. The fixture makes three sound messages and offers helpers that read
// and overwrite header records directly, past the code under test. Findings from a check are
// handed to the repair, whose report lines are collected in one list shared by the tests. That
// list outlives a test, so it is emptied in the set-up.
std::vector<std::string> &repair_lines() {
    static std::vector<std::string> lines;
    return lines;
}
// A plain function that can be handed to the repair as its reporter; it needs the shared list
// because it has no object to store lines in.
void record_repair(const std::string &line) {
    repair_lines().push_back(line);
}

class BaseCheckTest : public MsgbaseTest {
  public:
    using MsgbaseTest::file;
    using MsgbaseTest::write_file;
    void SetUp() override {
        MsgbaseTest::SetUp();
        repair_lines().clear();
        make_area(1, {"first text\r", "second text\r", "third text\r"});
    }
    // Decodes the whole records only; a torn piece at the end is passed over, so this also works
    // on a damaged file.
    std::vector<MessageHeader> headers() {
        std::string bytes = file("MDATA.001");
        std::vector<MessageHeader> out;
        for (std::size_t at = 0; at + header_record_size <= bytes.size(); at += header_record_size)
            out.push_back(
                header_decode(reinterpret_cast<const unsigned char *>(bytes.data()) + at));
        return out;
    }
    // Overwrites one record in place and leaves the others alone. Messages count from 1, so
    // message 2 starts one record size into the file; n must name an existing record.
    void put_header(std::size_t n, const MessageHeader &h) {
        std::string bytes = file("MDATA.001");
        auto r = header_encode(h);
        bytes.replace((n - 1) * header_record_size, header_record_size,
                      reinterpret_cast<const char *>(r.data()), r.size());
        write_file("MDATA.001", bytes);
    }
    // Reduces findings to their kinds in the order found, so that a test can compare number, kind
    // and order at once.
    std::vector<Damage> kinds(const std::vector<Finding> &found) {
        std::vector<Damage> out;
        for (const auto &f : found)
            out.push_back(f.damage);
        return out;
    }
};

TEST_F(BaseCheckTest, a_sound_base_has_nothing_to_say) {
    // The importer's texts end at their NUL, this program's reach one byte further, also
    // past the end of the file for the last one.
    MessageHeader h;
    // "imported\r" has 9 bytes, so a length of 10 takes in the NUL.
    h.text_length = 10;
    EXPECT_GT(append_one(dir, 1, h, "imported\r"), 0);
    // "last\r" has 5 bytes and its NUL makes 6; a length of 7 reaches one byte further and must
    // still count as sound.
    h.text_length = 7;
    EXPECT_GT(append_one(dir, 1, h, "last\r"), 0);
    for (const auto &f : check_area(dir, 1))
        ADD_FAILURE() << f.line;
    EXPECT_TRUE(check_area(dir, 7).empty()); // no files: nothing to check
    // Area 7 was checked above but has no files, so it must not be listed.
    EXPECT_EQ(areas_with_files(dir), std::vector<std::uint16_t>{1});
}

struct DamageCase {
    const char *name;
    std::function<void(BaseCheckTest &)> damage;
    Damage want;
    // Counted from 1; 0 stands for damage to the file as a whole, such as a torn record.
    std::uint32_t message;
    bool repairable;
};

TEST_F(BaseCheckTest, finds_each_kind_of_damage) {
    const DamageCase cases[] = {
        {"torn last record",
         [](BaseCheckTest &t) { t.write_file("MDATA.001", t.file("MDATA.001") + "half"); },
         Damage::torn_record, 0, true},
        {"text cut off",
         [](BaseCheckTest &t) {
             // Index 2 is message 3, the last one. Cutting 3 bytes into its text leaves the two
             // texts before it complete.
             auto h = t.headers()[2];
             t.write_file("MTEXT.001", t.file("MTEXT.001").substr(0, h.text_offset + 3));
         },
         Damage::text_beyond_end, 3, true},
        {"text offset past the end",
         [](BaseCheckTest &t) {
             auto h = t.headers()[1];
             // An offset of 1,048,576 lies far beyond this small text file, though the file itself
             // is whole.
             h.text_offset = 1u << 20;
             t.put_header(2, h);
         },
         Damage::text_beyond_end, 2, true},
        {"texts overlap",
         [](BaseCheckTest &t) {
             auto hs = t.headers();
             // The start moves 3 bytes into the first text and the length shrinks by 3, so both
             // end at the same byte. The range is well ended in itself; what is wrong is that two
             // messages share it.
             hs[1].text_offset = hs[0].text_offset + 3;
             hs[1].text_length = static_cast<std::uint16_t>(hs[0].text_length - 3);
             t.put_header(2, hs[1]);
         },
         Damage::text_overlap, 2, false},
        {"length longer than the text",
         [](BaseCheckTest &t) {
             auto h = t.headers()[0];
             // Eight bytes more run past the end of the first text and its NUL, while still
             // staying inside the file.
             h.text_length = static_cast<std::uint16_t>(h.text_length + 8);
             t.put_header(1, h);
         },
         Damage::text_length, 1, false},
        {"packed text that does not decode",
         [](BaseCheckTest &t) {
             auto h = t.headers()[0];
             // The text stays plain and only the flag claims that it is packed, so unpacking has
             // to fail.
             h.attr2 |= attr2_packed;
             t.put_header(1, h);
         },
         Damage::packed_text, 1, false},
    };
    const std::string sound_headers = file("MDATA.001"), sound_texts = file("MTEXT.001");
    for (const DamageCase &c : cases) {
        // Both files are put back before each case, so damage from one cannot show up in the next.
        write_file("MDATA.001", sound_headers);
        write_file("MTEXT.001", sound_texts);
        c.damage(*this);
        auto found = check_area(dir, 1);
        // One kind of damage may bring other findings with it, so the wanted one is searched for
        // instead of expecting it alone.
        auto hit = std::find_if(found.begin(), found.end(),
                                [&](const Finding &f) { return f.damage == c.want; });
        ASSERT_NE(hit, found.end()) << c.name;
        EXPECT_EQ(hit->message, c.message) << c.name;
        EXPECT_EQ(hit->repairable, c.repairable) << c.name;
        EXPECT_NE(hit->line.find("area #1"), std::string::npos) << c.name << ": " << hit->line;
    }
}

TEST_F(BaseCheckTest, a_missing_text_file_is_said_and_nothing_is_marked) {
    ASSERT_TRUE(platform::file_delete(dir + "MTEXT.001"));
    auto found = check_area(dir, 1);
    // One finding for the area, not one for each of its three messages. Were it repairable, losing
    // one file would mark the whole area deleted.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].repairable);
    EXPECT_NE(found[0].line.find("MTEXT.001 is missing"), std::string::npos) << found[0].line;
}

TEST_F(BaseCheckTest, counts_beyond_message_numbers_are_damage) {
    // 0x10000 is 65,536 records, one more than a 16-bit message number can reach. The bytes are
    // checked in memory, so no such file has to be written.
    std::string many(std::size_t{0x10000} * header_record_size, '\0');
    auto found = check_area_bytes(1, many, "", "MDATA.001", "MTEXT.001");
    EXPECT_EQ(kinds(found), std::vector<Damage>{Damage::too_many});
}

TEST_F(BaseCheckTest, repair_cuts_a_torn_record_and_marks_lost_texts_deleted_keeping_copies) {
    auto hs = headers();
    std::string texts = file("MTEXT.001").substr(0, hs[2].text_offset + 3);
    write_file("MTEXT.001", texts);
    const std::string damaged = file("MDATA.001") + "half";
    write_file("MDATA.001", damaged);
    auto found = check_area(dir, 1);
    // The two kinds of damage are in different files, and both are found in a single pass.
    ASSERT_EQ(kinds(found), (std::vector<Damage>{Damage::torn_record, Damage::text_beyond_end}));
    ASSERT_TRUE(repair_findings(found, record_repair));
    // The copy holds the headers as they were before the repair, torn piece included.
    EXPECT_EQ(file("MDATA.001.BAK"), damaged);
    EXPECT_EQ(file("MDATA.001").size(), 3 * header_record_size);
    EXPECT_EQ(file("MTEXT.001"), texts); // no text is removed
    auto after = headers();
    // Only the message whose text is cut gets the mark; its neighbour with a complete text does
    // not.
    EXPECT_FALSE(after[1].attr2 & attr2_deleted);
    EXPECT_TRUE(after[2].attr2 & attr2_deleted);
    // The rest of the marked header is unchanged, so the message can still be recognised.
    EXPECT_EQ(after[2].subj, "Subject 3");
    EXPECT_TRUE(check_area(dir, 1).empty());
    // A second repair keeps the first copy and takes the next name.
    write_file("MDATA.001", file("MDATA.001") + "x");
    ASSERT_TRUE(repair_findings(check_area(dir, 1), record_repair));
    EXPECT_EQ(file("MDATA.001.BAK"), damaged);
    // The new copy has the three records and the one stray byte, which shows that it was taken
    // before the cut.
    EXPECT_EQ(file("MDATA.001.BK1").size(), 3 * header_record_size + 1);
    EXPECT_FALSE(repair_lines().empty());
}

TEST_F(BaseCheckTest, base_files_lastread_size_and_resume_files_without_packet) {
    // 30 bytes suit the 15 passed to the check, 31 are one too many. The empty folder name leaves
    // the resume files out of this first check.
    write_file("LASTREAD.BBS", std::string(30, '\0'));
    EXPECT_TRUE(check_base_files(dir, 15, "").empty());
    write_file("LASTREAD.BBS", std::string(31, '\0'));
    ASSERT_TRUE(platform::make_directory(dir + "in"));
    // The first resume file has no packet beside it, the second has one. Their names differ in
    // letter case, and both spellings have to be recognised.
    write_file("in/00000001.PKT.RSM", "S 1 0\n");
    write_file("in/00000002.pkt.rsm", "S 1 0\n");
    write_file("in/00000002.pkt", "packet");
    auto found = check_base_files(dir, 15, dir + "in/");
    ASSERT_EQ(kinds(found), (std::vector<Damage>{Damage::lastread_size, Damage::stale_file}));
    EXPECT_FALSE(found[0].repairable);
    // The repair succeeds although the list holds a finding it cannot mend; LASTREAD.BBS is simply
    // left at its 31 bytes.
    ASSERT_TRUE(repair_findings(found, record_repair));
    EXPECT_FALSE(platform::file_exists(dir + "in/00000001.PKT.RSM"));
    // The stale file goes away under its own name, but its content stays in the copy.
    EXPECT_EQ(file("in/00000001.PKT.RSM.BAK"), "S 1 0\n");
    EXPECT_TRUE(platform::file_exists(dir + "in/00000002.pkt.rsm"));
    EXPECT_EQ(file("LASTREAD.BBS").size(), 31u);
}

} // namespace
