// The duplicate check of the import: what counts as a duplicate, the record's window and
// its damaged lines, and a full disk that must not record what was not stored.
#include "child_run.h"
#include "dupe_fixture.h"
#include "mail/import.h"
#include "platform/process.h"

#include <gtest/gtest.h>

using namespace mailtest;

namespace {

void put_packet(const MailSystem &sys, const std::string &name, const std::string &bytes) {
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + name, bytes));
}

std::vector<std::string> subjects(const MailSystem &sys, std::uint16_t area) {
    std::vector<std::string> out;
    for (const auto &h : sys.headers(area))
        out.push_back(h.subj);
    return out;
}

using Subjects = std::vector<std::string>;

TEST(DupeMsgid, takes_the_rest_of_the_first_msgid_line) {
    const std::string long_id(256, 'i');
    struct Case {
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"\x01MSGID: 1:2/3 abcd\rbody\r", "1:2/3 abcd"},
        {"text\r\x01MSGID:   2:5/6.7@fido 12 \r\x01MSGID: 9:9/9 1\r", "2:5/6.7@fido 12"},
        {"\x01MSGID: 1:2/3 ef", "1:2/3 ef"},
        {"\x01MSGID: \r", ""},
        {"MSGID: 1:2/3 abcd\r", ""},          // not a control line
        {"\x01MSGID: " + long_id + "\r", ""}, // never cut into another message's id
        {"\x01MSGID: " + long_id.substr(1) + "\r", long_id.substr(1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mail::dupe_msgid(c.text), c.want) << c.text;
}

// One packet imported twice, with the check off and on: with it, an echo message is stored
// once per area (a repeat inside the packet too); netmail and messages without MSGID always.
TEST(ImportDupes, a_packet_imported_twice_stores_each_echo_message_once) {
    const std::string packet = dupe_packet({
        dupe_message("FIDO.CHAT", "1:100/1 0001", "a"),
        dupe_message("FIDO.CHAT", "1:100/1 0002", "b"),
        dupe_message("FIDO.CHAT", "1:100/1 0002", "b again"),
        dupe_message("packed", "1:100/1 0001", "same id, other area"),
        dupe_message("FIDO.CHAT", "", "no id"),
        dupe_message("", "1:100/1 0003", "net"),
    });
    for (std::uint32_t dupes : {0u, 100u}) {
        SCOPED_TRACE(dupes);
        MailSystem sys;
        sys.settings.dupes = dupes;
        put_packet(sys, "00000001.pkt", packet);
        EXPECT_EQ(mail::import_mail(sys.settings), 0);
        put_packet(sys, "00000002.pkt", packet);
        console_log().clear();
        EXPECT_EQ(mail::import_mail(sys.settings), 0);
        if (dupes == 0) {
            EXPECT_EQ(sys.headers(2).size(), 8u);
            EXPECT_EQ(sys.headers(3).size(), 2u);
            EXPECT_FALSE(platform::file_exists(mail::dupe_file_name(sys.settings.message_path)));
            EXPECT_EQ(console_log().find("uplicates"), std::string::npos);
        } else {
            EXPECT_EQ(subjects(sys, 2), (Subjects{"a", "b", "no id", "no id"}));
            EXPECT_EQ(subjects(sys, 3), (Subjects{"same id, other area"}));
            EXPECT_NE(console_log().find("Duplicates skipped in area #2 FIDO.CHAT: 3\n"),
                      std::string::npos);
            EXPECT_NE(console_log().find("Duplicates skipped in area #3 Packed: 1\n"),
                      std::string::npos);
            EXPECT_NE(console_log().find("\nTotal duplicates skipped: 4\n"), std::string::npos);
            EXPECT_EQ(record_keys(sys),
                      (Subjects{"2 1:100/1 0001", "2 1:100/1 0002", "3 1:100/1 0001"}));
        }
        EXPECT_EQ(subjects(sys, 1), (Subjects{"net", "net"}));
    }
}

TEST(ImportDupes, a_pass_of_only_duplicates_still_reports_them) {
    MailSystem sys;
    sys.settings.dupes = 10;
    const std::string packet = dupe_packet({dupe_message("FIDO.CHAT", "1:1/1 1", "a")});
    put_packet(sys, "00000001.pkt", packet);
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    put_packet(sys, "00000001.pkt", packet);
    console_log().clear();
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    EXPECT_NE(console_log().find("No messages imported.\n"), std::string::npos);
    EXPECT_NE(console_log().find("Duplicates skipped in area #2 FIDO.CHAT: 1\n"),
              std::string::npos);
    EXPECT_FALSE(platform::file_exists(sys.settings.inbound + "00000001.pkt"));
}

std::vector<RawMessage> numbered(int from, int to) {
    std::vector<RawMessage> msgs;
    for (int i = from; i <= to; ++i)
        msgs.push_back(dupe_message("FIDO.CHAT", "1:1/1 " + std::to_string(i), std::to_string(i)));
    return msgs;
}

// With room for 4: of ten messages in one pass the newest 4 are remembered, and passes of
// one message each keep the record's two files within twice as many lines.
TEST(ImportDupes, the_oldest_drop_out_and_the_files_stay_bounded) {
    MailSystem sys;
    sys.settings.dupes = 4;
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(1, 10)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(6, 10)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    EXPECT_EQ(subjects(sys, 2).size(), 11u); // 6 had dropped out
    for (int pass = 11; pass <= 30; ++pass) {
        put_packet(sys, "00000001.pkt", dupe_packet(numbered(pass, pass)));
        EXPECT_EQ(mail::import_mail(sys.settings), 0);
    }
    EXPECT_LE(record_keys(sys).size(), 8u);
    EXPECT_EQ(record_keys(sys).back(), "2 1:1/1 30");
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(26, 30)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    auto stored = subjects(sys, 2);
    EXPECT_EQ(stored.size(), 32u);
    EXPECT_EQ(stored.back(), "26");
}

// A line whose hash does not match and a last line cut short are not taken; the next
// append starts on a line of its own, so nothing after the cut is lost.
TEST(ImportDupes, damaged_and_torn_lines_are_skipped) {
    MailSystem sys;
    sys.settings.dupes = 100;
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(1, 3)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    const std::string file = mail::dupe_file_name(sys.settings.message_path);
    auto text = platform::read_whole_file(file);
    ASSERT_TRUE(text);
    std::size_t second = text->find('\n') + 1;
    (*text)[text->find('\n', second) - 1] = '9'; // "2 1:1/1 2" no longer matches its hash
    text->resize(text->size() - 3);              // "2 1:1/1 3" is cut short
    ASSERT_TRUE(platform::write_whole_file(file, *text));

    put_packet(sys, "00000001.pkt", dupe_packet(numbered(1, 4)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    EXPECT_EQ(subjects(sys, 2), (Subjects{"1", "2", "3", "2", "3", "4"}));
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(1, 4)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    EXPECT_EQ(sys.headers(2).size(), 6u);
}

// The older file cut short must not take the current file's first line with it.
TEST(ImportDupes, a_torn_older_file_keeps_the_current_one_whole) {
    MailSystem sys;
    sys.settings.dupes = 2;
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(1, 3)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(4, 4))); // sets the first 3 aside
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    const std::string old_file = mail::dupe_old_file_name(sys.settings.message_path);
    auto text = platform::read_whole_file(old_file);
    ASSERT_TRUE(text);
    text->resize(text->size() - 2);
    ASSERT_TRUE(platform::write_whole_file(old_file, *text));
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(3, 4)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    EXPECT_EQ(subjects(sys, 2), (Subjects{"1", "2", "3", "4", "3"}));
}

// A full disk: the first packet fits, the second does not. Only the first one's messages
// are recorded, so the rerun stores the second one's, each once.
TEST(ImportDupes, a_full_disk_records_only_what_was_stored) {
    MailSystem sys;
    sys.settings.dupes = 100;
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(1, 3)));
    std::vector<RawMessage> big;
    for (int i = 4; i <= 20; ++i)
        big.push_back(dupe_message("FIDO.CHAT", "1:1/1 " + std::to_string(i), "big", 1000));
    put_packet(sys, "00000002.pkt", dupe_packet(big));
    ChildResult r =
        run_child([&] { return mail::import_mail(sys.settings); }, ChildOptions{false, 4096});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(record_keys(sys), (Subjects{"2 1:1/1 1", "2 1:1/1 2", "2 1:1/1 3"}));
    EXPECT_TRUE(platform::file_exists(sys.settings.inbound + "00000002.pkt"));

    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    auto stored = stored_keys(sys, {2});
    EXPECT_EQ(stored.size(), 20u);
    for (const auto &[key, n] : stored)
        EXPECT_EQ(n, 1) << key;
    EXPECT_EQ(record_keys(sys).size(), 20u);
}

// The first packet's resume lines cannot be written (a folder holds their name), so its
// batch is dropped unwritten; the second packet's batch for the same area is written. Only
// the second may be recorded, or the rerun would skip the first as duplicates.
TEST(ImportDupes, a_dropped_batch_is_not_recorded) {
    MailSystem sys;
    sys.settings.dupes = 100;
    const std::string packet = sys.settings.inbound + "00000001.pkt";
    put_packet(sys, "00000001.pkt", dupe_packet(numbered(1, 5)));
    put_packet(sys, "00000002.pkt", dupe_packet(numbered(6, 7)));
    ASSERT_TRUE(platform::make_directory(mail::resume_file_name(packet)));
    EXPECT_NE(mail::import_mail(sys.settings), 0);
    EXPECT_EQ(subjects(sys, 2), (Subjects{"6", "7"}));
    EXPECT_EQ(record_keys(sys), (Subjects{"2 1:1/1 6", "2 1:1/1 7"}));
    ASSERT_TRUE(platform::file_exists(packet));
    std::filesystem::remove(mail::resume_file_name(packet));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    EXPECT_EQ(sys.headers(2).size(), 7u);
}

// The configuration keyword reaches the import of the real program.
TEST(ImportDupes, brevutil_import_with_dupes_set_stores_a_packet_once) {
    MailSystem sys;
    std::string config = sys.root + "brevora.cfg";
    ASSERT_TRUE(platform::write_whole_file(
        config, "ALIAS Sysop\nADDRESS 1:100/2@fidonet\nPATH " + sys.settings.message_path +
                    "\nINBOUND " + sys.settings.inbound + "\nMSGAREAS " + sys.root +
                    "areas.mrb\nNETBOARD 1\nDUPES 1000\n"));
    ASSERT_TRUE(platform::write_whole_file(sys.root + "areas.mrb",
                                           "Net mail,32 0 1 0 0\nFIDO.CHAT,16 0 2 0 0\n"));
    const std::string packet = dupe_packet(numbered(1, 3));
    for (int run = 0; run < 2; ++run) {
        put_packet(sys, "00000001.pkt", packet);
        EXPECT_EQ(platform::run_program(std::string(BREVORA_BIN_DIR) + "/brevutil",
                                        {"--config", config, "import"}),
                  0);
    }
    EXPECT_EQ(sys.headers(2).size(), 3u);
}

} // namespace
