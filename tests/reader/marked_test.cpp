// The marked messages window on the headless screen: marking from the viewer, the list
// and a range, and the commands that change every marked header after one question.
#include "reader/marked.h"
#include "reader/marks.h"
#include "reader/read_area.h"

#include "platform/files.h"
#include "reader_fixture.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace reader;
using namespace reader_test;
using namespace ui; // key codes

namespace {

// Four messages; the third is kept, so no delete may touch it.
struct FourMessages : Fixture {
    // Each message must land in its own slot, 1 to 4 in the order added, for the tests below name
    // messages by number. The keep bit on message 3 is what makes a marked delete of all four
    // report 3 deleted and 1 left.
    FourMessages() {
        add_area(1, "Local", msgbase::area_public);
        for (int n = 1; n <= 4; ++n)
            add_message(1, "Message " + std::to_string(n), "All", n == 3 ? msgbase::attr2_keep : 0);
    }
    bool deleted(std::uint16_t n) {
        return stored_header(n).attr2 & msgbase::attr2_deleted;
    }
};

// Looks through all the recorded screens, not just the last, because a question or notice has been
// closed again by the time read_area returns.
bool any_screen_has(const std::string &text) {
    for (const std::string &s : script().screens)
        if (s.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(MarkedWindow, delete_and_undelete_change_every_marked_message_but_a_kept_one) {
    FourMessages f;
    f.select(1);
    // The keys run as two commands and an exit: Alt-M and a mark all four, Alt-M and d ask the
    // question, y confirms, Space closes the notice and Escape leaves the reader.
    keys({key_alt_m, 'a', key_alt_m, 'd', 'y', key_space, key_escape});
    read_area(f.s, false, false);
    EXPECT_TRUE(any_screen_has(" Delete 4 marked msgs? (y/N) "));
    EXPECT_TRUE(any_screen_has(" 3 msgs deleted, 1 left as they were "));
    for (std::uint16_t n = 1; n <= 4; ++n)
        EXPECT_EQ(f.deleted(n), n != 3) << n;
    EXPECT_EQ(marked_count(f.marks, 1), 4u); // the marks stay for the next command

    // No a here: the command works on the four marks left from the delete. Message 3 was never
    // deleted, so 3 are undeleted and 1 is left.
    keys({key_alt_m, 'n', 'y', key_space, key_escape});
    read_area(f.s, false, false);
    EXPECT_TRUE(any_screen_has(" 3 msgs undeleted, 1 left as they were "));
    for (std::uint16_t n = 1; n <= 4; ++n)
        EXPECT_FALSE(f.deleted(n)) << n;
}

TEST(MarkedWindow, marks_made_before_another_program_packed_the_area_are_dropped) {
    FourMessages f;
    f.select(1);
    keys({key_alt_m, 'a', key_escape});
    read_area(f.s, false, false);
    ASSERT_EQ(marked_count(f.marks, 1), 4u);
    // The packer keeps the last two messages, now numbered 1 and 2.
    const std::string name = msgbase::header_file_name(f.dir, 1);
    // Header records are 190 bytes each with nothing before them, so cutting the first 2 * 190 =
    // 380 of 760 bytes leaves the old messages 3 and 4. If the file could not be read, substr on
    // the empty string throws and the test fails here.
    const std::string kept = platform::read_whole_file(name).value_or("").substr(2 * 190);
    ASSERT_TRUE(platform::write_whole_file(name, kept));
    f.select(1);
    // After d comes Space and not y, since a notice is expected in place of the question. The
    // marks in f.marks are still the four made before the file was cut down.
    keys({key_alt_m, 'd', key_space, key_escape});
    read_area(f.s, false, false);
    EXPECT_TRUE(any_screen_has(" Area #1 was changed by another program: marks dropped "));
    EXPECT_FALSE(any_screen_has("marked msgs? (y/N)"));
    EXPECT_EQ(marked_count(f.marks, 1), 0u);
    // The old marks 1 and 2 would now name what used to be messages 3 and 4, so neither may have
    // been touched.
    for (std::uint16_t n = 1; n <= 2; ++n)
        EXPECT_FALSE(f.deleted(n)) << n;
}

TEST(MarkedWindow, any_answer_but_y_changes_nothing) {
    FourMessages f;
    f.select(1);
    // Two refusals in one run: n to the first question, Escape to the second. A refused command
    // shows no notice, so no Space follows, and the last Escape leaves the reader.
    keys({key_alt_m, 'a', key_alt_m, 'd', 'n', key_alt_m, 'd', key_escape, key_escape});
    read_area(f.s, false, false);
    for (std::uint16_t n = 1; n <= 4; ++n)
        EXPECT_FALSE(f.deleted(n)) << n;
}

TEST(MarkedWindow, marks_from_the_viewer_a_range_and_the_list_show_and_count) {
    struct Case {
        const char *how;
        std::vector<int> keys;
        std::vector<std::uint16_t> marked;
    };
    // The viewer starts on message 2 in each case. M marks without moving on, so m, Right, m gives
    // 2 and 3, while m twice gives none. F10 takes the range as offered, from the message shown to
    // the last: 2, 3, 4. In the list Space marks and steps down, so pressing it twice marks two
    // neighbours.
    const Case cases[] = {
        {"M on two messages", {'m', key_right, 'm'}, {2, 3}},
        {"M twice unmarks", {'m', 'm'}, {}},
        {"a range from the message shown", {key_alt_m, 'r', key_f10, key_space}, {2, 3, 4}},
        {"Space in the list on the lit line, then the next",
         {key_alt_l, key_space, key_space, key_escape},
         {1, 2}},
        {"all, then unmark all", {key_alt_m, 'a', key_alt_m, 'u'}, {}},
    };
    for (const Case &c : cases) {
        FourMessages f;
        f.select(1, 2);
        std::vector<int> k = c.keys;
        k.push_back(key_escape);
        // The script is shared by all tests and cases. Without a fresh one, keys or screens of the
        // case before could be mistaken for this one's.
        script() = Script{};
        script().keys.assign(k.begin(), k.end());
        read_area(f.s, false, false);
        EXPECT_EQ(marked_numbers(f.marks, 1), c.marked) << c.how;
        // The last screen is the viewer's after the commands are done, so it shows whether the
        // count in the frame follows the marks.
        const std::string &last = script().screens.back();
        if (c.marked.empty()) {
            EXPECT_EQ(last.find(" marked "), std::string::npos) << c.how << "\n" << last;
        } else {
            // With 2, 3 and 4 marked the frame must read "msgs -- Area #0001 -- 3 marked"; with
            // none marked the word must be gone altogether, not shown as a zero.
            const std::string count = std::to_string(c.marked.size()) + " marked";
            EXPECT_NE(last.find("msgs -- Area #0001 -- " + count), std::string::npos)
                << c.how << "\n"
                << last;
        }
    }
}

TEST(MarkedWindow, the_list_shows_a_star_beside_each_marked_message) {
    FourMessages f;
    f.select(1);
    set_mark(f.marks, 1, 2, true);
    keys({key_alt_l, key_escape, key_escape});
    read_area(f.s, false, false);
    // Screen 0 is the viewer and screen 1 the list that Alt-L opens. The blank after 00001 matters
    // as much as the star after 00002: it proves that an unmarked line has none.
    const std::string &list = script().screens[1];
    EXPECT_NE(list.find("00002*"), std::string::npos) << list;
    EXPECT_NE(list.find("00001 "), std::string::npos) << list;
}

TEST(MarkedWindow, commands_on_the_marked_set_need_marks) {
    FourMessages f;
    f.select(1);
    // With nothing marked, d must lead to a notice, which Space closes, and never to the yes or no
    // question.
    keys({key_alt_m, 'd', key_space, key_escape});
    read_area(f.s, false, false);
    EXPECT_TRUE(any_screen_has(" No messages marked "));
    EXPECT_FALSE(any_screen_has("marked msgs? (y/N)"));
}

// The attribute window is the writer's; the bits it gives go to every marked message.
TEST(MarkedWindow, attributes_chosen_once_go_to_every_marked_message) {
    FourMessages f;
    f.select(1);
    // Stands in for the attribute window: it fills in a change that sets the private bit and
    // returns true, as if the user had accepted it. The question to confirm still comes
    // afterwards, hence the y in the keys.
    f.s.hooks.choose_attributes = [](void *, msgbase::HeaderChange &change) {
        change = msgbase::header_bits_change(msgbase::attr_private, 0, 0, 0);
        return true;
    };
    // Both ends of the range count, so messages 2 and 3 are marked, while 1 and 4 must keep their
    // bits.
    set_marks(f.marks, 1, 2, 3, true);
    keys({key_alt_m, 'b', 'y', key_space, key_escape});
    read_area(f.s, false, false);
    EXPECT_TRUE(any_screen_has(" Change attributes of 2 marked msgs? (y/N) "));
    for (std::uint16_t n = 1; n <= 4; ++n)
        EXPECT_EQ((f.stored_header(n).attr & msgbase::attr_private) != 0, n == 2 || n == 3) << n;
}

// The print lambda captures nothing, so it hands the job to the test through this variable.
std::string printed_job;

TEST(MarkedWindow, export_and_print_write_the_marked_messages_in_order) {
    FourMessages f;
    f.select(1);
    // Marked as 4, then 2, so that output in the order of marking would fail: the commands must go
    // by message number.
    set_mark(f.marks, 1, 4, true);
    set_mark(f.marks, 1, 2, true);
    f.print.export_name = f.dir + "MARKED.TXT";
    keys({key_alt_m, 'e', key_f10, key_space, key_escape});
    read_area(f.s, false, false);
    EXPECT_TRUE(any_screen_has(" 2 of 2 marked msgs exported to "));
    const std::string out = platform::read_whole_file(f.print.export_name).value_or("");
    const std::size_t second = out.find("Message 2"), fourth = out.find("Message 4");
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_NE(fourth, std::string::npos) << out;
    EXPECT_LT(second, fourth);
    EXPECT_EQ(out.find("Message 1"), std::string::npos) << out;

    printed_job.clear();
    // The job is assigned, not appended, so both messages are found below only if they arrive in a
    // single call; a second call would replace the first.
    f.s.printer = {nullptr, [](void *) { return true; },
                   [](void *, std::string_view job) {
                       printed_job = job;
                       return 0;
                   }};
    keys({key_alt_m, 'p', 'y', key_space, key_escape});
    read_area(f.s, false, false);
    EXPECT_TRUE(any_screen_has(" 2 of 2 marked msgs printed "));
    // npos is the largest value, so this comparison would also hold with message 4 missing. The
    // next check rules that out.
    EXPECT_LT(printed_job.find("Message 2"), printed_job.find("Message 4"));
    EXPECT_NE(printed_job.find("Message 4"), std::string::npos);
    EXPECT_EQ(printed_job.find("Message 3"), std::string::npos);
}

TEST(MarkedWindow, search_matches_and_a_thread_are_marked) {
    struct Case {
        const char *how;
        std::vector<int> keys;
        std::vector<std::uint16_t> marked;
        bool regex = false;
    };
    // The search form's first field is From: the sender of messages 2 and 4.
    const Case cases[] = {
        {"every match of the search", {key_alt_m, 's', 'B', 'o', key_f10, key_space}, {2, 4}},
        {"the thread by subject", {key_alt_m, 't', key_space}, {1, 3}},
        {"a regular expression kept from the last search",
         {key_alt_m, 's', key_f10, key_space},
         {2, 4},
         true},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.add_area(1, "Local", msgbase::area_public);
        f.add_message(1, "one", "All", 0, "Tea");
        f.add_message(1, "two", "All", 0, "Coffee");
        f.add_message(1, "three", "All", 0, "Re: Tea");
        f.add_message(1, "four", "All", 0, "Coffee again");
        // The sender is changed in the stored headers of 2 and 4 only, so a search for Bo in From
        // has exactly these two to find.
        for (std::uint16_t n : {2, 4}) {
            f.select(1, n);
            ASSERT_TRUE(msgbase::read_header(f.base, false));
            f.base.current_header.from = "Bo";
            ASSERT_TRUE(test_support::store_current_header(f.base));
        }
        // Back to message 1, since the thread is that of the message shown: "Tea" and "Re: Tea"
        // give 1 and 3.
        f.select(1, 1);
        if (c.regex) {
            const char subj[] = "^coff";
            // std::end of the array takes in the closing zero, which ends the pattern in the
            // search field. "^coff" must find "Coffee" and "Coffee again", so case does not count.
            std::copy(std::begin(subj), std::end(subj), f.search.subj.begin());
            f.search.regex[0] = 'X';
        }
        std::vector<int> k = c.keys;
        k.push_back(key_escape);
        script() = Script{};
        script().keys.assign(k.begin(), k.end());
        read_area(f.s, false, false);
        EXPECT_EQ(marked_numbers(f.marks, 1), c.marked) << c.how;
    }
}

// Escape in the search dialog, or a pattern that cannot be read, is no search: nothing is
// marked and no "No message matches" follows as if the area had been searched.
TEST(MarkedWindow, a_search_given_up_or_unreadable_marks_nothing_and_says_no_match_only_when_true) {
    struct Case {
        const char *how;
        const char *subj;
        std::vector<int> keys;
        bool says_no_match;
    };
    // "(tea" has an unclosed bracket and cannot be read as a pattern. "^nothing" is a good one
    // that fits neither Tea nor Coffee, so only there is the area really searched and the message
    // true.
    const Case cases[] = {
        {"Escape in the dialog", "", {key_alt_m, 's', key_escape}, false},
        {"a bad regular expression", "(tea", {key_alt_m, 's', key_f10, key_space}, false},
        {"a search that finds nothing", "^nothing", {key_alt_m, 's', key_f10}, true},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.add_area(1, "Local", msgbase::area_public);
        f.add_message(1, "one", "All", 0, "Tea");
        f.add_message(1, "two", "All", 0, "Coffee");
        f.select(1, 1);
        std::copy(c.subj, c.subj + std::strlen(c.subj) + 1, f.search.subj.begin());
        f.search.regex[0] = 'X';
        std::vector<int> k = c.keys;
        // Space closes the notice of the search that found nothing, and Escape leaves the reader.
        k.insert(k.end(), {key_space, key_escape});
        script() = Script{};
        script().keys.assign(k.begin(), k.end());
        read_area(f.s, false, false);
        EXPECT_TRUE(marked_numbers(f.marks, 1).empty()) << c.how;
        EXPECT_EQ(any_screen_has("No message matches"), c.says_no_match) << c.how;
    }
}

} // namespace

namespace {

// An empty area (or one whose messages are all gone) has nothing to mark: "all" marks none.
TEST(MarkedWindow, mark_all_in_an_empty_area_marks_nothing) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    // Message 0 stands for no message, as numbers start at 1.
    f.select(1, 0);
    // The window is called directly below, so there is no Alt-M before the a.
    keys({'a', key_escape});
    (void)marked_window(f.s);
    EXPECT_EQ(marked_count(f.marks, 1), 0u);
}

} // namespace
