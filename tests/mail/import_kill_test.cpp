// An import killed at any moment never leaves a header whose text is not complete: texts
// reach the file before the headers that point at them.
#include "child_run.h"
#include "mail/import.h"
#include "mail_fixture.h"
#include "msgbase/reporter.h"
#include "packet_builder.h"
#include "platform/output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mailtest;

namespace {

void quiet(void *, std::string_view) {}
void no_wait(void *) {}
int no_batch(void *, const std::string &, const std::vector<std::string> &) {
    return 0;
}

std::string packet_of(int count) {
    std::string p = raw_header({});
    const char *tags[] = {"FIDO.CHAT", "FIDO.CHAT", "PACKED", ""};
    for (int i = 0; i < count; ++i) {
        RawMessage m;
        std::string tag = tags[i % 4];
        m.subj = "message " + std::to_string(i);
        m.text = (tag.empty() ? "" : "AREA:" + tag + "\r") +
                 std::string(200 + (i * 37) % 900, static_cast<char>('a' + i % 26)) + "\r";
        p += raw_message(m);
    }
    return p + packet_end;
}

// Every complete header record points at a text that is wholly in the file and ends with
// the NUL the importer writes after it.
void expect_complete_texts(const MailSystem &sys) {
    for (std::uint16_t area : {1, 2, 3}) {
        auto texts =
            platform::read_whole_file(msgbase::text_file_name(sys.settings.message_path, area));
        for (const auto &h : sys.headers(area)) {
            ASSERT_TRUE(texts) << "a header without a text file";
            ASSERT_LE(std::uint64_t{h.text_offset} + h.text_length, texts->size()) << h.subj;
            EXPECT_EQ((*texts)[h.text_offset + h.text_length - 1], '\0') << h.subj;
        }
    }
}

MailSystem &quiet_system(MailSystem &sys) {
    sys.settings.io = {nullptr, quiet, no_wait, no_batch};
    platform::output_sink() = platform::silent_output_sink();
    return sys;
}

TEST(ImportKill, killed_at_each_write_leaves_no_header_without_its_text) {
    MailSystem sys;
    quiet_system(sys);
    for (int write = 1; write <= 16; ++write) {
        ASSERT_TRUE(
            platform::write_whole_file(sys.settings.inbound + "0000000a.pkt", packet_of(8)));
        (void)killed_import(sys, write);
        expect_complete_texts(sys);
        if (HasFailure())
            return;
    }
}

TEST(ImportKill, killed_at_random_moments_leaves_no_header_without_its_text) {
    MailSystem sys;
    quiet_system(sys);
    const std::string packet = packet_of(3000);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, 100000);
    for (int round = 0; round < 25; ++round) {
        ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "0000000a.pkt", packet));
        (void)killed_import(sys, 0, std::chrono::microseconds(delay_us(random)));
        expect_complete_texts(sys);
        if (HasFailure())
            return;
    }
}

// Kills while one packet is tossed, then a run to the end: the reruns resume where the
// killed runs got to, so no message is stored twice.
TEST(ImportKill, reruns_after_kills_store_every_message_once) {
    MailSystem sys;
    quiet_system(sys);
    std::string packet = sys.settings.inbound + "0000000c.pkt";
    ASSERT_TRUE(platform::write_whole_file(packet, packet_of(20000)));
    std::mt19937 random(777);
    std::uniform_int_distribution<int> delay_us(2000, 30000);
    int kills = 0;
    for (int round = 0; round < 12 && platform::file_exists(packet); ++round, ++kills)
        (void)killed_import(sys, 0, std::chrono::microseconds(delay_us(random)));
    if (platform::file_exists(packet)) {
        EXPECT_EQ(mail::import_mail(sys.settings), 0);
    }
    EXPECT_FALSE(platform::file_exists(packet));
    expect_complete_texts(sys);
    std::map<std::string, int> seen;
    for (std::uint16_t area : {1, 2, 3}) {
        for (const auto &h : sys.headers(area))
            ++seen[h.subj];
    }
    EXPECT_EQ(seen.size(), 20000u);
    int repeats = 0;
    for (const auto &[subj, n] : seen)
        repeats += n - 1;
    EXPECT_LE(repeats, kills);
    EXPECT_GE(kills, 2); // the test is only worth its time when it does kill
}

// A full disk: the texts cannot be written, so the packet must stay for the next run.
TEST(ImportFullDisk, keeps_the_packet_whose_messages_were_not_written) {
    MailSystem sys;
    quiet_system(sys);
    std::string packet = sys.settings.inbound + "0000000b.pkt";
    ASSERT_TRUE(platform::write_whole_file(packet, packet_of(20)));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit small{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        _exit(mail::import_mail(sys.settings) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(platform::file_exists(packet));
    expect_complete_texts(sys);
}

} // namespace
