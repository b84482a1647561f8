// Round trips through an independent Internet gateway (ifgate): packets its `ifmail` and
// `ifnews` write from mail and news are imported by brevutil, and packets brevutil exports
// are turned into mail and news by its `iftoss`. The gateway delivers through scripts of the
// test's own that write files. Skipped only when the gateway's programs are absent.
#include "brevutil_run.h"
#include "mail_fixture.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace mailtest;

namespace {

// Passes messages between brevutil and the gateway's programs in both directions and compares
// headers, character sets and text on the far side. For import, Gateway::run feeds mail or news to
// ifmail or ifnews, collect_packets copies the resulting packets to the inbound, and brevutil
// tosses them into the message base. For export, stored messages go through brevutil, each packet
// is piped into iftoss, and the delivery scripts leave numbered files to read back. Both tests
// keep the gateway's files inside the MailSystem's scratch root, which has to be opened to other
// users before the gateway runs.
const std::string gate_dir = "/usr/lib/ifmail/";

// All three programs must be executable by the user running the tests. If one is not, both tests
// skip, even though each needs only some of them.
bool gateway_present() {
    for (const char *p : {"ifmail", "ifnews", "iftoss"})
        if (access((gate_dir + p).c_str(), X_OK) != 0)
            return false;
    return true;
}

// ifmail runs as the gateway's own user, so the scratch folders must be open to it.
void open_to_all(const std::string &dir) {
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0) << dir;
}

// Owns the gateway's whole setting under root/gate/: spool folders, delivery scripts, area table
// and configuration. The constructor uses EXPECT throughout because a fatal gtest assertion cannot
// return from a constructor, so a setup failure is recorded and the test goes on.
struct Gateway {
    std::string dir;
    std::string config;

    explicit Gateway(const std::string &root) : dir(root + "gate/") {
        EXPECT_TRUE(platform::make_directory(dir));
        // The empty entry stands for gate/ itself, so that it is opened along with its subfolders.
        for (const char *sub : {"", "outb", "in", "mail"}) {
            EXPECT_TRUE(platform::make_directory(dir + sub));
            open_to_all(dir + sub);
        }
        // The gateway hands mail and news to these instead of a mail or news system.
        const std::string deliver = "#!/bin/sh\nd=$(dirname \"$0\")/mail\n"
                                    "n=$(ls \"$d\" | wc -l)\n";
        // Both scripts number their file by how many are already in mail/, so they share one
        // sequence: a mail delivered first is mail.0 and the news after it is news.1. The To-Args
        // line keeps the recipients passed on the command line.
        EXPECT_TRUE(platform::write_whole_file(
            dir + "sendmail.sh", deliver + "{ echo \"To-Args: $*\"; cat; } > \"$d/mail.$n\"\n"));
        EXPECT_TRUE(
            platform::write_whole_file(dir + "rnews.sh", deliver + "cat > \"$d/news.$n\"\n"));
        // The gateway starts these as programs and may do so as another user, so they need the
        // execute bit for everyone.
        for (const char *s : {"sendmail.sh", "rnews.sh"})
            EXPECT_EQ(chmod((dir + s).c_str(), 0755), 0);
        // Pairs each echo tag with its newsgroup. Import uses it from group to tag, export from
        // tag to group.
        EXPECT_TRUE(platform::write_whole_file(
            dir + "Areas", "FIDO.CHAT fido.chat local\nFIDO.ENG fido.eng local\n"));
        config = dir + "config";
        // 2:250/2 is the gateway's own address: it shows up as the sender of imported messages and
        // is the destination of the exported ones.
        EXPECT_TRUE(platform::write_whole_file(
            config, "address 2:250/2@fidonet\noutbound " + dir + "outb\ninbound " + dir +
                        "in\nlogfile " + dir + "log\nerrfile " + dir + "err\ndebugfile " + dir +
                        "debug\nsendmail " + dir + "sendmail.sh\nrnews " + dir +
                        "rnews.sh\nareas " + dir + "Areas\ndatabase " + dir +
                        "db\nmyfqdn gate.example\n"));
    }

    // ifmail or ifnews with `args`, fed `input`.
    int run(const std::string &program, const std::string &args, const std::string &input) {
        std::string in = dir + "input.txt";
        EXPECT_TRUE(platform::write_whole_file(in, input));
        // A shell is needed for the input redirection. The paths are quoted, but args goes in as
        // it stands so that it can hold several arguments, which means callers must pass text that
        // is already fit for the shell.
        return platform::run_program("bash",
                                     {"-c", platform::shell_quote(gate_dir + program) + " -I " +
                                                platform::shell_quote(config) + " " + args + " < " +
                                                platform::shell_quote(in)});
    }

    // Used as the message of failed checks. A log that was not written reads as empty.
    std::string log() const {
        return platform::read_whole_file(dir + "log").value_or("") +
               platform::read_whole_file(dir + "err").value_or("");
    }
};

// Everything the gateway packed, moved into brevutil's inbound under distinct names.
void collect_packets(const std::string &from, const std::string &inbound) {
    int n = 0;
    // The gateway's home zone is 2, so packets for zone 1 land in the sibling outb.001. The
    // counter runs on across both folders, because two packets with the same name would otherwise
    // overwrite each other in the inbound.
    for (const char *sub : {"outb/", "outb.001/"})
        for (const auto &e : platform::dir_search(from + sub + "*.out")) {
            std::string name = "1b2c3d0" + std::to_string(n++) + ".pkt";
            auto bytes = platform::read_whole_file(from + sub + e.name);
            ASSERT_TRUE(bytes);
            ASSERT_TRUE(platform::write_whole_file(inbound + name, *bytes));
        }
}

std::string addresses_config(const MailSystem &sys) {
    std::string config = write_config(sys, "", "FIDO.ENG,16 0 3 0 0\n");
    std::string cfg = platform::read_whole_file(config).value_or("");
    // Makes this system answer to 2:250/5 as well, the address that the first mail and the news
    // are sent to.
    cfg += "ADDRESS 2:250/5@fidonet\n";
    EXPECT_TRUE(platform::write_whole_file(config, cfg));
    return config;
}

// Covers an encoded subject with an 8-bit body. The literal is split after \xdf because a hex
// escape would swallow the following e as another digit.
const std::string latin1_mail = "From: Jos Muller <jos@gate.example>\n"
                                "To: Bob Receiver <Bob.Receiver@f5.n250.z2.fidonet.org>\n"
                                "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=\n"
                                "Date: Tue, 5 Jan 2027 10:11:12 +0000\n"
                                "Message-ID: <m1@gate.example>\n"
                                "MIME-Version: 1.0\n"
                                "Content-Type: text/plain; charset=ISO-8859-1\n"
                                "Content-Transfer-Encoding: 8bit\n\n"
                                "Sch\xf6ne Gr\xfc\xdf"
                                "e.\n";

// Covers quoted-printable: =3D must become a plain equals sign, and the = at the line end must
// join the two lines. The date is an hour ahead of UTC, so 11:00 is expected as 10:00:00. The
// recipient is in zone 1, which makes this the mail that gets an INTL line.
const std::string qp_mail = "From: Anna Lind <anna@gate.example>\n"
                            "To: Bob Receiver <Bob.Receiver@f2.n100.z1.fidonet.org>\n"
                            "Subject: Quoted\n"
                            "Date: Tue, 5 Jan 2027 11:00:00 +0100\n"
                            "Message-ID: <m2@gate.example>\n"
                            "MIME-Version: 1.0\n"
                            "Content-Type: text/plain; charset=ISO-8859-1\n"
                            "Content-Transfer-Encoding: quoted-printable\n\n"
                            "Caf=E9 au lait, na=EFve =3D soft line=\n break.\n";

// The body arrives in KOI8-R and is expected in the message base as CP866, with a CHRS line saying
// so.
const std::string koi8_news = "Path: gate.example!not-for-mail\n"
                              "From: Ivan Petrov <ivan@gate.example>\n"
                              "Newsgroups: fido.chat\n"
                              "Subject: Privet\n"
                              "Date: Tue, 5 Jan 2027 12:30:00 +0000\n"
                              "Message-ID: <n1@gate.example>\n"
                              "MIME-Version: 1.0\n"
                              "Content-Type: text/plain; charset=KOI8-R\n"
                              "Content-Transfer-Encoding: 8bit\n\n"
                              "\xf0\xd2\xc9\xd7\xc5\xd4, \xcd\xc9\xd2!\n";

TEST(IfgateRoundTrip, gated_mail_and_news_import_with_their_senders_and_bytes) {
    if (!gateway_present())
        GTEST_SKIP() << "ifgate (ifmail, ifnews, iftoss) is not installed or not runnable";
    MailSystem sys;
    // This has to come before the gateway is used: gate/ lies under the root, and another user
    // cannot reach it without passing through.
    open_to_all(sys.root);
    std::string config = addresses_config(sys);
    Gateway gate(sys.root);
    ASSERT_EQ(gate.run("ifmail", "-r f5.n250.z2 Bob.Receiver@f5.n250.z2.fidonet.org", latin1_mail),
              0)
        << gate.log();
    ASSERT_EQ(gate.run("ifmail", "-r f2.n100.z1 Bob.Receiver@f2.n100.z1.fidonet.org", qp_mail), 0)
        << gate.log();
    ASSERT_EQ(gate.run("ifnews", "-r f5.n250.z2", koi8_news), 0) << gate.log();
    collect_packets(gate.dir, sys.settings.inbound);
    // Three messages make two packets: the first mail and the news are both for 2:250/5 and share
    // one, while the second mail goes to zone 1 in a packet of its own.
    ASSERT_EQ(platform::dir_search(sys.settings.inbound + "*.pkt").size(), 2u) << gate.log();
    Printed r = brevutil_printed(config, "import");
    ASSERT_EQ(r.status, 0) << r.out;

    // What one imported message must look like. The text pieces have to occur in the given order,
    // with other lines allowed between them.
    struct Want {
        std::uint16_t area;
        const char *from, *to, *subj, *date;
        std::uint16_t orig_zone, dest_net, dest_node;
        std::uint16_t attr, attr2;
        std::vector<std::string> text; // in this order
    };
    const std::uint16_t net = msgbase::attr2_net, echo = msgbase::attr2_echo;
    // In the news row the destination fields are mere fillers, since they are compared only for
    // area 1.
    for (const Want &w : {
             Want{1,
                  "Jos Muller",
                  "Bob Receiver",
                  "Gr\xfc\xdf"
                  "e",
                  "05 Jan 27  10:11:12",
                  0,
                  250,
                  5,
                  msgbase::attr_private,
                  net,
                  {"\x01MSGID: gate.example ",
                   "\x01"
                   "CHRS: LATIN-1 2\r",
                   "From: Jos Muller <jos@gate.example>\r\rSch\xf6ne Gr\xfc\xdf"
                   "e.\r"}},
             Want{1,
                  "Anna Lind",
                  "Bob Receiver",
                  "Quoted",
                  "05 Jan 27  10:00:00",
                  2,
                  100,
                  2,
                  msgbase::attr_private,
                  net,
                  {"\x01INTL 1:100/2 2:250/2\r",
                   "\x01"
                   "CHRS: LATIN-1 2\r",
                   "\rCaf\xe9 au lait, na\xefve = soft line break.\r"}},
             Want{2,
                  "Ivan Petrov",
                  "All",
                  "Privet",
                  "05 Jan 27  12:30:00",
                  0,
                  0,
                  0,
                  msgbase::attr_orphan,
                  echo,
                  {"\x01"
                   "CHRS: CP866\r",
                   "\r\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0!\r",
                   // the SEEN-BY line goes, the PATH stays
                   " * Origin: Unknown (2:250/2@fidonet)\r\x01PATH: 250/2\r"}},
         }) {
        SCOPED_TRACE(w.from);
        const msgbase::MessageHeader *found = nullptr;
        // Kept in a local because found points into it; searching a temporary list would leave the
        // pointer dangling.
        auto headers = sys.headers(w.area);
        for (const auto &h : headers)
            if (h.from == w.from)
                found = &h;
        ASSERT_NE(found, nullptr) << r.out;
        const auto &h = *found;
        EXPECT_EQ(h.to, w.to);
        EXPECT_EQ(h.subj, w.subj);
        EXPECT_EQ(h.date, w.date);
        // The gateway's MSGID names no address: the sender is the packed 250/2, its zone
        // only from INTL, which the gateway writes only for another zone.
        EXPECT_EQ(h.orig_zone, w.orig_zone);
        EXPECT_EQ(h.orig_net, 250);
        EXPECT_EQ(h.orig_node, 2);
        EXPECT_EQ(h.orig_point, 0);
        if (w.area == 1) {
            EXPECT_EQ(h.dest_zone, 0); // only a MSGTO line would give it
            EXPECT_EQ(h.dest_net, w.dest_net);
            EXPECT_EQ(h.dest_node, w.dest_node);
        }
        // The whole attribute words are compared, so a stray bit such as local or sent on an
        // imported message fails too.
        EXPECT_EQ(h.attr, w.attr);
        EXPECT_EQ(h.attr2, w.attr2);
        std::string text = sys.stored_text(w.area, h);
        expect_in_order(text, w.text);
        EXPECT_EQ(text.find("SEEN-BY"), std::string::npos) << text;
        // News must also end exactly with the origin and PATH lines, so nothing may be added after
        // them.
        if (w.area == 2) {
            EXPECT_TRUE(text.ends_with(w.text.back())) << text;
        }
    }
}

// What the gateway delivered: every file its sendmail and rnews scripts wrote.
std::string delivered(const Gateway &gate) {
    std::string all;
    // Each file is preceded by its name, to tell mail from news when a count does not match.
    for (const auto &e : platform::dir_search(gate.dir + "mail/*"))
        all += "=== " + e.name + "\n" +
               platform::read_whole_file(gate.dir + "mail/" + e.name).value_or("");
    return all;
}

TEST(IfgateRoundTrip, exported_netmail_and_echomail_are_delivered_as_mail_and_news) {
    if (!gateway_present())
        GTEST_SKIP() << "ifgate (ifmail, ifnews, iftoss) is not installed or not runnable";
    MailSystem sys;
    open_to_all(sys.root);
    std::string config = addresses_config(sys);
    Gateway gate(sys.root);
    // One message to export. The area decides its kind: 1 is netmail, 2 and 3 are echo areas that
    // become fido.chat and fido.eng.
    struct Out {
        std::uint16_t area;
        const char *from, *to, *subj, *text;
    };
    // The stored time has no zone. With iftoss run under TZ=UTC it must come back as Mon, 03 Jun
    // 2024 09:08:07 +0000, whatever the machine's own zone is.
    const platform::LocalTime when{2024, 6, 3, 9, 8, 7, 1, 0};
    // The first text opens with a To: line naming the Internet recipient, which the header's name
    // field cannot carry. The two echo texts declare different character sets, so that each needs
    // its own conversion.
    for (const Out &o : {
             Out{1, "Bob Receiver", "Jos Muller", "Netmail",
                 "\x01INTL 2:250/2 1:100/2\r\x01MSGID: 1:100/2 0badf00d\r\x01"
                 "CHRS: LATIN-1 2\r"
                 "To: jos@gate.example\r\rGr\xfc\xdf"
                 "e aus Fido.\r"},
             Out{2, "Bob Receiver", "All", "Cyrillic",
                 "\x01MSGID: 1:100/2 0badf00e\r\x01"
                 "CHRS: CP866 2\r"
                 "\x8f\xe0\xa8\xa2\xa5\xe2!\r--- test\r * Origin: Bob (1:100/2)\r"},
             Out{3, "Bob Receiver", "All", "Cafe",
                 "\x01MSGID: 1:100/2 0badf00f\r\x01"
                 "CHRS: CP437 2\r"
                 "Caf\x82 cr\x8ame.\r--- test\r * Origin: Bob (1:100/2)\r"},
         }) {
        msgbase::MessageHeader h;
        h.from = o.from;
        h.to = o.to;
        h.subj = o.subj;
        h.orig_zone = 1;
        h.orig_net = 100;
        h.orig_node = 2;
        h.dest_zone = 2;
        h.dest_net = 250;
        h.dest_node = 2;
        h.attr = msgbase::attr_local;
        h.attr2 = o.area == 1 ? msgbase::attr2_net : msgbase::attr2_echo;
        ASSERT_GT(test_support::append_message(sys.settings.message_path, o.area, h, o.text, when),
                  0);
    }
    Printed r = brevutil_printed(config, "export");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string all_out; // the packets tossed
    // Zone 2 packets lie in out.002, home zone packets in the outbound itself. The order matters:
    // the file names read below, mail.0 and news.1, hold only if the netmail is delivered first.
    for (const std::string &dir : {sys.root + "out.002/", sys.settings.outbound})
        for (const auto &e : platform::dir_search(dir + "*.OUT")) {
            int rc = platform::run_program(
                "bash", {"-c", "TZ=UTC " + platform::shell_quote(gate_dir + "iftoss") + " -I " +
                                   platform::shell_quote(gate.config) + " < " +
                                   platform::shell_quote(dir + e.name)});
            EXPECT_EQ(rc, 0) << e.name << gate.log();
            all_out += e.name + " ";
        }
    // With no packets the loop above would check nothing, so an export that wrote none has to fail
    // here.
    ASSERT_FALSE(all_out.empty()) << r.out;
    std::string mail = platform::read_whole_file(gate.dir + "mail/mail.0").value_or("");
    // Both articles are expected in this one file, one after the other.
    std::string news = platform::read_whole_file(gate.dir + "mail/news.1").value_or("");
    SCOPED_TRACE(gate.log());
    const std::string date = "Date: Mon, 03 Jun 2024 09:08:07 +0000\n";
    const std::string from = "From: Bob Receiver <Bob.Receiver@f2.n100.z1.fidonet.org>\n";
    expect_in_order(mail, {"To: jos@gate.example\n", from, date, "Subject: Netmail\n",
                           "Content-Type: text/plain; charset=iso-8859-1\n",
                           "\n\nGr\xfc\xdf"
                           "e aus Fido.\n"});
    // The last body line is 6 bytes long, so this demands that the mail ends right after it, with
    // no trailing lines added.
    EXPECT_EQ(mail.size(), mail.rfind("Fido.\n") + 6) << mail;
    // CP866 text must come out as KOI8-R, and the CP437 bytes \x82 and \x8a as \xe9 and \xe8 in
    // ISO-8859-1. The SEEN-BY and PATH values name both systems the article passed, 100/2 and
    // 250/2.
    expect_in_order(news,
                    {"Newsgroups: fido.chat\n", from, date, "Subject: Cyrillic\n",
                     "Content-Type: text/plain; charset=koi8-r\n", "X-FTN-SEEN-BY: 100/2 250/2\n",
                     "X-FTN-PATH: 100/2 250/2\n", "\n\n\xf0\xd2\xc9\xd7\xc5\xd4!\n",
                     // the second article
                     "Newsgroups: fido.eng\n", from, date, "Subject: Cafe\n",
                     "Content-Type: text/plain; charset=iso-8859-1\n",
                     "X-FTN-SEEN-BY: 100/2 250/2\n", "\n\nCaf\xe9 cr\xe8me.\n"});
    // One mail and one news file, nothing more: an additional delivery, such as a notice to the
    // sender, would raise the count.
    EXPECT_EQ(platform::dir_search(gate.dir + "mail/*").size(), 2u) << delivered(gate);
}

} // namespace
