// Exports killed at random moments while the mailer takes the packets between runs: every
// message reaches the mailer exactly once, and no empty or broken packet reaches it.
#include "child_run.h"
#include "mail/export.h"
#include "mail/packet.h"
#include "msgbase/batch_append.h"
#include "msgbase/new_message.h"
#include "platform/output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mail;
using namespace mailtest;

namespace {

// A local message with a MSGID of its own; echomail in area 2, netmail to nodes 5 to 7 in
// area 1, some of them asking for a file.
void store_numbered(const MailSystem &sys, int serial) {
    msgbase::MessageHeader h;
    h.from = "Alice";
    h.to = "Bob";
    h.subj = serial % 7 == 3 ? "FILES.ZIP" : "m" + std::to_string(serial);
    h.date = "01 Jan 26  12:00:00";
    h.orig_zone = h.dest_zone = 1;
    h.orig_net = h.dest_net = 100;
    h.orig_node = 2;
    h.attr = msgbase::attr_local;
    bool echo = serial % 3 == 0;
    h.attr2 = echo ? msgbase::attr2_echo : msgbase::attr2_net;
    if (!echo) {
        h.dest_node = static_cast<std::uint16_t>(5 + serial % 3);
        if (serial % 7 == 3)
            h.attr |= msgbase::attr_freq;
    }
    std::string text = "\x01MSGID: 1:100/2 " + std::to_string(100000 + serial) + "\r" +
                       std::string(300 + serial % 500, 'x') + "\r";
    h.text_length = static_cast<std::uint16_t>(text.size() + 1);
    ASSERT_GT(msgbase::append_one(sys.settings.message_path, echo ? 2 : 1, h, text), 0);
}

struct Mailer {
    std::map<std::string, int> msgids; // MSGID serial -> times sent
    int requests = 0;                  // request lines taken
    int packets = 0;
};

// What the mailer does between runs: takes every packet and flow file under its outbound
// name and deletes it. Staging files are not the mailer's.
void drain(const MailSystem &sys, Mailer &mailer) {
    for (const auto &e : platform::dir_search(sys.settings.outbound + "*.?UT")) {
        std::string name = sys.settings.outbound + e.name;
        auto data = platform::read_whole_file(name);
        ASSERT_TRUE(data);
        ASSERT_GE(data->size(), packet_header_size + 2) << e.name << " reached the outbound";
        EXPECT_EQ(data->substr(data->size() - 2), std::string(2, '\0')) << e.name;
        PacketStream s{*data, packet_header_size, false};
        PackedMessage m;
        while (read_packed_message(s, packet_buffer_max, false, m) == 0) {
            std::size_t at = m.text.find("\x01MSGID: 1:100/2 ");
            ASSERT_NE(at, std::string::npos);
            ++mailer.msgids[m.text.substr(at + 16, 6)];
        }
        ++mailer.packets;
        ASSERT_TRUE(platform::file_delete(name));
    }
    for (const auto &e : platform::dir_search(sys.settings.outbound + "*.REQ")) {
        std::string name = sys.settings.outbound + e.name;
        auto data = platform::read_whole_file(name);
        ASSERT_TRUE(data);
        for (char c : *data)
            mailer.requests += c == '\n' ? 1 : 0;
        ASSERT_TRUE(platform::file_delete(name));
    }
}

// An export in a child, killed after `after` unless it ends first. Whether it was killed.
bool killed_export(MailSystem &sys, std::chrono::microseconds after) {
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        (void)export_mail(sys.settings);
        _exit(0);
    }
    std::this_thread::sleep_for(after);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

TEST(ExportKill, killed_at_random_moments_with_the_outbound_drained_sends_each_msg_once) {
    MailSystem sys;
    sys.settings.io = {nullptr, record_console, [](void *) {}, record_batch};
    platform::output_sink() = platform::silent_output_sink();
    int serial = 0;
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i)
            store_numbered(sys, serial++);
    };
    // How long a run takes, so that the kills fall inside one.
    add(600);
    auto t0 = std::chrono::steady_clock::now();
    ChildResult first = run_child([&] { return export_mail(sys.settings); });
    ASSERT_EQ(first.status, 0) << first.said;
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - t0);
    Mailer mailer;
    drain(sys, mailer);
    std::mt19937 random(2027);
    // A first run timed on a loaded machine can outlast the later ones: a run that ends
    // before its kill narrows the moments drawn, so the kills keep falling inside runs.
    long bound = std::max<long>(took.count(), 2000);
    int kills = 0;
    for (int round = 0; round < 400 && kills < 40; ++round) {
        add(round % 4 == 0 ? 600 : 40);
        std::uniform_int_distribution<long> delay(0, bound);
        if (killed_export(sys, std::chrono::microseconds(delay(random))))
            ++kills;
        else
            bound = std::max<long>(bound * 3 / 4, 2000);
        if (round % 3 != 2)
            drain(sys, mailer);
        if (HasFailure())
            return;
    }
    EXPECT_EQ(kills, 40);
    ChildResult last = run_child([&] { return export_mail(sys.settings); });
    ASSERT_EQ(last.status, 0) << last.said;
    drain(sys, mailer);
    EXPECT_EQ(mailer.msgids.size(), static_cast<std::size_t>(serial));
    for (const auto &[msgid, n] : mailer.msgids)
        EXPECT_EQ(n, 1) << "MSGID " << msgid << " sent " << n << " times";
    int asked = 0;
    for (int i = 0; i < serial; ++i)
        asked += i % 3 != 0 && i % 7 == 3 ? 1 : 0;
    EXPECT_EQ(mailer.requests, asked);
    for (std::uint16_t area : {1, 2})
        for (const auto &h : sys.headers(area))
            EXPECT_TRUE((h.attr & msgbase::attr_sent) && (h.attr2 & msgbase::attr2_scanned))
                << h.subj;
    EXPECT_TRUE(platform::dir_search(sys.settings.outbound + "*.NE?").empty());
    EXPECT_FALSE(platform::file_exists(sys.settings.message_path + "EXPORT.RSM"));
}

} // namespace
