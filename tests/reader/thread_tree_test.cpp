// The thread tree from MSGID, REPLY and subject values alone.
#include "reader/thread_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using reader::thread_tree;
using reader::ThreadEntry;
using reader::TreeLine;

namespace {

// number:branches lines, "|" for the vertical bar, "+" for a fork, "`" for the last answer.
std::string drawn(const std::vector<TreeLine> &lines) {
    std::string out;
    for (const TreeLine &l : lines) {
        out += std::to_string(l.number) + ":";
        // Plain char may be signed, which would make 0xB3 negative and match none of the cases;
        // hence the cast.
        for (char c : l.branches)
            switch (static_cast<unsigned char>(c)) {
            case 0xB3:
                out += '|';
                break;
            case 0xC3:
                out += '+';
                break;
            case 0xC0:
                out += '`';
                break;
            case 0xC4:
                out += '-';
                break;
            default:
                out += c;
            }
        // Every line ends in a space, so a lone message 2 is drawn as "2: " and no lines at all as
        // "".
        out += ' ';
    }
    return out;
}

// A subject "Re: X" is given as "re X": an answer to X by subject.
ThreadEntry e(std::uint16_t n, std::string msgid, std::string reply, std::string subject) {
    // The test must come before the prefix is cut: "re Budget" becomes the subject "Budget" with
    // the answer flag set.
    const bool answer = subject.rfind("re ", 0) == 0;
    if (answer)
        subject.erase(0, 3);
    return {n, std::move(msgid), std::move(reply), std::move(subject), "From", false, answer};
}

} // namespace

// Each message is followed by everything below it before its next sibling. In the first case 4
// answers 3, so it comes before 5, and the bar in its branches runs on down to 5, the last answer
// to 1. Message 2 belongs to another thread and is left out. In the subject case, 5 shares the
// subject but has neither a REPLY nor a "re " prefix, so it stays out, while 2 joins because its
// REPLY names a message that is not there.
TEST(ThreadTree, answers_hang_below_what_they_answer_in_message_order) {
    struct Case {
        const char *name;
        std::vector<ThreadEntry> entries;
        std::uint16_t current;
        const char *want;
    };
    const Case cases[] = {
        {"links, from any member",
         {e(1, "a", "", "Root"), e(2, "x", "", "Other"), e(3, "b", "a", "Root"),
          e(4, "c", "b", "Root"), e(5, "d", "a", "Root")},
         4,
         "1: 3:+- 4:| `- 5:`- "},
        {"an answer stored before its parent",
         {e(1, "b", "a", "Root"), e(2, "a", "", "Root")},
         1,
         "2: 1:`- "},
        {"subjects where no parent is in the area, ignoring case",
         {e(1, "", "", "Budget"), e(2, "", "gone", "budget"), e(3, "", "", "Lunch"),
          e(4, "", "", "re Budget"), e(5, "", "", "Budget")},
         2,
         "1: 2:+- 4:`- "},
        {"a link beats a subject in a circle",
         {e(1, "a", "b", "X"), e(2, "b", "", "re X")},
         1,
         "2: 1:`- "},
        {"a message alone", {e(1, "a", "", "One"), e(2, "b", "", "Two")}, 2, "2: "},
        {"links in a circle are cut", {e(1, "a", "b", "X"), e(2, "b", "a", "Y")}, 2, "1: 2:`- "},
        {"a message answering itself", {e(1, "a", "a", "Solo")}, 1, "1: "},
        {"not in the area", {e(1, "a", "", "One")}, 9, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(drawn(thread_tree(c.entries, c.current)), c.want) << c.name;
}

// Each message answers the one before it, so the last is 19999 levels deep. At two characters a
// level its branches would take nearly 40000 characters, and the lines together far more; the cap
// keeps each at 40 or fewer.
TEST(ThreadTree, a_long_chain_is_drawn_without_recursion_and_its_indent_is_capped) {
    std::vector<ThreadEntry> chain;
    for (std::uint16_t n = 1; n <= 20000; ++n)
        chain.push_back(e(n, std::to_string(n), n > 1 ? std::to_string(n - 1) : "", "Long"));
    // Asking from the middle of the chain must still climb to message 1 and list all of it.
    const std::vector<TreeLine> lines = thread_tree(chain, 12345);
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.front().number, 1);
    EXPECT_EQ(lines.back().number, 20000);
    EXPECT_LE(lines.back().branches.size(), 40u);
}
