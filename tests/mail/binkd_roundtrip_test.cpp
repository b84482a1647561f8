// End to end through a real mailer: node A exports with brevutil, binkd carries A's
// outbound to node B over loopback, B imports with brevutil, and every stored message is
// compared field by field. Skipped only when binkd is not installed.
#include "mail_fixture.h"
#include "msgbase/message_base.h"
#include "msgbase/new_message.h"
#include "platform/environment.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace mailtest;
using msgbase::MessageHeader;

namespace {

std::string find_binkd() {
    if (auto p = platform::find_on_path("binkd"))
        return *p;
    for (const char *dir : {"/usr/sbin/", "/usr/local/sbin/", "/sbin/"}) {
        std::string p = std::string(dir) + "binkd";
        if (access(p.c_str(), X_OK) == 0)
            return p;
    }
    return {};
}

int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    close(fd);
    return ntohs(a.sin_port);
}

bool port_answers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

pid_t start(const std::vector<std::string> &argv) {
    pid_t pid = fork();
    if (pid == 0) {
        // binkd's console lines (its log goes to its log file) would clutter the test output.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Waits up to the limit; -1 when the process is still running.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (std::chrono::steady_clock::now() > until)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (wait_for(pid, std::chrono::seconds(5)) < 0) {
        kill(pid, SIGKILL);
        (void)wait_for(pid, std::chrono::seconds(5));
    }
}

// Stops what it started, also when an assertion leaves the test early.
struct Processes {
    std::vector<pid_t> pids;
    ~Processes() {
        for (auto it = pids.rbegin(); it != pids.rend(); ++it)
            stop(*it);
    }
};

struct Node {
    std::string dir;
    std::string address_lines;
    int port = 0;
};

std::string binkd_config(const Node &self, const std::string &addresses,
                         const std::vector<std::string> &node_lines) {
    std::string c = "log " + self.dir + "binkd.log\nloglevel 4\nconlog 0\n";
    c += "domain fidonet " + self.dir + "outb 1\n";
    c += "address " + addresses + "\n";
    c += "sysname \"test\"\nlocation \"loopback\"\nsysop \"test\"\nnodeinfo 115200,TCP,BINKP\n";
    c += "iport " + std::to_string(self.port) + "\nbindaddr 127.0.0.1\n";
    c += "pid-file " + self.dir + "binkd.pid\n";
    // One call at a time: parallel calls to B's two addresses lock each other out, and the
    // first session carries the mail of both.
    c += "maxclients 1\n";
    c += "inbound " + self.dir + "in\ntemp-inbound " + self.dir + "tmp\n";
    for (const auto &n : node_lines)
        c += n + "\n";
    return c;
}

std::string brevora_config(const std::string &dir, const std::vector<std::string> &addresses) {
    std::string c = "ALIAS Sysop\nUSERNUMBER 1\n";
    for (const auto &a : addresses)
        c += "ADDRESS " + a + "\n";
    c += "PATH " + dir + "base/\nINBOUND " + dir + "in/\nOUTBOUND " + dir + "outb/\n";
    c += "MSGAREAS " + dir + "areas.mrb\nNETBOARD 1\n";
    return c;
}

struct Sent {
    std::uint16_t area;
    MessageHeader header;
    std::string text;
};

MessageHeader netmail(std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                      const std::string &subj, std::uint16_t attr, std::uint16_t attr2) {
    MessageHeader h;
    h.from = "Alice Sender";
    h.to = "Bob Receiver";
    h.subj = subj;
    h.orig_zone = 1;
    h.orig_net = 100;
    h.orig_node = 1;
    h.dest_zone = zone;
    h.dest_net = net;
    h.dest_node = node;
    h.attr = static_cast<std::uint16_t>(msgbase::attr_local | msgbase::attr_private | attr);
    h.attr2 = static_cast<std::uint16_t>(msgbase::attr2_net | attr2);
    return h;
}

std::string net_text(const MessageHeader &h, const std::string &body) {
    char lines[160];
    std::snprintf(lines, sizeof lines,
                  "\x01INTL %u:%u/%u 1:100/1\r\x01MSGID: 1:100/1 %08x\r"
                  "\x01MSGTO: %u:%u/%u\r",
                  unsigned{h.dest_zone}, unsigned{h.dest_net}, unsigned{h.dest_node},
                  static_cast<unsigned>(std::hash<std::string>{}(h.subj) & 0xffffffffu),
                  unsigned{h.dest_zone}, unsigned{h.dest_net}, unsigned{h.dest_node});
    return lines + body;
}

std::vector<Sent> write_node_a_base(const std::string &a, const std::string &attach) {
    using namespace msgbase;
    std::vector<Sent> sent;
    auto add_net = [&](MessageHeader h, const std::string &body) {
        sent.push_back({1, h, net_text(h, body)});
    };
    // The order makes each flavour open its own packet: a message shares the open packet
    // only with the one before it to the same address.
    add_net(netmail(1, 100, 2, "normal", 0, 0), "Plain netmail.\r");
    add_net(netmail(2, 200, 2, "other zone", 0, 0), "Netmail to zone 2.\r");
    add_net(netmail(1, 100, 2, "crash", attr_crash, 0), "Crash netmail.\r");
    add_net(netmail(2, 200, 2, "FILES.LST", attr_freq, 0), "Please send the list.\r");
    add_net(netmail(1, 100, 2, "hold", 0, attr2_hold), "Held netmail.\r");
    add_net(netmail(2, 200, 2, attach, attr_file, 0), "A file for you.\r");
    MessageHeader echo = netmail(1, 100, 2, "echo subject", 0, 0);
    echo.to = "All";
    echo.attr2 = attr2_echo;
    sent.push_back({2, echo,
                    "\x01MSGID: 1:100/1 00000001\rEcho text line one.\rLine two.\r--- test\r"
                    " * Origin: Node A (1:100/1)\r"});
    platform::LocalTime now{2026, 3, 5, 14, 7, 9, 4, 0};
    for (auto &s : sent)
        EXPECT_GT(append_message(a + "base/", s.area, s.header, s.text, now), 0);
    return sent;
}

std::vector<MessageHeader> headers_of(const std::string &base, std::uint16_t area) {
    std::vector<MessageHeader> out;
    auto data = platform::read_whole_file(msgbase::header_file_name(base, area));
    for (std::size_t at = 0; data && at + 190 <= data->size(); at += 190)
        out.push_back(
            msgbase::header_decode(reinterpret_cast<const unsigned char *>(data->data()) + at));
    return out;
}

std::string text_of(const std::string &base, std::uint16_t area, const MessageHeader &h) {
    auto data = platform::read_whole_file(msgbase::text_file_name(base, area));
    if (!data || h.text_offset >= data->size())
        return {};
    std::string t = data->substr(h.text_offset, h.text_length);
    return t.substr(0, t.find('\0'));
}

int brevutil(const std::string &config, const char *command) {
    return platform::run_program(std::string(BREVORA_BIN_DIR) + "/brevutil",
                                 {"--config", config, command});
}

void compare(const Sent &s, const MessageHeader &a, const MessageHeader &b,
             const std::string &b_text) {
    SCOPED_TRACE(s.header.subj);
    EXPECT_EQ(b.from, a.from);
    EXPECT_EQ(b.to, a.to);
    EXPECT_EQ(b.subj, a.subj);
    EXPECT_EQ(b.date, a.date);
    EXPECT_EQ(b.orig_zone, a.orig_zone);
    EXPECT_EQ(b.orig_net, a.orig_net);
    EXPECT_EQ(b.orig_node, a.orig_node);
    EXPECT_EQ(b.orig_point, a.orig_point);
    EXPECT_EQ(b.dest_net, a.dest_net);
    EXPECT_EQ(b.dest_node, a.dest_node);
    EXPECT_EQ(b.dest_point, a.dest_point);
    bool echo = s.area == 2;
    if (!echo) {
        EXPECT_EQ(b.dest_zone, a.dest_zone);
    }
    std::uint16_t want_attr = a.attr & ~(msgbase::attr_sent | msgbase::attr_local);
    if (echo)
        want_attr |= msgbase::attr_orphan;
    EXPECT_EQ(b.attr, want_attr);
    EXPECT_EQ(b.attr2, echo ? msgbase::attr2_echo : msgbase::attr2_net);
    EXPECT_EQ(b_text, s.text);
    EXPECT_EQ(b.text_length, b_text.size() + 1);
}

TEST(BinkdRoundTrip, carries_exported_mail_to_the_other_node) {
    std::string binkd = find_binkd();
    if (binkd.empty())
        GTEST_SKIP() << "binkd is not installed";
    MailSystem tmp; // owns the temporary directory
    std::string a = tmp.root + "a/", b = tmp.root + "b/";
    for (const std::string &d : {a, b})
        for (const char *sub : {"", "in", "outb", "tmp", "base", "files"})
            ASSERT_TRUE(platform::make_directory(d + sub));
    Node na{a, "", free_port()}, nb{b, "", free_port()};
    ASSERT_GT(na.port, 0);
    ASSERT_GT(nb.port, 0);
    std::string host_b = "127.0.0.1:" + std::to_string(nb.port);
    ASSERT_TRUE(platform::write_whole_file(
        a + "binkd.cfg", binkd_config(na, "1:100/1@fidonet",
                                      {"node 1:100/2@fidonet " + host_b + " -",
                                       "node 2:200/2@fidonet " + host_b + " -"})));
    ASSERT_TRUE(platform::write_whole_file(
        b + "binkd.cfg",
        binkd_config(nb, "1:100/2@fidonet 2:200/2@fidonet",
                     {"node 1:100/1@fidonet 127.0.0.1:" + std::to_string(na.port) + " -"})));
    ASSERT_TRUE(
        platform::write_whole_file(a + "brevora.cfg", brevora_config(a, {"1:100/1@fidonet"})));
    ASSERT_TRUE(platform::write_whole_file(
        b + "brevora.cfg", brevora_config(b, {"1:100/2@fidonet", "2:200/2@fidonet"})));
    const std::string areas = "Net mail,32 0 1 0 0\nFIDO.CHAT,16 0 2 0 0\n";
    ASSERT_TRUE(platform::write_whole_file(a + "areas.mrb", areas));
    ASSERT_TRUE(platform::write_whole_file(b + "areas.mrb", areas));
    std::string attach = a + "files/att.txt";
    ASSERT_TRUE(platform::write_whole_file(attach, "attached file contents\n"));

    std::vector<Sent> sent = write_node_a_base(a, attach);
    ASSERT_EQ(brevutil(a + "brevora.cfg", "export"), 0);
    for (const char *f :
         {"outb/00640002.OUT", "outb/00640002.CUT", "outb/00640002.HUT", "outb.002/00c80002.OUT",
          "outb.002/00c80002.REQ", "outb.002/00c80002.FLO"})
        EXPECT_TRUE(platform::file_exists(a + f)) << f;

    Processes procs;
    procs.pids.push_back(start({binkd, "-s", b + "binkd.cfg"}));
    for (int i = 0; i < 250 && !port_answers(nb.port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(port_answers(nb.port)) << "binkd B did not start listening";
    pid_t poll = start({binkd, "-p", "-P", "1:100/2@fidonet", a + "binkd.cfg"});
    procs.pids.push_back(poll);
    int rc = wait_for(poll, std::chrono::seconds(60));
    if (rc >= 0)
        procs.pids.pop_back();
    ASSERT_GE(rc, 0) << "the poll did not finish";
    stop(procs.pids.front());
    procs.pids.clear();

    auto inbound = platform::dir_search(b + "in/*.pkt");
    EXPECT_EQ(inbound.size(), 4u) << platform::read_whole_file(a + "binkd.log").value_or("")
                                  << platform::read_whole_file(b + "binkd.log").value_or("");
    for (const auto &p : inbound)
        EXPECT_EQ(p.name, platform::dir_search(b + "in/" + p.name).front().name);
    EXPECT_EQ(platform::read_whole_file(b + "in/att.txt").value_or(""), "attached file contents\n");
    auto req = platform::dir_search(b + "in/*.req");
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(platform::read_whole_file(b + "in/" + req[0].name).value_or(""), "FILES.LST\n");

    ASSERT_EQ(brevutil(b + "brevora.cfg", "import"), 0);
    EXPECT_TRUE(platform::dir_search(b + "in/*.pkt").empty());
    for (std::uint16_t area : {1, 2}) {
        auto ha = headers_of(a + "base/", area);
        auto hb = headers_of(b + "base/", area);
        ASSERT_EQ(hb.size(), ha.size()) << "area " << area;
        for (const auto &s : sent) {
            if (s.area != area)
                continue;
            auto in_a = std::find_if(ha.begin(), ha.end(), [&](const MessageHeader &h) {
                return h.subj == s.header.subj;
            });
            auto in_b = std::find_if(hb.begin(), hb.end(), [&](const MessageHeader &h) {
                return h.subj == s.header.subj;
            });
            ASSERT_NE(in_a, ha.end()) << s.header.subj;
            ASSERT_NE(in_b, hb.end()) << s.header.subj;
            EXPECT_TRUE(in_a->attr2 & msgbase::attr2_scanned);
            compare(s, *in_a, *in_b, text_of(b + "base/", area, *in_b));
        }
    }
}

} // namespace
