// Imports that meet faults lose nothing and store nothing twice: garbage, long messages,
// a second pass at the same time, unwritable area files, a full disk, a rerun of a kept
// packet, texts of other character sets.
#include "child_run.h"
#include "mail/import.h"
#include "msgbase/charset.h"
#include "msgbase/pass_lock.h"
#include "msgbase/reporter.h"
#include "packet_builder.h"
#include "platform/output.h"

#include "platform/output.h"

#include <gtest/gtest.h>

#include <map>

using namespace mail;
using namespace mailtest;

namespace {

// Puts the area line first and ends it with a CR, which makes the message echomail. The tests
// build netmail as a message without that line.
RawMessage echo(const std::string &tag, const std::string &subj, const std::string &body) {
    RawMessage m;
    m.subj = subj;
    m.text = "AREA:" + tag + "\r" + body;
    return m;
}

// Messages to both echo areas and netmail, each with its own subject.
std::string mixed_packet(int count, int first = 0) {
    // The number modulo 3 picks the area: 0 goes to FIDO.CHAT, 1 to PACKED and 2 is netmail. A
    // packet of 30 therefore holds 10 of each. Packets that must not share subjects need ranges of
    // first that do not overlap.
    std::string p = raw_header({});
    for (int i = first; i < first + count; ++i) {
        std::string subj = "msg " + std::to_string(i);
        // Length and letter both follow from the number, so neighbouring texts differ. Message 301
        // has 100 + 1 letters, each 'p' (301 % 26 is 15), and a CR.
        std::string body = std::string(100 + i % 300, static_cast<char>('a' + i % 26)) + "\r";
        if (i % 3 == 2) {
            RawMessage m;
            m.subj = subj;
            m.text = body;
            p += raw_message(m);
        } else {
            p += raw_message(echo(i % 3 == 0 ? "FIDO.CHAT" : "PACKED", subj, body));
        }
    }
    return p + packet_end;
}

// How many times each subject is stored over all areas.
std::map<std::string, int> stored_subjects(const MailSystem &sys) {
    // Adds the three areas into one map, so a message stored in two areas shows up as a count of
    // 2, just like one stored twice in the same area.
    std::map<std::string, int> seen;
    for (std::uint16_t area : {1, 2, 3})
        for (const auto &h : sys.headers(area))
            ++seen[h.subj];
    return seen;
}

// Needs subjects that are unique over all packets of the test. The map's size shows that nothing
// was lost, but it cannot show repeats, because equal subjects share one entry; the loop finds
// those.
void expect_each_once(const MailSystem &sys, int count) {
    auto seen = stored_subjects(sys);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));
    for (const auto &[subj, n] : seen)
        EXPECT_EQ(n, 1) << subj;
}

// Replaces the sink through the reference that output_sink returns, so the change is to the
// platform layer's state and not to sys.
MailSystem &quiet_base(MailSystem &sys) {
    platform::output_sink() = platform::silent_output_sink();
    return sys;
}

TEST(ImportFaults, garbage_and_an_overlong_message_do_not_end_a_small_packet) {
    MailSystem sys;
    quiet_base(sys);
    std::string p = raw_header({});
    p += raw_message(echo("FIDO.CHAT", "first", "one\r"));
    // Three control bytes and seven letters make the 10. The 'g' is no hex digit, so the escape
    // before it ends at 05.
    p += std::string("\x07\x02\x05garbage", 10);
    // 70001 bytes with the CR, more than a 16-bit length can hold. Only the subject is looked at
    // below, not how much of the text was stored.
    p += raw_message(echo("FIDO.CHAT", "long", std::string(70000, 'x') + "\r"));
    p += raw_message(echo("FIDO.CHAT", "after long", "two\r"));
    p += std::string("\x01\x02\x03", 3);
    p += raw_message(echo("FIDO.CHAT", "after garbage", "three\r"));
    p += packet_end;
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "00000001.pkt", p));
    EXPECT_EQ(import_mail(sys.settings), 0);
    std::vector<std::string> subjects;
    for (const auto &h : sys.headers(2))
        subjects.push_back(h.subj);
    // Comparing whole vectors checks the order too: each message after a fault must be found
    // again, and stored in packet order. The result of 0 above means that the garbage does not
    // count as a problem.
    EXPECT_EQ(subjects, (std::vector<std::string>{"first", "long", "after long", "after garbage"}));
}

// One pass at a time: two imports started together store every message once.
TEST(ImportFaults, two_imports_at_once_store_every_message_once) {
    MailSystem sys;
    quiet_base(sys);
    // Packet k holds subjects k * 250 to k * 250 + 249, so the four packets cover 0 to 999 without
    // a shared subject.
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "0000000" +
                                                   std::to_string(k) + ".pkt",
                                               mixed_packet(250, k * 250)));
    auto pass = [&] { return import_mail(sys.settings); };
    // Both children are started before either is waited for; finishing the first before starting
    // the second would run the passes one after the other. Whichever pass comes second must still
    // end with 0, even if it finds nothing left to do.
    StartedChild first = start_child(pass);
    StartedChild second = start_child(pass);
    ChildResult a = finish_child(first);
    ChildResult b = finish_child(second);
    EXPECT_EQ(a.status, 0) << a.said;
    EXPECT_EQ(b.status, 0) << b.said;
    expect_each_once(sys, 1000);
}

TEST(ImportFaults, a_pass_that_waits_too_long_changes_nothing_and_fails) {
    MailSystem sys;
    quiet_base(sys);
    std::string packet = sys.settings.inbound + "00000001.pkt";
    ASSERT_TRUE(platform::write_whole_file(packet, mixed_packet(5)));
    // Declared in the test's own scope so that this process still has the lock while the child
    // tries to take it. The wait of 0 means the lock must be free at this moment.
    platform::OwnedFile held;
    ASSERT_EQ(msgbase::take_pass_lock(sys.settings.message_path, 0, held),
              msgbase::PassLock::taken);
    // Must be set before the child starts, as the child works with these settings. A short limit
    // keeps the test quick.
    sys.settings.pass_lock_wait_ms = 200;
    ChildResult r = run_child([&] { return import_mail(sys.settings); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.said.find("waiting"), std::string::npos) << r.said;
    EXPECT_NE(r.said.find("nothing done"), std::string::npos) << r.said;
    EXPECT_TRUE(platform::file_exists(packet));
    // An empty map means that none of the three areas got a header. Together with the packet still
    // being there, this shows that the pass gave up before it touched anything.
    EXPECT_TRUE(stored_subjects(sys).empty());
}

// Unwritable area files keep the packet; once they can be written the rerun stores the
// rest and nothing twice.
TEST(ImportFaults, read_only_area_files_keep_the_packet_for_the_rerun) {
    MailSystem sys;
    quiet_base(sys);
    std::string packet = sys.settings.inbound + "00000001.pkt";
    ASSERT_TRUE(platform::write_whole_file(packet, mixed_packet(30)));
    // The files are created empty because chmod needs something to act on. Area 3 is PACKED, which
    // gets every message whose number modulo 3 is 1.
    for (auto name : {msgbase::header_file_name(sys.settings.message_path, 3),
                      msgbase::text_file_name(sys.settings.message_path, 3)})
        ASSERT_TRUE(platform::write_whole_file(name, ""));
    // Comes before the chmod to 0444, so the two area files end up read only whatever modes this
    // call sets.
    open_to_everyone(sys);
    for (auto name : {msgbase::header_file_name(sys.settings.message_path, 3),
                      msgbase::text_file_name(sys.settings.message_path, 3)})
        chmod(name.c_str(), 0444);
    // The child has to run without privileges, since root may write to a file of mode 0444 and the
    // fault would never happen. Status 99 reports that the privileges could not be dropped, and
    // the test is then skipped, not failed.
    ChildResult r = run_child([&] { return import_mail(sys.settings); }, {true, 0});
    if (r.status == 99)
        GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.said.find("packet kept"), std::string::npos) << r.said;
    EXPECT_TRUE(platform::file_exists(packet));
    EXPECT_EQ(sys.headers(3).size(), 0u);
    // A third of the 30 messages. The area that fails must not keep the others from being stored.
    EXPECT_EQ(sys.headers(2).size(), 10u);
    for (auto name : {msgbase::header_file_name(sys.settings.message_path, 3),
                      msgbase::text_file_name(sys.settings.message_path, 3)})
        chmod(name.c_str(), 0666);
    // The 10 messages of FIDO.CHAT are already stored, so this run has to pass over them and add
    // those of area 3. Only then may the packet go.
    EXPECT_EQ(import_mail(sys.settings), 0);
    EXPECT_FALSE(platform::file_exists(packet));
    expect_each_once(sys, 30);
}

// A full disk: nothing is counted that was not stored, the packet stays, and the rerun
// with room stores what was missing once.
TEST(ImportFaults, a_full_disk_counts_only_what_was_stored_and_the_rerun_completes) {
    MailSystem sys;
    quiet_base(sys);
    std::string packet = sys.settings.inbound + "00000001.pkt";
    ASSERT_TRUE(platform::write_whole_file(packet, mixed_packet(200)));
    // The 200 texts come to 40100 bytes with their CRs (200 times 101, plus the sum of 0 to 199),
    // far more than the 6000 given here, so the child is expected to run out of room part of the
    // way.
    ChildResult r = run_child([&] { return import_mail(sys.settings); }, {false, 6000});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(platform::file_exists(packet));
    // Counted from the headers on disk and not from what the child said, so that the two can be
    // compared.
    std::size_t stored = stored_subjects(sys).size();
    EXPECT_LT(stored, 200u);
    // How many messages fit is left open, so both wordings are allowed for. The newline after the
    // number makes the match exact: without it a stored count of 12 would also be found in "120".
    if (stored == 0)
        EXPECT_NE(r.said.find("No messages imported."), std::string::npos) << r.said;
    else
        EXPECT_NE(r.said.find("Total msgs imported: " + std::to_string(stored) + "\n"),
                  std::string::npos)
            << r.said;
    EXPECT_EQ(import_mail(sys.settings), 0);
    EXPECT_FALSE(platform::file_exists(packet));
    expect_each_once(sys, 200);
}

TEST(ImportFaults, a_packet_that_cannot_be_deleted_is_said_and_not_stored_again) {
    MailSystem sys;
    quiet_base(sys);
    std::string packet = sys.settings.inbound + "00000001.pkt";
    ASSERT_TRUE(platform::write_whole_file(packet, mixed_packet(6)));
    open_to_everyone(sys);
    // Deleting a file needs write permission on its directory, not on the file. With 0555 the
    // packet can be read and tossed but not removed.
    chmod(sys.settings.inbound.c_str(), 0555);
    // The second run meets the same packet again and must notice that its messages are already
    // stored. Both runs have to report the failure.
    for (int run = 0; run < 2; ++run) {
        ChildResult r = run_child([&] { return import_mail(sys.settings); }, {true, 0});
        if (r.status == 99)
            GTEST_SKIP() << "cannot drop privileges";
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.said.find("Can't"), std::string::npos) << r.said;
    }
    chmod(sys.settings.inbound.c_str(), 0777);
    EXPECT_TRUE(platform::file_exists(packet));
    auto seen = stored_subjects(sys);
    for (const auto &[subj, n] : seen)
        EXPECT_EQ(n, 1) << subj;
}

TEST(ImportFaults, a_failed_unarc_is_said_and_fails_the_pass) {
    MailSystem sys;
    quiet_base(sys);
    // The content does not matter, because the function set below stands in for the batch file.
    // The name alone makes it a bundle.
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "bundle.mo0", "x"));
    // Only this one callback is replaced, so the output still reaches console_log. Its return
    // value is the exit code expected in the message.
    sys.settings.io.run_batch = [](void *, const std::string &, const std::vector<std::string> &) {
        return 3;
    };
    EXPECT_EQ(import_mail(sys.settings), 1);
    EXPECT_NE(console_log().find("UNARC.BAT failed for bundle.mo0 (exit code 3)"),
              std::string::npos)
        << console_log();
}

// Byte 141 is a letter in CP866 ("Н") and a continuation byte in UTF-8 ("э" is D1 8D):
// such texts are stored as they came.
TEST(ImportFaults, texts_of_other_character_sets_keep_byte_141) {
    MailSystem sys;
    quiet_base(sys);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the C of CHRS is one. The lower-case c is one as well.
    const std::string cp866 = "\x01"
                              "CHRS: CP866 2\r\x8d\xae\xa2\xae\xa5\r";
    // Byte 141 occurs twice, as the second half of D1 8D and of C4 8D. Changing either would break
    // the character.
    const std::string utf8 = "\x01"
                             "CHRS: UTF-8 4\r\xd1\x8d\xd1\x82\xd0\xbe \xc4\x8d\r";
    const std::string cp437 = "\x01"
                              "CHRS: IBMPC 2\rsoft\x8dreturn\r";
    // Other tossers write the line in lower case, older ones as CHARSET.
    const std::string lower = "\x01"
                              "chrs: CP866 2\r\x8d\xae\r";
    const std::string older = "\x01"
                              "CHARSET: CP866\r\x8d\xae\r";
    std::string p = raw_header({});
    // All five share the subject "t", so they are told apart by their order alone: heads[0] to
    // heads[4] follow this list.
    for (const std::string *t : {&cp866, &utf8, &cp437, &lower, &older})
        p += raw_message(echo("FIDO.CHAT", "t", *t));
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "00000001.pkt", p + packet_end));
    EXPECT_EQ(import_mail(sys.settings), 0);
    auto heads = sys.headers(2);
    ASSERT_EQ(heads.size(), 5u);
    EXPECT_EQ(sys.stored_text(2, heads[0]), cp866);
    EXPECT_EQ(sys.stored_text(2, heads[1]), utf8);
    // The only one of the five that changes: in this set byte 141 is a soft return, and a space
    // takes its place.
    EXPECT_EQ(sys.stored_text(2, heads[2]), "\x01"
                                            "CHRS: IBMPC 2\rsoft return\r");
    EXPECT_EQ(sys.stored_text(2, heads[3]), lower);
    EXPECT_EQ(sys.stored_text(2, heads[4]), older);
}

} // namespace

namespace {

// In an area whose texts are CP866 (AREACHARSET) a text without CHRS keeps its byte 141,
// a letter there; the same text in another area has it as a soft return.
TEST(ImportFaults, an_area_of_its_own_set_keeps_byte_141) {
    MailSystem sys;
    quiet_base(sys);
    const std::string text = "\x8d\xae\xa2\xae\xa5\x8d\r";
    std::string p = raw_header({});
    p += raw_message(echo("FIDO.CHAT", "cyrillic", text));
    p += raw_message(echo("PACKED", "soft", text));
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "00000001.pkt", p + packet_end));
    msgbase::set_area_charset(2, *platform::charset_named("CP866"));
    // The result is kept and checked later, so that the area sets are cleared before any ASSERT
    // can leave the test. They are not part of sys and could otherwise reach later tests.
    const int result = import_mail(sys.settings);
    msgbase::clear_area_charsets();
    EXPECT_EQ(result, 0);
    auto chat = sys.headers(2);
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(sys.stored_text(2, chat[0]), text);
    // The stored length counts the NUL after the text: 7 bytes and 1 make 8.
    EXPECT_EQ(chat[0].text_length, text.size() + 1);
    auto packed = sys.headers(3);
    ASSERT_EQ(packed.size(), 1u);
    // Both bytes 141, the first and the last before the CR, have become spaces.
    EXPECT_EQ(sys.stored_text(3, packed[0]), " \xae\xa2\xae\xa5 \r");
}

} // namespace

namespace {

// A resume file left by a packet that another program removed is removed too; one whose
// packet is still there stays with it until the packet is tossed.
TEST(ImportFaults, a_resume_file_whose_packet_is_gone_is_removed) {
    MailSystem sys;
    quiet_base(sys);
    const std::string in = sys.settings.inbound;
    ASSERT_TRUE(platform::write_whole_file(in + "0000000A.PKT.RSM", "S 1 0\nP 58\n"));
    ASSERT_TRUE(platform::write_whole_file(in + "0000000b.pkt.rsm", "S 1 0\nP 58\n"));
    // A packet that was set aside no longer has the name its resume file belongs to, so the resume
    // file goes while the .BKT stays and is not imported.
    ASSERT_TRUE(platform::write_whole_file(in + "0000000b.BKT", mixed_packet(3)));
    EXPECT_EQ(import_mail(sys.settings), 0) << console_log();
    EXPECT_TRUE(platform::dir_search(in + "*.RSM").empty());
    EXPECT_TRUE(platform::file_exists(in + "0000000b.BKT"));

    ASSERT_TRUE(platform::write_whole_file(in + "0000000c.pkt", mixed_packet(3)));
    ASSERT_TRUE(platform::write_whole_file(in + "0000000c.pkt.rsm", "S 1 0\nP 58\n"));
    EXPECT_EQ(import_mail(sys.settings), 0) << console_log();
    // The .BKT holds the same three subjects as this packet. Had either pass tossed it too, each
    // would be counted twice.
    expect_each_once(sys, 3);
    EXPECT_TRUE(platform::dir_search(in + "*").size() == 1u); // the set-aside packet
}

} // namespace
