// The finding keys of the real program on the demo inside tmux: a body search and its next
// match, a jump by number, a thread followed by its control lines, and a message picked
// from the list. What to expect is read from the demo's files first.
#include "msgbase/message_base.h"
#include "platform/ascii.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DemoMessage {
    bool deleted = false;
    std::string text; // in lower case
};

// Area 1 of the demo as the test reads it through msgbase; [0] stays empty.
std::vector<DemoMessage> area_one(const std::string &dir) {
    msgbase::MessageBaseState b;
    b.current_path = dir;
    b.current_area = 1;
    b.message_count = msgbase::count_messages_quietly(dir, 1);
    std::vector<DemoMessage> all(b.message_count + 1u);
    for (int n = 1; n <= b.message_count; ++n) {
        b.current_message = static_cast<std::uint16_t>(n);
        if (!msgbase::read_header(b, false))
            continue;
        DemoMessage &m = all[static_cast<std::size_t>(n)];
        m.deleted = (b.current_header.attr2 & msgbase::attr2_deleted) != 0;
        m.text = msgbase::read_text(b).value_or("");
        for (char &c : m.text)
            c = platform::ascii_lower(c);
    }
    return all;
}

std::vector<int> holding(const std::vector<DemoMessage> &all, const std::string &word, int from) {
    std::vector<int> found;
    for (std::size_t n = static_cast<std::size_t>(from) + 1; n < all.size(); ++n)
        if (all[n].text.find(word) != std::string::npos)
            found.push_back(static_cast<int>(n));
    return found;
}

// The first later message, not deleted, whose REPLY line quotes message n's MSGID; 0 none.
int reply_to(const std::vector<DemoMessage> &all, int n) {
    const std::string &t = all[static_cast<std::size_t>(n)].text;
    const std::size_t at = t.find("\x01msgid: ");
    if (at == std::string::npos)
        return 0;
    const std::string id = t.substr(at + 8, t.find('\r', at) - at - 8);
    for (std::size_t m = static_cast<std::size_t>(n) + 1; m < all.size(); ++m)
        if (!all[m].deleted && all[m].text.find("\x01reply: " + id) != std::string::npos)
            return static_cast<int>(m);
    return 0;
}

std::string shown(int n) {
    return "#" + std::to_string(n) + " of 40 in Area #1";
}

} // namespace

class DemoInTerminal : public test_support::DemoTerminal {};

TEST_F(DemoInTerminal, searches_follows_a_thread_and_picks_from_the_list) {
    const std::vector<DemoMessage> all = area_one(demo + "/");
    const std::vector<int> modem = holding(all, "modem", 6);
    ASSERT_GE(modem.size(), 2u);
    int thread_start = 6, thread_next = 0;
    while (thread_next == 0 && ++thread_start < static_cast<int>(all.size()) - 3)
        thread_next = reply_to(all, thread_start);
    ASSERT_NE(thread_next, 0);

    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"}); // area 1, pointer 5: message 6 first
    ASSERT_TRUE(t.wait_for(shown(6))) << t.screen();

    t.keys({"F6"});
    ASSERT_TRUE(t.wait_for(" Message Search Criteria ")) << t.screen();
    t.keys({"Down", "Down", "Down", "modem", "F10"});
    ASSERT_TRUE(t.wait_for(shown(modem[0]))) << t.screen();
    t.keys({"C-l"});
    ASSERT_TRUE(t.wait_for(shown(modem[1]))) << t.screen();

    t.keys({"F9"});
    ASSERT_TRUE(t.wait_for(" Message Selection ")) << t.screen();
    t.keys({"C-y", std::to_string(thread_start), "F10"});
    ASSERT_TRUE(t.wait_for(shown(thread_start))) << t.screen();
    t.keys({"C-f"}); // the answer, found by its REPLY line
    ASSERT_TRUE(t.wait_for(shown(thread_next))) << t.screen();

    t.keys({"M-l"});
    ASSERT_TRUE(t.wait_for(" Listing Area#1 for selection -- F10 to jump ")) << t.screen();
    t.keys({"Home", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.wait_for(shown(3))) << t.screen();

    EXPECT_TRUE(quit_from_reader()) << t.screen();
}
