// Round trips through an independent tosser (crashmail) acting as our hub 2:250/3 with a
// second link 2:250/9: it tosses and forwards the echomail we export, and we import the
// echomail and netmail it sends us. Skipped only when crashmail is not installed.
#include "brevutil_run.h"
#include "mail_fixture.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

using namespace mailtest;

namespace {

// Looks in /usr/bin first and returns an empty string when neither folder has the program; the
// tests then skip.
std::string find_program(const std::string &name) {
    for (const char *dir : {"/usr/bin/", "/usr/local/bin/"})
        if (platform::file_exists(dir + name))
            return dir + name;
    return {};
}

// Keeps the other system's folders below the test's root. A test puts packets into its folders,
// calls run(), and reads the outcome from log(), the message folders and packets_for().
struct Hub {
    std::string dir;
    std::string prefs;

    explicit Hub(const std::string &root) : dir(root + "hub/") {
        // The empty name comes first because it makes the hub folder itself, in which the others
        // are created. The checks are EXPECT since the fatal ASSERT form cannot be used in a
        // constructor.
        for (const char *sub : {"", "in", "outb", "tmp", "pkt", "written", "net", "bad", "chat"})
            EXPECT_TRUE(platform::make_directory(dir + sub));
        prefs = dir + "crashmail.prefs";
        const std::string q = "\"";
        // The hub is 2:250/3 and exports FIDO.CHAT to 2:250/5, which is our node, and to 2:250/9,
        // the other link. The tests rely on these addresses for the flow file names and the
        // SEEN-BY and PATH lines.
        EXPECT_TRUE(platform::write_whole_file(
            prefs,
            "SYSOP \"Hub Sysop\"\nLOGFILE " + q + dir + "log" + q + "\nLOGLEVEL 6\nDUPEFILE " + q +
                dir + "dupes" + q + " 200\nDUPEMODE BAD\nLOOPMODE LOG+BAD\nCHECKSEENBY\nINBOUND " +
                q + dir + "in" + q + "\nOUTBOUND " + q + dir + "outb" + q + "\nTEMPDIR " + q + dir +
                "tmp" + q + "\nCREATEPKTDIR " + q + dir + "pkt" + q + "\nPACKETDIR " + q + dir +
                "pkt" + q + "\nSTATSFILE " + q + dir + "stats" + q +
                "\nAKA 2:250/3.0\nDOMAIN \"fidonet\"\n"
                "NODE 2:250/5.0 \"\" \"\" PACKNETMAIL\nNODE 2:250/9.0 \"\" \"\" PACKNETMAIL\n"
                "NETMAIL \"NETMAIL\" 2:250/3.0 MSG " +
                q + dir + "net" + q + "\nAREA \"BAD\" 2:250/3.0 MSG " + q + dir + "bad" + q +
                "\nAREA \"FIDO.CHAT\" 2:250/3.0 MSG " + q + dir + "chat" + q +
                "\nEXPORT 2:250/5.0 2:250/9.0\n"
                "ROUTE \"2:250/5.0\" \"2:250/5.0\" 2:250/3.0\n"));
    }

    // `args` goes into the shell command as it is, so a caller must quote paths in it. The printed
    // output is replaced on each run.
    int run(const std::string &crashmail, const std::string &args) const {
        return platform::run_program("bash",
                                     {"-c", platform::shell_quote(crashmail) + " SETTINGS " +
                                                platform::shell_quote(prefs) + " " + args + " > " +
                                                platform::shell_quote(dir + "printed") + " 2>&1"});
    }

    std::string log() const {
        return platform::read_whole_file(dir + "log").value_or("") +
               platform::read_whole_file(dir + "printed").value_or("");
    }

    // The packets the hub queued for a link, through the link's flow file.
    std::vector<std::string> packets_for(const std::string &flow_name) const {
        std::vector<std::string> out;
        std::string flow = platform::read_whole_file(dir + "outb/" + flow_name).value_or("");
        for (std::size_t at = 0; at < flow.size();) {
            // A last line without a newline ends at the end of the file, as min() replaces the
            // npos of the failed search.
            std::size_t end = std::min(flow.find('\n', at), flow.size());
            std::string name = flow.substr(at, end - at);
            at = end + 1;
            if (!name.empty() && name.back() == '\r')
                name.pop_back();
            // In a flow file a leading ^ or # tells the mailer what to do with the file once sent
            // and is not part of its name, so ^/x/a.pkt is read as /x/a.pkt.
            if (!name.empty() && (name[0] == '^' || name[0] == '#'))
                name.erase(0, 1);
            // A packet that cannot be read is still listed, as an empty string, so it counts
            // towards the number of packets and fails the checks on content.
            if (!name.empty())
                out.push_back(platform::read_whole_file(name).value_or(""));
        }
        return out;
    }
};

std::string node_config(const MailSystem &sys) {
    std::string config = write_config(sys);
    std::string cfg = platform::read_whole_file(config).value_or("");
    // 23 is the length of the address line as write_config writes it. If that line changes there,
    // the search finds nothing and replace() throws, so the two must be kept in step.
    cfg.replace(cfg.find("ADDRESS 1:100/2@fidonet"), 23, "ADDRESS 2:250/5@fidonet");
    EXPECT_TRUE(platform::write_whole_file(config, cfg));
    return config;
}

// Our message is exported by the real binary, the packet is copied into the hub's inbound folder,
// and the hub's toss is judged by its log, its message folders and the packet it queues for the
// other link.
TEST(CrashmailRoundTrip, the_hub_tosses_and_forwards_our_echomail_without_dupe_or_loop) {
    std::string crashmail = find_program("crashmail");
    if (crashmail.empty())
        GTEST_SKIP() << "crashmail is not installed";
    MailSystem sys;
    std::string config = node_config(sys);
    Hub hub(sys.root);
    msgbase::MessageHeader h;
    h.from = "Bob Receiver";
    h.to = "All";
    h.subj = "To the hub";
    h.orig_zone = 2;
    h.orig_net = 250;
    h.orig_node = 5;
    h.dest_zone = 2;
    h.dest_net = 250;
    h.dest_node = 3;
    // The export looks for local mail, and area 2 is FIDO.CHAT in the table that write_config
    // makes.
    h.attr = msgbase::attr_local;
    h.attr2 = msgbase::attr2_echo;
    ASSERT_GT(
        test_support::append_message(sys.settings.message_path, 2, h,
                                     "\x01MSGID: 2:250/5 1234abcd\rEcho from node five.\r--- test\r"
                                     " * Origin: Node five (2:250/5)\r",
                                     platform::LocalTime{2024, 6, 3, 9, 8, 7, 1, 0}),
        0);
    Printed r = brevutil_printed(config, "export");
    ASSERT_EQ(r.status, 0) << r.out;
    // Net 250 is 00fa in hex, so this is the packet for 250/3, the hub.
    auto packet = platform::read_whole_file(sys.settings.outbound + "00fa0003.OUT");
    ASSERT_TRUE(packet) << r.out;
    ASSERT_TRUE(platform::write_whole_file(hub.dir + "in/5a6b7c8d.pkt", *packet));

    ASSERT_EQ(hub.run(crashmail, "TOSS"), 0) << hub.log();
    std::string log = hub.log();
    EXPECT_NE(log.find("Duplicate messages:      0"), std::string::npos) << log;
    EXPECT_NE(log.find("Bad messages:      0"), std::string::npos) << log;
    // The log's summary may look right while a single message was refused, so the words of such
    // complaints are searched for as well.
    for (const char *complaint : {"loop", "Loop", "Dupe", "dupe message"})
        EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << "\n" << log;
    EXPECT_EQ(platform::dir_search(hub.dir + "chat/*.msg").size(), 1u) << log;
    EXPECT_TRUE(platform::dir_search(hub.dir + "bad/*.msg").empty()) << log;
    // Forwarded to the other link with both our lines extended, and not back to us.
    auto packets = hub.packets_for("00fa0009.flo");
    ASSERT_EQ(packets.size(), 1u) << log;
    const std::string &forwarded = packets[0];
    // SEEN-BY lists the nodes of net 250 in order: the hub, us and the link the message goes to.
    // PATH shows the way taken, first 5 and then 3, with the net written once.
    expect_in_order(forwarded, {"AREA:FIDO.CHAT\r", "Echo from node five.\r",
                                " * Origin: Node five (2:250/5)\r", "SEEN-BY: 250/3 5 9\r",
                                "\x01PATH: 250/5 3\r"});
    EXPECT_FALSE(platform::file_exists(hub.dir + "outb/00fa0005.flo")) << log;

    // The same packet again is a dupe: the first toss was clean for a reason.
    ASSERT_TRUE(platform::write_whole_file(hub.dir + "in/5a6b7c8e.pkt", *packet));
    ASSERT_EQ(hub.run(crashmail, "TOSS"), 0) << hub.log();
    EXPECT_NE(hub.log().find("Duplicate messages:      1"), std::string::npos) << hub.log();
}

TEST(CrashmailRoundTrip, we_import_the_echomail_and_netmail_the_hub_sends_us) {
    std::string crashmail = find_program("crashmail"), crashwrite = find_program("crashwrite");
    if (crashmail.empty() || crashwrite.empty())
        GTEST_SKIP() << "crashmail is not installed";
    MailSystem sys;
    std::string config = node_config(sys);
    Hub hub(sys.root);
    // Echomail for the area and netmail the hub routes to us, as the other link writes them.
    for (const std::string &what :
         {std::string("TONAME All TOADDR 2:250/3 SUBJECT 'From link' AREA FIDO.CHAT "
                      "ORIGIN 'Link nine'"),
          std::string("TONAME 'Bob Receiver' TOADDR 2:250/5 PKTTOADDR 2:250/3 "
                      "SUBJECT Private")}) {
        ASSERT_TRUE(platform::write_whole_file(hub.dir + "text.txt", "Hello from link nine.\n"));
        ASSERT_EQ(
            platform::run_program(
                "bash", {"-c", platform::shell_quote(crashwrite) + " DIR " +
                                   platform::shell_quote(hub.dir + "written") +
                                   " FROMNAME 'Carl Link' FROMADDR 2:250/9 " + what + " TEXT " +
                                   platform::shell_quote(hub.dir + "text.txt") + " > /dev/null"}),
            0);
    }
    // One toss: the hub names its packets by the second, so two runs could share a name.
    ASSERT_EQ(platform::dir_search(hub.dir + "written/*.pkt").size(), 2u);
    ASSERT_EQ(hub.run(crashmail, "TOSSDIR " + platform::shell_quote(hub.dir + "written")), 0)
        << hub.log();
    auto packets = hub.packets_for("00fa0005.flo");
    ASSERT_FALSE(packets.empty()) << hub.log();
    // The index becomes the eighth character of the name, as in 6a7b8c90.pkt and 6a7b8c91.pkt, so
    // several packets do not overwrite each other.
    for (std::size_t i = 0; i < packets.size(); ++i)
        ASSERT_TRUE(platform::write_whole_file(
            sys.settings.inbound + "6a7b8c9" + std::to_string(i) + ".pkt", packets[i]));

    Printed r = brevutil_printed(config, "import");
    ASSERT_EQ(r.status, 0) << r.out;
    auto headers = sys.headers(2);
    ASSERT_EQ(headers.size(), 1u) << r.out;
    const auto &h = headers[0];
    EXPECT_EQ(h.from, "Carl Link");
    EXPECT_EQ(h.to, "All");
    EXPECT_EQ(h.subj, "From link");
    // The origin must be the writer at 2:250/9, not the hub at 2:250/3 that made the packet.
    EXPECT_EQ(h.orig_zone, 2);
    EXPECT_EQ(h.orig_net, 250);
    EXPECT_EQ(h.orig_node, 9);
    EXPECT_EQ(h.orig_point, 0);
    EXPECT_EQ(h.attr, msgbase::attr_orphan);
    EXPECT_EQ(h.attr2, msgbase::attr2_echo);
    std::string text = sys.stored_text(2, h);
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the text begins with the MSGID line.
    EXPECT_EQ(text.rfind("\x01MSGID: 2:250/9.0 ", 0), 0u) << text;
    // The SEEN-BY line goes, the PATH stays.
    const std::string tail = "\rHello from link nine.\r--- CrashWrite";
    // PATH names just the hub, where the message entered the area; the import has not added our
    // node.
    expect_in_order(text, {tail, " * Origin: Link nine (2:250/9.0)\r\x01PATH: 250/3\r"});
    EXPECT_EQ(text.find("SEEN-BY"), std::string::npos) << text;
    // The check in order allows more text after the PATH line, and this one rules it out.
    EXPECT_TRUE(text.ends_with(" * Origin: Link nine (2:250/9.0)\r\x01PATH: 250/3\r")) << text;

    auto net = sys.headers(1);
    ASSERT_EQ(net.size(), 1u) << r.out;
    EXPECT_EQ(net[0].from, "Carl Link");
    EXPECT_EQ(net[0].to, "Bob Receiver");
    EXPECT_EQ(net[0].subj, "Private");
    EXPECT_EQ(net[0].orig_zone, 2);
    EXPECT_EQ(net[0].orig_net, 250);
    EXPECT_EQ(net[0].orig_node, 9);
    EXPECT_EQ(net[0].dest_net, 250);
    EXPECT_EQ(net[0].dest_node, 5);
    EXPECT_EQ(net[0].attr2, msgbase::attr2_net);
    EXPECT_EQ(net[0].attr, msgbase::attr_private) << r.out;
    // INTL gives the destination before the origin. The Via line has to follow the text at once,
    // which shows that the message passed through the hub.
    expect_in_order(sys.stored_text(1, net[0]),
                    {"\x01INTL 2:250/5 2:250/9\r", "\x01MSGID: 2:250/9.0 ",
                     "\rHello from link nine.\r\x01Via 2:250/3 "});
}

} // namespace
