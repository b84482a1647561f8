// Bad mail tossed again by a pass killed after each of its steps: the next pass finishes
// the work, and every message ends up once in its area and Deleted in BADAREA.
#include "child_run.h"
#include "mail/bad_mail.h"
#include "mail/import.h"
#include "packet_builder.h"
#include "platform/output.h"

#include <gtest/gtest.h>

#include <map>

using namespace mailtest;

namespace {

constexpr std::uint16_t bad_area = 4, new_area = 5;
constexpr int message_count = 3;

int steps_left = 0;

void die_at_chosen_step() {
    if (--steps_left == 0)
        kill(getpid(), SIGKILL);
}

// A base whose bad-mail area holds messages for NO.SUCH, and a table that now has it.
void fill_bad_area(MailSystem &sys) {
    platform::output_sink() = platform::silent_output_sink();
    sys.settings.areas.push_back({"Bad", msgbase::area_public, 0, bad_area, 0, 0});
    sys.settings.badarea = bad_area;
    std::string p = raw_header({});
    for (int i = 0; i < message_count; ++i) {
        RawMessage m;
        m.subj = "bad " + std::to_string(i);
        m.text = "AREA:NO.SUCH\rtext " + std::to_string(i) + "\r";
        p += raw_message(m);
    }
    ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "00000001.pkt", p + packet_end));
    ASSERT_EQ(mail::import_mail(sys.settings), 0);
    ASSERT_EQ(sys.headers(bad_area).size(), std::size_t{message_count});
    sys.settings.areas.push_back({"NO.SUCH", msgbase::area_echo, 0, new_area, 0, 0});
}

// Whether the pass was killed at its step `step`.
bool killed_retoss(MailSystem &sys, int step) {
    pid_t pid = fork();
    if (pid == 0) {
        steps_left = step;
        mail::bad_mail_after_step = die_at_chosen_step;
        (void)mail::import_mail(sys.settings);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

TEST(BadMailKill, a_pass_killed_at_any_step_loses_and_repeats_nothing) {
    bool finished = false;
    for (int step = 1; !finished; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        MailSystem sys;
        fill_bad_area(sys);
        finished = !killed_retoss(sys, step);
        ASSERT_EQ(mail::import_mail(sys.settings), 0);
        std::map<std::string, int> stored;
        for (const auto &h : sys.headers(new_area))
            ++stored[h.subj];
        EXPECT_EQ(stored.size(), std::size_t{message_count});
        for (const auto &[subj, n] : stored)
            EXPECT_EQ(n, 1) << subj;
        for (const auto &h : sys.headers(bad_area))
            EXPECT_TRUE(h.attr2 & msgbase::attr2_deleted) << h.subj;
        EXPECT_TRUE(platform::dir_search(sys.settings.inbound + "*").empty());
        ASSERT_LT(step, 20) << "the pass never finished";
    }
}

} // namespace
