// The thread tree of the real program on the demo inside tmux: the longest thread of area 1
// in message order, the unread ones marked, and Enter reads the lit one.
#include "msgbase/message_base.h"
#include "platform/ascii.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The subject without its "Re: " prefixes, in lower case.
std::string topic_of(std::string subject) {
    for (char &c : subject)
        c = platform::ascii_lower(c);
    while (subject.rfind("re: ", 0) == 0)
        subject.erase(0, 4);
    while (!subject.empty() && subject.back() == ' ')
        subject.pop_back();
    return subject;
}

// The demo's threads answer the message before them on one topic: the largest topic's
// messages that are not deleted, in number order.
std::vector<int> longest_thread(const std::string &dir) {
    msgbase::MessageBaseState b;
    b.current_path = dir;
    b.current_area = 1;
    b.message_count = msgbase::count_messages_quietly(dir, 1);
    std::map<std::string, std::vector<int>> by_topic;
    for (int n = 1; n <= b.message_count; ++n) {
        b.current_message = static_cast<std::uint16_t>(n);
        if (!msgbase::read_header(b, false) || (b.current_header.attr2 & msgbase::attr2_deleted))
            continue;
        by_topic[topic_of(b.current_header.subj)].push_back(n);
    }
    std::vector<int> longest;
    for (const auto &[topic, numbers] : by_topic)
        if (numbers.size() > longest.size())
            longest = numbers;
    return longest;
}

std::string shown(int n) {
    return "#" + std::to_string(n) + " of 40 in Area #1";
}

std::string number5(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%05d", n);
    return b;
}

} // namespace

class ThreadTreeInTerminal : public test_support::DemoTerminal {};

TEST_F(ThreadTreeInTerminal, shows_the_longest_thread_in_order_and_enter_reads_one) {
    const std::vector<int> thread = longest_thread(demo + "/");
    ASSERT_GE(thread.size(), 3u);

    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for(" of 40 in Area #1")) << t.screen();
    t.keys({"F9"});
    ASSERT_TRUE(t.wait_for(" Message Selection ")) << t.screen();
    t.keys({"C-y", std::to_string(thread[1]), "F10"});
    ASSERT_TRUE(t.wait_for(shown(thread[1]))) << t.screen();

    t.keys({"M-h"});
    ASSERT_TRUE(t.wait_for(" Thread in Area#1: " + std::to_string(thread.size()) + " messages"))
        << t.screen();
    const std::string screen = t.screen();
    std::size_t at = 0;
    for (int n : thread) {
        const std::size_t found = screen.find(number5(n) + " ", at);
        ASSERT_NE(found, std::string::npos) << n << " in order\n" << screen;
        at = found;
    }
    // Messages past the one read furthest are unread.
    EXPECT_NE(screen.find("*" + number5(thread.back())), std::string::npos) << screen;

    // The message shown is lit; the line below it is the next of the thread.
    t.keys({"Down", "Enter"});
    ASSERT_TRUE(t.wait_for(shown(thread[2]))) << t.screen();

    // F1 explains the window; the Escape that closes the help leaves it too, on the message.
    t.keys({"M-h"});
    ASSERT_TRUE(t.wait_for(" Thread in Area#1: ")) << t.screen();
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for("The thread tree: the current message's thread")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone("The thread tree: the current")) << t.screen();
    ASSERT_TRUE(t.wait_for(shown(thread[2]))) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
}
