// The duplicate record under kill -9: it never names a message that is not in its area, and
// reruns after kills store every message once.
#include "child_run.h"
#include "dupe_fixture.h"
#include "mail/import.h"
#include "platform/output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <set>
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

void quiet_system(MailSystem &sys) {
    sys.settings.io = {nullptr, quiet, no_wait, no_batch};
    sys.settings.dupes = 100000;
    platform::output_sink() = platform::silent_output_sink();
}

// Echo messages in two areas, every fifth without MSGID, every seventh netmail.
std::string mixed_packet(int count, std::size_t body) {
    std::vector<RawMessage> msgs;
    for (int i = 0; i < count; ++i) {
        std::string tag = i % 7 == 6 ? "" : i % 2 ? "PACKED" : "FIDO.CHAT";
        std::string id = i % 5 == 4 ? "" : "1:1/1 " + std::to_string(i);
        msgs.push_back(dupe_message(tag, id, "m" + std::to_string(i), body + (i * 37) % 300));
    }
    return dupe_packet(msgs);
}

// Every recorded key is a message in its area.
void expect_record_within_areas(const MailSystem &sys) {
    auto stored = stored_keys(sys, {2, 3});
    for (const std::string &key : record_keys(sys))
        EXPECT_TRUE(stored.contains(key)) << key << " is recorded but not stored";
}

void expect_each_once(const MailSystem &sys, int count) {
    auto stored = stored_keys(sys, {2, 3});
    int echo_with_id = 0;
    for (int i = 0; i < count; ++i)
        echo_with_id += i % 7 != 6 && i % 5 != 4;
    EXPECT_EQ(stored.size(), static_cast<std::size_t>(echo_with_id));
    for (const auto &[key, n] : stored)
        EXPECT_EQ(n, 1) << key;
    std::set<std::string> subjects;
    for (std::uint16_t area : {1, 2, 3})
        for (const auto &h : sys.headers(area))
            subjects.insert(h.subj);
    EXPECT_EQ(subjects.size(), static_cast<std::size_t>(count)); // nothing lost
}

// Two packets, so that a kill may fall between one packet's record and the next one's
// messages; each round kills one write later, until a round runs to its end.
TEST(DupeKill, killed_at_each_write_the_record_names_only_stored_messages) {
    MailSystem sys;
    quiet_system(sys);
    const std::string first = mixed_packet(12, 100), second = mixed_packet(24, 100);
    bool killed = true;
    int write = 1;
    for (; killed && write < 64; ++write) {
        ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "00000001.pkt", first));
        ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "00000002.pkt", second));
        killed = killed_import(sys, write);
        expect_record_within_areas(sys);
        if (HasFailure())
            return;
    }
    EXPECT_FALSE(killed);
    // Tossed packets stay until the pass syncs and deletes them together, so a rerun
    // resumes a re-placed packet instead of storing its messages without MSGID again:
    // fewer writes are left for the later rounds.
    EXPECT_GT(write, 5);
    expect_each_once(sys, 24);
    // Whatever the kills cut, the record knows every stored message.
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "00000002.pkt", second));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    expect_each_once(sys, 24);
}

TEST(DupeKill, reruns_after_random_kills_store_every_message_once) {
    MailSystem sys;
    quiet_system(sys);
    const int count = 20000;
    const std::string packet = sys.settings.inbound + "0000000c.pkt";
    ASSERT_TRUE(platform::write_whole_file(packet, mixed_packet(count, 200)));
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> delay_us(2000, 30000);
    int kills = 0;
    for (; kills < 12 && platform::file_exists(packet); ++kills) {
        (void)killed_import(sys, 0, std::chrono::microseconds(delay_us(random)));
        expect_record_within_areas(sys);
    }
    if (platform::file_exists(packet)) {
        EXPECT_EQ(mail::import_mail(sys.settings), 0);
    }
    EXPECT_FALSE(platform::file_exists(packet));
    expect_each_once(sys, count);
    expect_record_within_areas(sys);
    EXPECT_GE(kills, 2); // only worth its time when it does kill
    ASSERT_TRUE(platform::write_whole_file(packet, mixed_packet(count, 200)));
    EXPECT_EQ(mail::import_mail(sys.settings), 0);
    expect_each_once(sys, count);
}

} // namespace
