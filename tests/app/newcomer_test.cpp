// README's "Setting up a real system" followed as a newcomer would, command by command:
// init, an echo area, the check, binkd calling its boss, the toss, and the reader showing
// what came in. The boss is a second binkd on loopback with a packet waiting for the point.
#include "mail/packet_builder.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/binkd_pair.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::shell_quote;
using test_support::TempDir;

// What one shell command left behind: its exit code, and its stdout and stderr merged in the order
// they were written. The code starts at -1 so that an unfilled Outcome doesn't pass for success.
struct Outcome {
    int code = -1;
    std::string out;
};

// A command line in `dir` with HOME set, as typed at a shell prompt.
Outcome typed(const TempDir &home, const std::string &dir, const std::string &line) {
    // One file serves every call. The `>` below truncates it, so `out` holds the latest command's
    // output and not that of earlier steps.
    const std::string out = home.file("typed.out");
    Outcome o;
    // `line` goes in unquoted so that the shell expands `~` and handles quotes, while the paths
    // are quoted. HOME is exported first, which makes `~/bbs` land in the temp folder. The
    // redirections bind to the last command only, so `line` has to be a single command. Input from
    // /dev/null gives a command that prompts end-of-file instead of a hang.
    o.code = platform::run_command(
        "export HOME=" + shell_quote(home.path()) +
        " PATH=" + shell_quote(std::string(BREVORA_BIN_DIR) + ":/usr/bin:/bin") + " && cd " +
        shell_quote(dir) + " && " + line + " >" + shell_quote(out) + " 2>&1 </dev/null");
    o.out = platform::read_whole_file(out).value_or("");
    return o;
}

// What the boss 2:250/1 holds for its point 2:250/1.3: a netmail and an echo message.
std::string packet_for_the_point() {
    using namespace mailtest;
    // Both ends share 2:250/1, so in the header only dest_point tells the point from its boss.
    RawHeader h;
    h.orig_zone = h.dest_zone = 2;
    h.orig_net = h.dest_net = 250;
    h.orig_node = h.dest_node = 1;
    h.dest_point = 3;
    std::string pkt = raw_header(h);
    RawMessage net;
    net.orig_net = net.dest_net = 250;
    net.orig_node = net.dest_node = 1;
    net.from = "Boss Sysop";
    net.to = "Jane Doe";
    net.subj = "Welcome, point";
    net.date = "04 Jan 27  20:00:00";
    // INTL carries no point numbers, so TOPT 3 is what makes this 2:250/1.3 and not the boss
    // itself. Each \x01 must be followed by a letter outside A-F, or the compiler would read it as
    // part of the hex escape.
    net.text = "\x01INTL 2:250/1 2:250/1\r\x01TOPT 3\r\x01MSGID: 2:250/1 5a5a0001\r"
               "Welcome to the net, Jane.\r";
    // The copy keeps sender, date and net/node. The text is replaced whole, so INTL and TOPT don't
    // carry over into the echo message.
    RawMessage echo = net;
    echo.to = "All";
    echo.subj = "First echo";
    // The AREA line comes first and marks the message as echomail. Its tag has to match the area
    // added in step 2, and its MSGID differs from the netmail's.
    echo.text = "AREA:FIDOTEST\r\x01MSGID: 2:250/1 5a5a0002\rHello from the boss.\r--- \r"
                " * Origin: The boss (2:250/1)\rSEEN-BY: 250/1\r\x01PATH: 250/1\r";
    return pkt + raw_message(net) + raw_message(echo) + packet_end;
}

TEST(Newcomer, follows_readme_from_an_empty_folder_to_a_tossed_packet) {
    const std::string binkd = test_support::find_binkd();
    if (binkd.empty())
        GTEST_SKIP() << "binkd is not installed";
    if (!test_support::TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    TempDir home("newcomer");
    // The same folder as `~/bbs` in the init command. The trailing slash matters, since file names
    // are appended to it directly below.
    const std::string bbs = home.file("bbs/");

    // 1. A new message base.
    Outcome o = typed(home, home.path(),
                      "brevutil init ~/bbs --address 2:250/1.3@fidonet --name 'Jane Doe'");
    ASSERT_EQ(o.code, 0) << o.out;
    // 2. An echo area, by its tag.
    o = typed(home, bbs, "brevutil areas add FIDOTEST");
    ASSERT_EQ(o.code, 0) << o.out;
    // The new area's row has to carry the address given to init. Its number is 3, which the later
    // `headers 3` and `#3/FIDOTEST` rely on.
    EXPECT_NE(o.out.find("FIDOTEST,32792 0 3 0 0 x,x,x,x,2:250/1.3,"), std::string::npos) << o.out;
    o = typed(home, bbs, "brevutil areas list");
    EXPECT_NE(o.out.find("\tFIDOTEST\n"), std::string::npos) << o.out;
    // 3. The check finds nothing.
    o = typed(home, bbs, "brevutil config --check");
    EXPECT_EQ(o.code, 0) << o.out;

    // 4. binkd, configured as README shows, with the boss on loopback.
    const int port = test_support::free_port();
    ASSERT_GT(port, 0);
    const std::string boss = home.file("boss/");
    for (const std::string &d : {boss, boss + "in", boss + "tmp", boss + "outb",
                                 boss + "outb/00fa0001.pnt", bbs + "inbound/tmp"})
        ASSERT_TRUE(platform::make_directory(d)) << d;
    // The outbound names are in hex: 00fa is net 250 and 0001 is node 1, then 00000003 in the .pnt
    // folder is point 3. Any other name would leave the packet waiting for someone else.
    ASSERT_TRUE(platform::write_whole_file(boss + "outb/00fa0001.pnt/00000003.out",
                                           packet_for_the_point()));
    ASSERT_TRUE(platform::write_whole_file(
        boss + "binkd.cfg",
        test_support::binkd_config(boss, boss + "outb", 2, port, "2:250/1@fidonet",
                                   {"node 2:250/1.3@fidonet - SESSIONPASSWORD"})));
    // The point's inbound must be the folder that `brevutil import` reads, and the password must
    // equal the one in the boss's node line or the session is refused.
    ASSERT_TRUE(platform::write_whole_file(bbs + "binkd.cfg",
                                           "domain fidonet " + bbs +
                                               "outbound 2\n"
                                               "address 2:250/1.3@fidonet\n"
                                               "sysname \"Jane's point\"\nlocation \"Somewhere\"\n"
                                               "sysop \"Jane Doe\"\nnodeinfo 115200,TCP,BINKP\n"
                                               "log " +
                                               bbs +
                                               "binkd.log\n"
                                               "inbound " +
                                               bbs +
                                               "inbound\n"
                                               "temp-inbound " +
                                               bbs +
                                               "inbound/tmp\n"
                                               "node 2:250/1@fidonet 127.0.0.1:" +
                                               std::to_string(port) + " SESSIONPASSWORD\n"));
    test_support::Processes procs;
    procs.pids.push_back(test_support::start_quietly({binkd, "-s", boss + "binkd.cfg"}));
    // The poll below calls once, so the boss has to be accepting connections before it starts.
    ASSERT_TRUE(test_support::wait_until_listening(port)) << "the boss's binkd did not listen";
    ASSERT_EQ(
        test_support::run_poll(procs, {binkd, "-p", "-P", "2:250/1@fidonet", bbs + "binkd.cfg"}), 0)
        << platform::read_whole_file(bbs + "binkd.log").value_or("");
    // The .out file arrives under a .pkt name. Exactly one is expected, as both messages travel in
    // the same packet.
    ASSERT_EQ(platform::dir_search(bbs + "inbound/*.pkt").size(), 1u)
        << platform::read_whole_file(bbs + "binkd.log").value_or("");

    // 5. The toss, with its lines in the log.
    o = typed(home, bbs, "brevutil import");
    ASSERT_EQ(o.code, 0) << o.out;
    // An import that succeeds must also take the packet out of the inbound, or the next run would
    // find it again.
    EXPECT_TRUE(platform::dir_search(bbs + "inbound/*.pkt").empty());
    const std::string log = platform::read_whole_file(bbs + "brevora.log").value_or("");
    EXPECT_NE(log.find(" BREV  Begin, Brevora"), std::string::npos) << log;
    o = typed(home, bbs, "brevutil headers 3");
    EXPECT_NE(o.out.find("First echo"), std::string::npos) << o.out;
    o = typed(home, bbs, "brevutil export");
    EXPECT_EQ(o.code, 0) << o.out;

    // 6. The nodelist, compiled into the configured folder.
    ASSERT_TRUE(platform::write_whole_file(
        bbs + "NODELIST.123", ";A test nodelist\r\n"
                              "Zone,2,Europe,Somewhere,Zone_Coord,-Unpublished-,300,CM\r\n"
                              "Host,250,Net_250,Somewhere,Boss_Sysop,-Unpublished-,300,CM\r\n"
                              ",1,The_Boss,Somewhere,Boss_Sysop,-Unpublished-,300,CM\r\n"));
    // The list is named without a path because the command runs in `bbs`. In it, the line with an
    // empty first field is an ordinary node under Host 250 in Zone 2, so The_Boss is 2:250/1.
    o = typed(home, bbs, "brevutil nodelist compile NODELIST.123");
    EXPECT_EQ(o.code, 0) << o.out;
    o = typed(home, bbs, "brevutil nodelist users NODELIST.123");
    EXPECT_EQ(o.code, 0) << o.out;
    // Checked after both commands have run, and in the nodelist folder instead of beside the
    // source list.
    for (const char *f : {"QNL_IDX.BBS", "QNL_DAT.BBS", "FidoUser.LST"})
        EXPECT_TRUE(platform::file_exists(bbs + "nodelist/" + f)) << f;

    // And the reader shows both: the netmail in the start area, the echo message two
    // areas up.
    test_support::TmuxSession tmux("newcomer");
    // The reader doesn't go through typed(), so HOME and the working folder are set again here.
    ASSERT_TRUE(tmux.start("HOME=" + shell_quote(home.path()) + " TERM=xterm " +
                               shell_quote(std::string(BREVORA_BIN_DIR) + "/brevora"),
                           80, 24, bbs));
    // Keys are sent only once the menu is up; the same wait follows Escape below, before the area
    // is changed.
    ASSERT_TRUE(tmux.wait_for("[R]ead messages")) << tmux.screen();
    tmux.keys({"r"});
    EXPECT_TRUE(tmux.wait_for("Welcome to the net, Jane.")) << tmux.screen();
    EXPECT_TRUE(tmux.wait_for("Welcome, point")) << tmux.screen();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("[R]ead messages")) << tmux.screen();
    tmux.keys({"Left"});
    tmux.keys({"Left"});
    // Waiting for the area's name makes sure both Left presses have been handled, so that `r`
    // opens area 3 and not one passed on the way.
    ASSERT_TRUE(tmux.wait_for("#3/FIDOTEST")) << tmux.screen();
    tmux.keys({"r"});
    EXPECT_TRUE(tmux.wait_for("Hello from the boss.")) << tmux.screen();
}

} // namespace
