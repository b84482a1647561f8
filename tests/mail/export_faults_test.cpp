// Exports that meet faults: a second pass at the same time, a full disk, a kill, a
// destination that cannot be written, unwritable area files and flow files. Every message
// goes out once, packets stay complete, and failures are said and fail the pass.
#include "child_run.h"
#include "mail/export.h"
#include "mail/packet.h"
#include "msgbase/batch_append.h"
#include "msgbase/new_message.h"
#include "msgbase/reporter.h"
#include "platform/output.h"

#include "platform/output.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mail;
using namespace mailtest;

namespace {

msgbase::MessageHeader local(std::uint16_t attr2, std::uint16_t node, const std::string &subj) {
    msgbase::MessageHeader h;
    h.from = "Alice";
    h.to = "Bob";
    h.subj = subj;
    h.date = "01 Jan 26  12:00:00";
    h.orig_zone = 1;
    h.orig_net = 100;
    h.orig_node = 2;
    h.dest_zone = 1;
    h.dest_net = 100;
    h.dest_node = node;
    h.attr = msgbase::attr_local;
    h.attr2 = attr2;
    return h;
}

void store(const MailSystem &sys, std::uint16_t area, msgbase::MessageHeader h) {
    std::string text = "Text of " + h.subj + "\r" + std::string(1000, 'x') + "\r";
    h.text_length = static_cast<std::uint16_t>(text.size() + 1);
    ASSERT_GT(msgbase::append_one(sys.settings.message_path, area, h, text), 0);
}

// Echomail in area 2, netmail to nodes 5 and 6 in area 1, interleaved.
void fill_base(const MailSystem &sys, int count) {
    for (int i = 0; i < count; ++i) {
        std::string subj = "m" + std::to_string(i);
        if (i % 2 == 0)
            store(sys, 2, local(msgbase::attr2_echo, 0, subj));
        else
            store(sys, 1,
                  local(msgbase::attr2_net, static_cast<std::uint16_t>(5 + i % 4 / 2), subj));
    }
}

std::vector<std::string> packets_in(const MailSystem &sys) {
    std::vector<std::string> out;
    for (const auto &e : platform::dir_search(sys.settings.outbound + "*.?UT"))
        out.push_back(sys.settings.outbound + e.name);
    return out;
}

// Subjects of the messages in every packet, counted; each packet must be complete: its
// messages are whole and followed by the end zeros.
std::map<std::string, int> exported(const MailSystem &sys) {
    std::map<std::string, int> seen;
    for (const std::string &name : packets_in(sys)) {
        auto data = platform::read_whole_file(name);
        EXPECT_TRUE(data);
        if (!data)
            continue;
        auto f =
            platform::file_open_owned(name, platform::Access::read, platform::Share::deny_none);
        std::uint64_t end = find_packet_end(f.file.get(), data->size());
        EXPECT_TRUE(end + 2 <= data->size() && (*data)[end] == 0 && (*data)[end + 1] == 0)
            << name << " is not complete";
        PacketStream s{*data, packet_header_size, false};
        PackedMessage m;
        while (read_packed_message(s, packet_buffer_max, false, m) == 0) {
            EXPECT_NE(m.text.find(std::string(1000, 'x')), std::string::npos) << m.subj;
            ++seen[m.subj];
        }
    }
    return seen;
}

void expect_all_marked(const MailSystem &sys) {
    for (std::uint16_t area : {1, 2})
        for (const auto &h : sys.headers(area))
            EXPECT_TRUE((h.attr & msgbase::attr_sent) && (h.attr2 & msgbase::attr2_scanned))
                << h.subj;
}

void expect_each_once(const MailSystem &sys, int count) {
    auto seen = exported(sys);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));
    for (const auto &[subj, n] : seen)
        EXPECT_EQ(n, 1) << subj;
    expect_all_marked(sys);
}

MailSystem &quiet_base(MailSystem &sys) {
    platform::output_sink() = platform::silent_output_sink();
    return sys;
}

TEST(ExportFaults, two_exports_at_once_write_every_message_once) {
    MailSystem sys;
    quiet_base(sys);
    fill_base(sys, 400);
    auto pass = [&] { return export_mail(sys.settings); };
    StartedChild first = start_child(pass);
    StartedChild second = start_child(pass);
    ChildResult a = finish_child(first);
    ChildResult b = finish_child(second);
    EXPECT_EQ(a.status, 0) << a.said;
    EXPECT_EQ(b.status, 0) << b.said;
    expect_each_once(sys, 400);
}

// A full disk: the packets stay complete, the total says what was written, and the
// rerun with room sends the rest once.
TEST(ExportFaults, a_full_disk_leaves_complete_packets_and_the_rerun_sends_the_rest) {
    MailSystem sys;
    quiet_base(sys);
    fill_base(sys, 200);
    ChildResult r = run_child([&] { return export_mail(sys.settings); }, {false, 30000});
    EXPECT_EQ(r.status, 1);
    auto first = exported(sys);
    EXPECT_LT(first.size(), 200u);
    std::string total = first.empty() ? "No messages exported."
                                      : "Total msgs exported: " + std::to_string(first.size());
    EXPECT_NE(r.said.find(total), std::string::npos) << r.said;
    EXPECT_EQ(export_mail(sys.settings), 0);
    expect_each_once(sys, 200);
}

int kill_at = 0;
void die_at_chosen_write() {
    if (--kill_at == 0)
        kill(getpid(), SIGKILL);
}

// Killed while writing new messages, or after they became part of the packet and before
// they were marked: the packet is still complete, and the rerun sends what the killed
// run did not and marks what it did.
TEST(ExportFaults, a_kill_at_each_packet_write_leaves_complete_packets) {
    MailSystem sys;
    quiet_base(sys);
    fill_base(sys, 2000);
    int kills = 0;
    for (int write = 1; write <= 6; ++write) {
        ChildResult r = run_child([&] {
            kill_at = write;
            packet_after_write = die_at_chosen_write;
            return export_mail(sys.settings);
        });
        kills += r.status == -1 ? 1 : 0;
        exported(sys);
    }
    EXPECT_GE(kills, 3);
    EXPECT_EQ(export_mail(sys.settings), 0);
    expect_each_once(sys, 2000);
}

// One destination cannot be written (a directory is in the way): its messages stay
// unmarked, and the next run sends them although later messages went out.
TEST(ExportFaults, messages_of_a_destination_that_failed_go_out_on_the_next_run) {
    MailSystem sys;
    quiet_base(sys);
    fill_base(sys, 40);
    NetAddress five{1, 100, 5, 0, {}};
    std::string blocked =
        outbound_packet_name(sys.settings, five, msgbase::attr_local, msgbase::attr2_net);
    ASSERT_TRUE(platform::make_directory(blocked));
    EXPECT_NE(export_mail(sys.settings), 0);
    EXPECT_NE(console_log().find("Can't open packet"), std::string::npos) << console_log();
    EXPECT_EQ(exported(sys).size(), 30u);
    ASSERT_TRUE(std::filesystem::remove(blocked));
    EXPECT_EQ(export_mail(sys.settings), 0);
    expect_each_once(sys, 40);
}

TEST(ExportFaults, unwritable_area_files_and_flow_files_are_said_and_fail_the_pass) {
    MailSystem sys;
    quiet_base(sys);
    store(sys, 2, local(msgbase::attr2_echo, 0, "echo"));
    msgbase::MessageHeader attach = local(msgbase::attr2_net, 5, "file.zip");
    attach.attr |= msgbase::attr_file;
    ASSERT_TRUE(platform::write_whole_file(sys.settings.message_path + "file.zip", "zip"));
    store(sys, 1, attach);
    NetAddress five{1, 100, 5, 0, {}};
    std::string flow = with_flavour(outbound_name(sys.settings.outbound, 1, five, "FLO"),
                                    attach.attr, attach.attr2);
    ASSERT_TRUE(platform::make_directory(flow));
    open_to_everyone(sys);
    chmod(msgbase::header_file_name(sys.settings.message_path, 2).c_str(), 0444);
    ChildResult r = run_child([&] { return export_mail(sys.settings); }, {true, 0});
    if (r.status == 99)
        GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.said.find("Can't open the message files of area #2"), std::string::npos) << r.said;
    EXPECT_NE(r.said.find("Can't write flow file"), std::string::npos) << r.said;
    for (std::uint16_t area : {1, 2})
        for (const auto &h : sys.headers(area))
            EXPECT_FALSE(h.attr & msgbase::attr_sent) << h.subj;
}

} // namespace

namespace {

// A packet that a killed run of an older version left empty never reaches the mailer: the
// export removes it, and a packet for that node is started afresh; staging files no
// journal names are dropped.
TEST(ExportFaults, empty_packets_and_stale_staging_files_are_removed) {
    MailSystem sys;
    quiet_base(sys);
    const std::string out = sys.settings.outbound;
    ASSERT_TRUE(platform::write_whole_file(out + "00640009.OUT", ""));
    ASSERT_TRUE(platform::write_whole_file(out + "00640005.OUT", ""));
    ASSERT_TRUE(platform::write_whole_file(out + "00640007.CUT.NEW", "half a packet"));
    const std::string zone2 = out.substr(0, out.size() - 1) + ".002/";
    ASSERT_TRUE(platform::make_directory(zone2));
    ASSERT_TRUE(platform::write_whole_file(zone2 + "00030004.HUT.NE2", "half a packet"));
    store(sys, 1, local(msgbase::attr2_net, 5, "to five"));
    EXPECT_EQ(export_mail(sys.settings), 0);
    EXPECT_FALSE(platform::file_exists(out + "00640009.OUT"));
    EXPECT_FALSE(platform::file_exists(out + "00640007.CUT.NEW"));
    EXPECT_FALSE(platform::file_exists(zone2 + "00030004.HUT.NE2"));
    expect_each_once(sys, 1);
    EXPECT_EQ(packets_in(sys).size(), 1u);
}

} // namespace

namespace {

// The mailer's lock on node 5's files, as it leaves one while in session with it.
std::string busy_five(const MailSystem &sys) {
    return sys.settings.outbound + "00640005.bsy";
}

int dead_pid() {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Subjects of fill_base that go to node 5.
std::vector<std::string> to_five(int count) {
    std::vector<std::string> out;
    for (int i = 1; i < count; i += 4)
        out.push_back("m" + std::to_string(i));
    return out;
}

// While the mailer holds node 5's lock, node 5's packet stays staged (marked once, named by
// the journal) and the other nodes' mail goes; reruns under the lock send nothing twice and
// leave new mail for node 5 unmarked; the run after the lock is gone delivers it all.
TEST(ExportFaults, a_node_the_mailer_is_busy_with_keeps_its_mail_staged) {
    MailSystem sys;
    quiet_base(sys);
    fill_base(sys, 40);
    const std::string five_out = sys.settings.outbound + "00640005.OUT";
    ASSERT_TRUE(platform::write_whole_file(busy_five(sys), " 4242\n"));
    ChildResult r = run_child([&] { return export_mail(sys.settings); });
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_NE(r.said.find("The mailer is busy with " + busy_five(sys)), std::string::npos)
        << r.said;
    EXPECT_FALSE(platform::file_exists(five_out));
    auto first = exported(sys);
    EXPECT_EQ(first.size(), 30u);
    for (const std::string &subj : to_five(40))
        EXPECT_EQ(first.count(subj), 0u) << subj;
    expect_all_marked(sys);
    EXPECT_TRUE(platform::file_exists(sys.settings.message_path + "EXPORT.RSM"));
    // Only the mailer's lock is left: ours on the other nodes are gone.
    EXPECT_EQ(platform::dir_search(sys.settings.outbound + "*.bsy").size(), 1u);

    store(sys, 1, local(msgbase::attr2_net, 5, "later"));
    r = run_child([&] { return export_mail(sys.settings); });
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_FALSE(platform::file_exists(five_out));
    for (const auto &h : sys.headers(1)) {
        if (h.subj == "later") {
            EXPECT_FALSE(h.attr2 & msgbase::attr2_scanned);
        }
    }

    ASSERT_TRUE(platform::file_delete(busy_five(sys)));
    r = run_child([&] { return export_mail(sys.settings); });
    EXPECT_EQ(r.status, 0) << r.said;
    expect_each_once(sys, 41);
    EXPECT_FALSE(platform::file_exists(sys.settings.message_path + "EXPORT.RSM"));
    EXPECT_TRUE(platform::dir_search(sys.settings.outbound + "*.bsy").empty());
    EXPECT_TRUE(platform::dir_search(sys.settings.outbound + "*.NE?").empty());
}

// A lock this program's killed run left is taken over; any other lock is honoured, however
// old, since the mailer may be in a long session.
TEST(ExportFaults, only_a_lock_a_dead_run_of_ours_left_is_taken_over) {
    const std::int64_t day_ago = std::time(nullptr) - 24 * 60 * 60;
    struct Case {
        const char *what;
        std::string text;
        std::int64_t mtime; // 0: now
        bool delivered;
    } cases[] = {
        {"ours, process gone", "brevora " + std::to_string(dead_pid()) + "\n", 0, true},
        {"ours, a day old", "brevora 1\n", day_ago, true},
        {"ours, process alive", "brevora 1\n", 0, false},
        {"the mailer's, a day old", " 1\n", day_ago, false},
        {"empty", "", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MailSystem sys;
        quiet_base(sys);
        store(sys, 1, local(msgbase::attr2_net, 5, "to five"));
        ASSERT_TRUE(platform::write_whole_file(busy_five(sys), c.text));
        if (c.mtime != 0) {
            timespec times[2] = {{c.mtime, 0}, {c.mtime, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, busy_five(sys).c_str(), times, 0), 0);
        }
        EXPECT_EQ(export_mail(sys.settings), 0) << console_log();
        EXPECT_EQ(packets_in(sys).size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(platform::file_exists(busy_five(sys)), !c.delivered);
        expect_all_marked(sys);
    }
}

} // namespace

namespace {

// A record appended to the journal ends with a check of its bytes (FNV-1a).
std::string appended_record(const std::string &lines) {
    std::uint32_t h = 2166136261u;
    for (char ch : lines) {
        h ^= static_cast<unsigned char>(ch);
        h *= 16777619u;
    }
    char end[16];
    std::snprintf(end, sizeof end, "E %08x\n", static_cast<unsigned>(h));
    return lines + end;
}

// A killed run's journal names its marks one by one (older runs) or in runs of consecutive
// messages to one destination; the rerun makes those of its last whole record, and a
// damaged line or a record cut short counts as never written.
TEST(ExportFaults, the_journal_marks_of_a_killed_run_are_made_one_by_one_or_in_runs) {
    struct Case {
        std::string journal;
        std::vector<int> marked; // the messages the rerun marks before its scan
    };
    const std::string first = "R 1 0 2 1 100 7 0\nE\n";
    for (const Case &c :
         {Case{"M 1 0 1 100 7 0\nR 1 2 2 1 100 7 0\nE\n", {0, 2, 3}},
          Case{"R 1 1 3 1 100 7 0\nE\n", {1, 2, 3}}, Case{"R 1 0 0 1 100 7 0\nE\n", {}},
          Case{first + appended_record("R 1 2 2 1 100 7 0\n"), {2, 3}},
          Case{first + "R 1 2 2 1 100 7 0\nE 00000000\n", {0, 1}},
          Case{first + "R 1 2 2 1 1", {0, 1}}}) {
        MailSystem sys;
        quiet_base(sys);
        for (int i = 0; i < 5; ++i)
            store(sys, 1, local(msgbase::attr2_net, 5, "m" + std::to_string(i)));
        ASSERT_TRUE(
            platform::write_whole_file(sys.settings.message_path + "EXPORT.RSM", c.journal));
        EXPECT_EQ(export_mail(sys.settings), 0);
        auto headers = sys.headers(1);
        ASSERT_EQ(headers.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            bool replayed = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
            // A replayed mark keeps the destination the journal names; the others went out now.
            EXPECT_EQ(headers[static_cast<std::size_t>(i)].dest_node, replayed ? 7 : 5)
                << c.journal << " message " << i;
            EXPECT_TRUE(headers[static_cast<std::size_t>(i)].attr2 & msgbase::attr2_scanned);
        }
        EXPECT_EQ(exported(sys).size(), 5 - c.marked.size()) << c.journal;
    }
}

} // namespace
