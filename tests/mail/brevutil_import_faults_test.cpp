// brevutil import where mail has nowhere to go: no area table, unknown or wrong areas, a
// full area, netmail for other nodes, odd inbound files. Nothing is lost, and every
// failure is a line and exit 1.
#include "brevutil_run.h"
#include "mail_fixture.h"
#include "msgbase/message_base.h"
#include "packet_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace mailtest;

namespace {

// The AREA line at the start of the text is what makes a message echomail. The subject is repeated
// in the body so that a test can tell from the stored text which message it has.
RawMessage echo(const std::string &tag, const std::string &subj) {
    RawMessage m;
    m.subj = subj;
    m.text = "AREA:" + tag + "\rbody of " + subj + "\r";
    return m;
}

// With no AREA line set here, the message is taken as netmail. The node decides whether it is
// ours: the tests use 2 for this system and 9 for another.
RawMessage netmail(std::uint16_t node, const std::string &subj) {
    RawMessage m;
    m.dest_node = node;
    m.subj = subj;
    return m;
}

// The end marker must follow the last message; the messages keep their order, which the tests rely
// on when they compare stored subjects.
std::string packet_of(const std::vector<RawMessage> &messages) {
    std::string p = raw_header({});
    for (const auto &m : messages)
        p += raw_message(m);
    return p + packet_end;
}

// Gives the subjects in stored order and leaves none out, so comparing the list shows a lost,
// doubled or misplaced message at once.
std::vector<std::string> subjects(const MailSystem &sys, std::uint16_t area) {
    std::vector<std::string> out;
    for (const auto &h : sys.headers(area))
        out.push_back(h.subj);
    return out;
}

using Subjects = std::vector<std::string>;

TEST(BrevutilImportFaults, without_its_area_table_the_import_keeps_every_packet) {
    struct Case {
        const char *what;
        void (*spoil)(const std::string &table);
        const char *said;
    };
    // The second case deletes the table first, since a folder can't be made while a file has its
    // name.
    for (const auto &c : {
             Case{"missing", [](const std::string &t) { (void)platform::file_delete(t); },
                  "not found; nothing imported, every packet kept"},
             Case{"a folder",
                  [](const std::string &t) {
                      (void)platform::file_delete(t);
                      (void)platform::make_directory(t);
                  },
                  "areas.mrb not found"},
         }) {
        MailSystem sys;
        std::string config = write_config(sys);
        c.spoil(sys.root + "areas.mrb");
        std::string packet = sys.settings.inbound + "4e2f0a1b.pkt";
        // The packet holds one echomail and one netmail, so the empty areas checked below show
        // that neither kind was stored without the table.
        ASSERT_TRUE(platform::write_whole_file(
            packet, packet_of({echo("FIDO.CHAT", "one"), netmail(2, "two")})));
        Printed r = brevutil_printed(config, "import");
        EXPECT_EQ(r.status, 1) << c.what << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.what << r.out;
        EXPECT_TRUE(platform::file_exists(packet)) << c.what;
        EXPECT_TRUE(sys.headers(1).empty() && sys.headers(2).empty()) << c.what;
    }
}

// Echomail goes only into echo areas; what no echo area takes is kept in BADAREA with its
// AREA line, and netmail for another node in the netmail area.
TEST(BrevutilImportFaults, mail_no_area_takes_is_kept_where_a_later_pass_finds_it) {
    MailSystem sys;
    // The last argument adds lines to the area table: area 3 takes local.chat and area 4 is the
    // bad-mail area named by BADAREA.
    std::string config =
        write_config(sys, "BADAREA 4\n", "LOCAL.CHAT,12 0 3 0 0\nBad,12 0 4 0 0\n");
    std::string packet = sys.settings.inbound + "4e2f0a1b.pkt";
    // Of the six messages, one is stored in the echo area and two in the netmail area. The other
    // three name the netmail area, a local area and an unknown one, and must all end up in area 4.
    ASSERT_TRUE(platform::write_whole_file(
        packet, packet_of({echo("FIDO.CHAT", "echo"), echo("NET MAIL", "to the netmail area"),
                           echo("local.chat", "to a local area"), echo("NO.SUCH", "unknown"),
                           netmail(2, "ours"), netmail(9, "in transit")})));
    Printed r = brevutil_printed(config, "import");
    // The pass counts as a success although no echo area took three of the messages, because each
    // of them was kept somewhere.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(platform::file_exists(packet));
    EXPECT_EQ(subjects(sys, 2), Subjects{"echo"});
    EXPECT_EQ(subjects(sys, 1), (Subjects{"ours", "in transit"}));
    EXPECT_TRUE(sys.headers(3).empty());
    auto bad = sys.headers(4);
    ASSERT_EQ(bad.size(), 3u);
    // The AREA line stays as the sender wrote it, with "local.chat" in lower case, because a later
    // import reads the tag from there.
    EXPECT_EQ(sys.stored_text(4, bad[0]), "AREA:NET MAIL\rbody of to the netmail area\r");
    EXPECT_EQ(sys.stored_text(4, bad[1]), "AREA:local.chat\rbody of to a local area\r");
    EXPECT_EQ(sys.stored_text(4, bad[2]), "AREA:NO.SUCH\rbody of unknown\r");
    EXPECT_NE(r.out.find("Msg in unknown area \"NO.SUCH\" kept in area #4"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Netmail for 0:100/9.0 kept in the netmail area"), std::string::npos)
        << r.out;
}

// Without BADAREA the packet stays; once one is configured the rerun stores the rest,
// and nothing twice.
TEST(BrevutilImportFaults, without_a_bad_mail_area_the_packet_stays_for_the_rerun) {
    // Area 4 is in the table from the start, but without a BADAREA line it must not be used for
    // unknown mail.
    MailSystem sys;
    std::string config = write_config(sys, "", "Bad,12 0 4 0 0\n");
    std::string packet = sys.settings.inbound + "4e2f0a1b.pkt";
    // The unknown message stands between two good ones, so the final list also shows that the
    // import went on past it.
    ASSERT_TRUE(platform::write_whole_file(
        packet, packet_of({echo("FIDO.CHAT", "before"), echo("NO.SUCH", "unknown"),
                           echo("FIDO.CHAT", "after")})));
    Printed first = brevutil_printed(config, "import");
    EXPECT_EQ(first.status, 1) << first.out;
    EXPECT_NE(first.out.find("Msg in unknown area \"NO.SUCH\"; packet kept"), std::string::npos)
        << first.out;
    EXPECT_TRUE(platform::file_exists(packet));
    // A second pass with nothing changed must fail in the same way, and gives the import a further
    // chance to store "before" and "after" twice.
    EXPECT_EQ(brevutil(config, "import"), 1);
    EXPECT_TRUE(sys.headers(4).empty());
    // The configuration is written anew for the same system, so the table line for area 4 has to
    // be given again. The packet and the messages already stored stay as they are.
    config = write_config(sys, "BADAREA 4\n", "Bad,12 0 4 0 0\n");
    EXPECT_EQ(brevutil(config, "import"), 0);
    EXPECT_FALSE(platform::file_exists(packet));
    // Three passes have read the packet by now, and each message must still be there just once.
    EXPECT_EQ(subjects(sys, 2), (Subjects{"before", "after"}));
    EXPECT_EQ(subjects(sys, 4), Subjects{"unknown"});
}

// Once an echo area takes a bad-mail tag, the next import tosses those messages there,
// as they came, and marks them Deleted in BADAREA; the others stay. A packet half
// written by a stopped pass is dropped.
TEST(BrevutilImportFaults, bad_mail_is_tossed_again_once_its_area_exists) {
    MailSystem sys;
    const std::string bad = "Bad,12 0 4 0 0\n";
    std::string config = write_config(sys, "BADAREA 4\n", bad);
    ASSERT_TRUE(
        platform::write_whole_file(sys.settings.inbound + "4e2f0a1b.pkt",
                                   packet_of({echo("NO.SUCH", "a"), echo("FIDO.CHAT", "b"),
                                              echo("no.such", "c"), echo("OTHER.TAG", "d")})));
    ASSERT_EQ(brevutil(config, "import"), 0);
    ASSERT_EQ(subjects(sys, 4), (Subjects{"a", "c", "d"}));
    // The new area 5 takes the tag of "a", and also of "c", whose "no.such" differs only in case.
    // "d" has another tag and must stay in area 4.
    config = write_config(sys, "BADAREA 4\n", bad + "NO.SUCH,16 0 5 0 0\n");
    // BADTOSS.TMP stands for the packet left behind by the stopped pass. The check for an empty
    // inbound folder below fails if it is still there.
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "BADTOSS.TMP", "half"));
    // The second run expects exactly the same state: messages marked Deleted in area 4 must not be
    // tossed into area 5 again.
    for (int run = 0; run < 2; ++run) {
        Printed r = brevutil_printed(config, "import");
        EXPECT_EQ(r.status, 0) << r.out;
        auto moved = sys.headers(5);
        ASSERT_EQ(moved.size(), 2u) << r.out;
        // In their own area the messages have lost the AREA line that they carried while in
        // BADAREA.
        EXPECT_EQ(sys.stored_text(5, moved[0]), "body of a\r");
        EXPECT_EQ(sys.stored_text(5, moved[1]), "body of c\r");
        EXPECT_EQ(subjects(sys, 2), Subjects{"b"});
        std::vector<bool> deleted;
        for (const auto &h : sys.headers(4))
            deleted.push_back(h.attr2 & msgbase::attr2_deleted);
        // The flags stand in the order a, c, d. The moved messages are marked but keep their
        // records, so there are still three.
        EXPECT_EQ(deleted, (std::vector<bool>{true, true, false}));
        EXPECT_TRUE(platform::dir_search(sys.settings.inbound + "*").empty());
    }
}

// An area of 65,535 messages takes no more: the packet stays, and its other messages are
// not stored twice by the rerun.
TEST(BrevutilImportFaults, a_full_area_takes_no_more_and_keeps_the_packet) {
    MailSystem sys;
    std::string config = write_config(sys);
    std::string data = msgbase::header_file_name(sys.settings.message_path, 2);
    const auto full_size = std::uintmax_t{msgbase::most_area_messages} * 190;
    // resize_file works on an existing file, so an empty one is made first. It then grows with
    // zero bytes to 65,535 records of 190 bytes, or 12,451,650 bytes, without storing that many
    // messages one by one.
    ASSERT_TRUE(platform::write_whole_file(data, ""));
    std::filesystem::resize_file(data, full_size);
    std::string packet = sys.settings.inbound + "4e2f0a1b.pkt";
    // The netmail stands between two messages for the full area, so it shows that the first
    // failure does not stop the rest of the packet.
    ASSERT_TRUE(platform::write_whole_file(
        packet,
        packet_of({echo("FIDO.CHAT", "one"), netmail(2, "net"), echo("FIDO.CHAT", "two")})));
    for (int run = 0; run < 2; ++run) {
        Printed r = brevutil_printed(config, "import");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("Area #2 is full (65535 msgs); packet kept"), std::string::npos)
            << r.out;
        // The limit has to be noticed before anything is written; a failed write would be reported
        // with other words.
        EXPECT_EQ(r.out.find("Can't write"), std::string::npos) << r.out;
        EXPECT_TRUE(platform::file_exists(packet));
        // An unchanged size shows that no record, not even part of one, was added to the full
        // area.
        EXPECT_EQ(platform::file_size(data), full_size);
        // The packet is read in both runs, yet the netmail may be there just once.
        EXPECT_EQ(subjects(sys, 1), Subjects{"net"});
    }
}

TEST(BrevutilImportFaults, inbound_faults_are_said_and_fail_the_pass) {
    struct Case {
        const char *what;
        const char *more_config;
        void (*spoil)(const MailSystem &sys);
        const char *said;
        bool stores; // the packet beside the fault is still imported
    };
    // The fault in the first case takes the packet away together with the folder, so nothing can
    // be stored. In the other two the good packet is imported and the run still ends with 1. A
    // folder called MSGIDS.DUP blocks the writing of the file with that name.
    for (const auto &c : {
             Case{"no inbound folder", "",
                  [](const MailSystem &s) { std::filesystem::remove_all(s.settings.inbound); },
                  "not found; nothing imported", false},
             Case{"a folder named like a packet", "",
                  [](const MailSystem &s) {
                      (void)platform::make_directory(s.settings.inbound + "0000beef.PKT");
                  },
                  "0000beef.PKT is not a packet file; left alone", true},
             Case{"an unwritable duplicate record", "DUPES 10\n",
                  [](const MailSystem &s) {
                      (void)platform::make_directory(s.settings.message_path + "MSGIDS.DUP");
                  },
                  "Can't write", true},
         }) {
        MailSystem sys;
        std::string config = write_config(sys, c.more_config);
        RawMessage m = echo("FIDO.CHAT", "one");
        // The message needs a MSGID so that the case with DUPES has something to record.
        m.text += "\x01MSGID: 1:100/1 0badc0de\r";
        (void)platform::write_whole_file(sys.settings.inbound + "4e2f0a1b.pkt", packet_of({m}));
        // The fault must come after the packet is written, since one of the cases removes the
        // folder it lies in.
        c.spoil(sys);
        Printed r = brevutil_printed(config, "import");
        EXPECT_EQ(r.status, 1) << c.what << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.what << r.out;
        EXPECT_EQ(sys.headers(2).size(), c.stores ? 1u : 0u) << c.what;
        // Where nothing is stored the folder was removed, so this fails if the import made it
        // again.
        EXPECT_FALSE(platform::dir_exists(sys.settings.inbound) && !c.stores) << c.what;
    }
}

// A bundle whose name starts with "-" would reach the archiver as an option.
TEST(BrevutilImportFaults, unarc_gets_a_dash_name_as_a_path) {
    MailSystem sys;
    std::string config = write_config(sys);
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "-x.TH0", "bundle"));
    ASSERT_TRUE(
        platform::write_whole_file(sys.root + "UNARC.BAT", "printf '%s\\n' \"$1\" > unarc.txt\n"));
    Printed r = brevutil_printed(config, "import");
    EXPECT_EQ(r.status, 0) << r.out;
    // The "./" in front makes the name a path to the same file that no longer begins with a dash.
    // The result is looked for in the root folder, so the script has to run there.
    EXPECT_EQ(platform::read_whole_file(sys.root + "unarc.txt").value_or(""), "./-x.TH0\n");
}

} // namespace
