// Scans, threads, the selective search and the message scanner over small areas on the
// headless screen.
#include "msgbase/compression.h"
#include "reader/message_scanner.h"
#include "reader/scan_headers.h"
#include "reader/search_messages.h"

#include "message_maker.h"
#include "reader_fixture.h"

#include <gtest/gtest.h>

#include "support/stored_message.h"
#include <cstring>
#include <vector>

using namespace reader;
using namespace reader_test;
using namespace ui; // key codes

namespace {

// Every message a scan finds, stepping on from each find.
std::vector<int> all_found(Fixture &f, ScanKind kind, const std::string &pattern,
                           bool backward = false) {
    // The count is read once for the backward start. The finds are kept in the order the scan
    // gives them, so a backward scan yields falling numbers.
    std::vector<int> found;
    // A scan leaves out the number it starts from, so 0 stands before message 1 and message_count
    // + 1 after the last: with 14 messages a backward scan starts from 15.
    int from = backward ? f.base.message_count + 1 : 0;
    // scan_headers returns 0 when it finds nothing further, which ends the loop. Each find becomes
    // the next start and, being left out itself, cannot be found twice.
    while (const std::uint16_t n =
               scan_headers(f.s, static_cast<std::uint16_t>(from), kind, backward, pattern)) {
        found.push_back(n);
        from = n;
    }
    return found;
}

// Sets a fixed criteria field. The fill clears what a longer earlier word left behind, and copying
// at most N - 1 bytes keeps the last byte NUL, so a word that is too long is cut but still ended.
template <std::size_t N> void set_text(std::array<char, N> &buffer, const char *text) {
    buffer.fill('\0');
    std::strncpy(buffer.data(), text, N - 1);
}

// Clears the fixture's criteria and hands back a reference to that same object, not a copy, so a
// test can change one field between two searches and the second search uses it.
SearchCriteria &fresh_criteria(Fixture &f) {
    f.search = SearchCriteria{};
    return f.search;
}

// The messages successive searches find from the last message on (which wraps to 1),
// until "Complete." brings the search back to where it started.
std::vector<int> all_searched(Fixture &f) {
    std::vector<int> found;
    // Starting on the last message makes the forward search wrap at once and look at message 1
    // first. The last message is itself looked at in the end, which is how a lone match in message
    // 4 of 4 is found.
    f.select(1, msgbase::count_messages_quietly(f.dir, 1));
    for (;;) {
        keys({'x'}); // dismisses "Complete."
        const std::uint16_t n = search_messages(f.s, true, false);
        // A search that finds something without stopping leaves the 'x' unread. It must go, or the
        // next search would start with a key waiting.
        drop_waiting_keys();
        // A screen is recorded when a key is read, so a recorded screen means the search stopped
        // to say something. That covers other messages than "Complete." too, such as the one about
        // a broken text.
        const bool complete = !script().screens.empty();
        // A number not above the last find means the search has gone round. With finds 2, 3 and 4
        // in an area of four, the next search wraps to 2 and the list ends; a lone match simply
        // finds itself again. Without this test the loop would have no end.
        if (complete || (!found.empty() && n <= found.back()))
            return found;
        found.push_back(n);
        // The next search goes on from the current message, so the find has to become that before
        // the loop repeats.
        f.base.current_message = n;
    }
}

} // namespace

TEST(ScanBatches, run_in_fives_towards_the_end_scanned) {
    struct Case {
        std::uint16_t start, count;
        bool backward;
        std::vector<std::pair<int, int>> want;
    };
    // The start is left out and the first number of a batch is the lower one in both directions.
    // Backward from 13 the batches are 8 to 12, 3 to 7, and the two messages left over; from 1
    // nothing lies below, as from 12 of 12 nothing lies above.
    const Case cases[] = {
        {13, 0, true, {{8, 12}, {3, 7}, {1, 2}}},
        {1, 0, true, {}},
        {0, 12, false, {{1, 5}, {6, 10}, {11, 12}}},
        {12, 12, false, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, int>> got;
        ScanBatch b;
        // The batch just returned tells the next call where to go on, while the fresh one makes
        // the first call begin at the start given. A first number of 0 means no messages are left.
        while ((b = next_scan_batch(b, c.start, c.count, c.backward)).first != 0)
            got.push_back({b.first, b.last});
        EXPECT_EQ(got, c.want) << c.start;
    }
}

TEST(ScanHeaders, backward_scan_examines_each_batch_from_its_top) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    for (int n = 1; n <= 14; ++n)
        add_made(f, 1, {.subj = (n == 1 || n == 2 || n == 9 || n == 11) ? "Budget" : "Other"});
    f.select(1);
    // Going on backward from 9, the batches are 4 to 8 and then 1 to 3. The last holds both 1 and
    // 2, so getting 2 before 1 shows that a batch is examined from its top.
    EXPECT_EQ(all_found(f, ScanKind::subject, "budget", true), (std::vector<int>{11, 9, 2, 1}));
    // The batch below 13 is 8 to 12 and holds both 9 and 11; examined upwards it would give 9.
    EXPECT_EQ(scan_headers(f.s, 13, ScanKind::subject, true, "Budget"), 11);
    f.base.message_count = 1; // counted before the others came: forward scans look again
    EXPECT_EQ(all_found(f, ScanKind::subject, "Budget"), (std::vector<int>{1, 2, 9, 11}));
}

TEST(ScanHeaders, subjects_compare_without_reply_prefix_and_case) {
    const std::string thirty = "Yearly-budget-of-the-club-1990"; // 30 characters
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    add_made(f, 1, {.subj = "RE: budget 1990"});
    add_made(f, 1, {.subj = thirty.substr(0, 25)});
    // With 23 characters this subject is not at the length where subjects are cut, so it counts as
    // whole and does not match the longer pattern, although the pattern begins with it.
    add_made(f, 1, {.subj = thirty.substr(0, 23)});
    // Its subject would match "Re: Budget" as message 1 does; being deleted, it is passed over.
    add_made(f, 1, {.subj = "Budget 1990", .attr2 = msgbase::attr2_deleted});
    // Without a blank after the colon "Re:" is not taken as a reply prefix but stays part of the
    // subject. So "Re: Budget" passes this message over, and "Re:" finds it and not message 1,
    // whose prefix is dropped.
    add_made(f, 1, {.subj = "Re:Budget"});
    f.select(1);
    struct Case {
        std::string pattern;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"Re: Budget", {1}},
        {"re: BUDGET   ", {1}},
        {thirty, {2}},                    // a subject cut to 25 still matches
        {thirty.substr(0, 24) + "X", {}}, // but only a cut one
        {"Re:", {5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(all_found(f, ScanKind::subject, c.pattern), c.want) << c.pattern;
}

// Messages 1 and 2 are addressed to the user but are already read or deleted, so they stay out in
// all three scans. Message 4 matches despite its case and trailing blanks.
TEST(ScanHeaders, finds_unread_mail_to_the_user) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    add_made(f, 1, {.to = "Demo Sysop", .attr = msgbase::attr_read});
    add_made(f, 1, {.to = "Demo Sysop", .attr2 = msgbase::attr2_deleted});
    add_made(f, 1, {.to = "Someone"});
    add_made(f, 1, {.to = "demo sysop  "});
    add_made(f, 1, {.to = "SYSOP"});
    f.select(1);
    EXPECT_EQ(all_found(f, ScanKind::to_me, ""), (std::vector<int>{4, 5}));
    // With user number 2, SYSOP no longer counts as the user, so message 5 drops out while message
    // 4 is still found by name.
    f.s.user_number = 2;
    EXPECT_EQ(all_found(f, ScanKind::to_me, ""), (std::vector<int>{4}));
    // With no user names to compare, the addressee is not tested at all: even the message to
    // Someone is found.
    f.s.area_settings.user_names.clear();
    EXPECT_EQ(all_found(f, ScanKind::to_me, ""), (std::vector<int>{3, 4, 5}));
}

TEST(ScanHeaders, text_scan_looks_only_at_the_first_stored_bytes) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    // The word takes bytes 501 to 506 here and 506 to 511 in the next text. Finding it here but
    // not there puts the end of the scanned part between the two, and shows that a word cut by
    // that end does not count.
    add_made(f, 1, {.text = std::string(500, 'a') + "Needle" + std::string(600, 'b')});
    add_made(f, 1, {.text = std::string(505, 'a') + "Needle" + std::string(600, 'b')});
    // A Packed text: only its plain prefix holds the values; the rest is no text at all.
    add_made(f, 1, {.text = std::string("1500\r2:250/1 needle\r\r\x8f\x03\x01\xff", 22)});
    f.select(1);
    f.base.current_message = 3;
    // The Packed bit is added to a header already stored. The read must come first, since
    // store_current_header writes back what current_header holds, which has to be message 3.
    ASSERT_TRUE(msgbase::read_header(f.base, false));
    f.base.current_header.attr2 |= msgbase::attr2_packed;
    ASSERT_TRUE(test_support::store_current_header(f.base));
    EXPECT_EQ(all_found(f, ScanKind::text, "NEEDLE"), (std::vector<int>{1, 3}));
}

TEST(ScanHeaders, space_or_escape_typed_ends_the_scan) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    add_made(f, 1, {.subj = "Budget"});
    f.select(1);
    for (int key : {int{' '}, key_escape}) {
        platform::headless::push_key(key);
        // The message matches, so 0 can come only from the waiting key.
        EXPECT_EQ(scan_headers(f.s, 0, ScanKind::subject, false, "Budget"), 0);
        drop_waiting_keys();
    }
    platform::headless::push_key('x'); // any other key is dropped
    EXPECT_EQ(scan_headers(f.s, 0, ScanKind::subject, false, "Budget"), 1);
    // The dropped key must not be left for whatever reads keys after the scan.
    EXPECT_FALSE(ui::key_waiting());
}

TEST(FollowThread, turns_back_at_the_ends_of_the_area) {
    Fixture f;
    f.add_area(1, "Echo", msgbase::area_echo);
    add_made(f, 1, {.subj = "Plans", .text = "\x01MSGID: 2:250/1 aa01\rFirst\r"});
    add_made(f, 1, {.subj = "Other"});
    add_made(f, 1, {.subj = "RE: Plans", .text = "\x01REPLY: 2:250/1 aa01\rSecond\r"});
    f.select(1, 3);
    // The id is the one message 3 replies to and message 1 bears. Nothing follows message 3, so
    // the search turns back to 1.
    EXPECT_EQ(follow_thread(f.s, 'F', "2:250/1 aa01"), 1); // forward from the last: back
    EXPECT_EQ(f.base.current_message, 1);
    // This call starts from message 1, where the call before it left the reader; the order of the
    // two matters.
    EXPECT_EQ(follow_thread(f.s, 'B', "2:250/1 aa01"), 3); // backward from the first: on
    f.select(1, 1);
    // An empty id leaves the subject to go by: "Plans" here matches "RE: Plans" in message 3.
    EXPECT_EQ(follow_thread(f.s, 'F', ""), 3); // by subject, without the reply prefix
    EXPECT_EQ(ui::pending_popup(), nullptr);
}

TEST(FollowThread, says_no_thread_and_stays) {
    Fixture f;
    f.add_area(1, "Echo", msgbase::area_echo);
    add_made(f, 1, {.subj = "Alone"});
    add_made(f, 1, {.subj = "Other"});
    f.select(1, 1);
    // The notice waits for a key. One screen in the record afterwards shows that it came up once.
    keys({'x'});
    EXPECT_EQ(follow_thread(f.s, 'F', ""), 0);
    EXPECT_EQ(f.base.current_message, 1);
    ASSERT_EQ(script().screens.size(), 1u);
    EXPECT_NE(script().screens[0].find(" No Thread "), std::string::npos);
}

TEST(SearchMessages, combines_tests_by_all_or_any) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    add_made(f, 1, {.to = "Bob", .subj = "RE: Budget plans"});
    add_made(f, 1, {.to = "Bob", .subj = "Other"});
    add_made(f, 1, {.to = "Al", .subj = "budget"});
    add_made(f, 1, {.to = "Al", .subj = "Other"});
    // Message 1 passes both tests, 2 the addressee alone, 3 the subject alone and 4 neither, so
    // each way of combining them gives a different list.
    SearchCriteria &c = fresh_criteria(f);
    set_text(c.to, "bob");
    set_text(c.subj, "BUDGET");
    EXPECT_EQ(all_searched(f), (std::vector<int>{1}));
    c.match_any[0] = 'X';
    EXPECT_EQ(all_searched(f), (std::vector<int>{1, 2, 3}));
    // The any flag is still set, so this is not the reverse of the list before, which would be 4
    // alone. Messages 2 and 3 each fail one test and are found; message 1 fails none and is left
    // out.
    c.exclude[0] = 'X'; // any test failing now finds it
    EXPECT_EQ(all_searched(f), (std::vector<int>{2, 3, 4}));
}

TEST(SearchMessages, exclude_with_personal_finds_mail_to_others) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    add_made(f, 1, {.to = "Demo Sysop"});
    add_made(f, 1, {.to = "Demo Sysop"});
    add_made(f, 1, {.to = "Bob"});
    add_made(f, 1, {.to = "Demo Sysop"});
    SearchCriteria &c = fresh_criteria(f);
    c.personal[0] = 'X';
    EXPECT_EQ(all_searched(f), (std::vector<int>{1, 2, 4}));
    c.exclude[0] = 'X';
    // From message 1 the search has to step over message 2, also to the user, before it reaches
    // the one to Bob.
    f.select(1, 1);
    EXPECT_EQ(search_messages(f.s, true, false), 3);
}

TEST(SearchMessages, body_texts_are_searched_in_the_whole_text) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    // The word lies past 2000 bytes, well beyond the part that scan_headers looks at for a text
    // scan.
    add_made(f, 1, {.text = std::string(2000, 'x') + " the Hidden word\r"});
    add_made(f, 1, {.text = "nothing\r"});
    add_made(f, 1, {.text = "hidden but alone\r"});
    add_made(f, 1, {.text = "HIDDEN and second\r"});
    SearchCriteria &c = fresh_criteria(f);
    set_text(c.body[0], "hidden");
    EXPECT_EQ(all_searched(f), (std::vector<int>{1, 3, 4}));
    // The slot between the two words stays empty and does not count as a test. Both words are
    // required, so message 3, which holds "hidden" alone, drops out.
    set_text(c.body[2], "second");
    EXPECT_EQ(all_searched(f), (std::vector<int>{4}));
}

// Packed texts are unpacked a batch at a time on several threads; what is found must still
// come in message order, across batches and beside plain texts, and a text that cannot be
// unpacked is told and passed over, only when the search reaches it.
TEST(SearchMessages, packed_texts_are_found_in_message_order) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    std::vector<int> want;
    const int broken = 595;
    for (int n = 1; n <= 600; ++n) {
        // Besides 256, 257 and 600 this picks 5, 102, 199, 296, 393, 490 and 587. Of these 102,
        // 393 and 600 divide by three and stay plain, so finds of both kinds are mixed.
        const bool holds = n % 97 == 5 || n == 256 || n == 257 || n == 600;
        if (holds && n < broken)
            want.push_back(n);
        std::string text = "Message " + std::to_string(n) + "\r";
        while (text.size() < 1100)
            text += "some words of text " + std::to_string(n * 7 + text.size()) + "\r";
        if (holds)
            text += "the Needle sits here\r";
        if (n % 3 == 0) { // stays plain
            add_made(f, 1, {.text = text});
            continue;
        }
        auto packed = msgbase::compress_text(text);
        ASSERT_TRUE(packed);
        std::string stored(packed->data.get(), packed->size - 1); // the NUL ends it
        if (n == broken)
            stored = "1200\r\r"; // no third line: cannot be unpacked
        add_made(f, 1, {.text = stored, .attr2 = msgbase::attr2_packed});
    }
    SearchCriteria &c = fresh_criteria(f);
    set_text(c.body[0], "needle");
    // Message 587 must be found with no notice, though the broken text is only eight messages on.
    // The next search shows the notice, which all_searched takes as the end, so 600 is not in the
    // list.
    EXPECT_EQ(all_searched(f), want); // ends at the broken text's message

    f.select(1, 590);
    keys({'x'}); // dismisses the message about the broken text
    EXPECT_EQ(search_messages(f.s, true, false), 600);
    ASSERT_FALSE(script().screens.empty());
    EXPECT_NE(script().screens[0].find("Grunged msg"), std::string::npos);
}

TEST(SearchMessages, a_typed_word_is_found_in_texts_of_every_set) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    // "Größe" typed (code page 437 bytes) in texts of four sets, and in none of a set that
    // lacks its letters. Octal escapes, since a hex one would take the "e" after it.
    const std::string chrs = "\001CHRS: ";
    // The last two hold the very bytes that are typed, so a plain byte comparison would find them.
    // In CP866 those bytes are other letters, and in a text marked UTF-8 they form no valid
    // character.
    const std::string texts[] = {
        "Die Gr\224\341e\r",
        chrs + "LATIN-1 2\rGR\366\337E\r",
        chrs + "UTF-8 4\rdie Größe\r",
        chrs + "CP850 2\rgr\224\341e\r",
        chrs + "CP866 2\rGr??e \224\341e\r",
        chrs + "UTF-8 4\rGr\224\341e\r",
    };
    for (const std::string &text : texts)
        add_made(f, 1, {.text = text});
    SearchCriteria &c = fresh_criteria(f);
    set_text(c.body[0], "gr\224\341e");
    EXPECT_EQ(all_searched(f), (std::vector<int>{1, 2, 3, 4}));
}

// The dialog's words are UTF-8: any letter is looked for in each text's and field's own set,
// by the search through the area and by the one over many areas (marking uses it).
TEST(SearchMessages, typed_letters_are_found_in_the_set_of_each_text_and_field) {
    const std::string chrs = "\001CHRS: ";
    const Made messages[] = {
        {.text = chrs + "CP866 2\r\217\340\250\242\245\342 \r"}, // "Привет" in CP866
        {.text = chrs + "UTF-8 4\rПРИВЕТ всем\r"},
        {.text = "Tr\204ff i G\204vle\r"}, // code page 437
        {.text = "privet\r"},
        {.subj = "Жук"},
        {.subj = "G\204vle"},
        {.from = "Иван"},
        {.text = chrs + "UTF-8 4\r日本語\r"},
    };
    struct Case {
        const char *field;
        const char *typed; // UTF-8
        std::vector<int> found;
    };
    // Capitals match small letters outside ASCII too, in each set. A body word is not looked for
    // in subjects, so "Жук" finds nothing there, and "Ив" is not enough to match the sender
    // "Иван".
    const Case cases[] = {
        {"body", "привет", {1, 2}}, {"body", "gävle", {3}}, {"body", "日本", {8}},
        {"body", "Жук", {}},        {"subj", "жук", {5}},   {"subj", "GÄVLE", {6}},
        {"from", "Иван", {7}},      {"from", "Ив", {}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.add_area(1, "Local", msgbase::area_public);
        for (const Made &m : messages)
            add_made(f, 1, m);
        SearchCriteria &criteria = fresh_criteria(f);
        // As a string_view the name is compared by its characters; comparing the bare pointers
        // with == would not do that.
        const std::string_view field = c.field;
        if (field == "body")
            set_text(criteria.body[0], c.typed);
        else if (field == "subj")
            set_text(criteria.subj, c.typed);
        else
            set_text(criteria.from, c.typed);
        EXPECT_EQ(all_searched(f), c.found) << c.field << " " << c.typed;
        f.select(1, 1);
        keys({key_f10});
        const auto listed = search_all_matches(f.s);
        // No match still has to give a list, an empty one, as for the body word "Жук"; a missing
        // value would fail here.
        ASSERT_TRUE(listed.has_value()) << c.typed;
        EXPECT_EQ(std::vector<int>(listed->begin(), listed->end()), c.found)
            << "over many areas: " << c.field << " " << c.typed;
    }
}

TEST(SearchMessages, wraps_forward_but_not_backward) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    add_made(f, 1, {.subj = "Match"});
    add_made(f, 1, {.subj = "Other"});
    add_made(f, 1, {.subj = "Match"});
    SearchCriteria &c = fresh_criteria(f);
    set_text(c.subj, "match");
    f.select(1, 3);
    EXPECT_EQ(search_messages(f.s, true, false), 1);

    // Ctrl-F6 turns the search round and it stays round; from message 1 it ends at once.
    f.select(1, 3);
    EXPECT_EQ(search_messages(f.s, true, true), 1);
    // Forward and backward both give 1 from message 3, so the result alone does not show the
    // direction; the flag does.
    EXPECT_EQ(c.backwards[0], 'X');
    keys({'x'});
    // No select comes before this call: it goes on from message 1, where the last search ended.
    // Had it started from 3 again, it would have found 1 without a notice.
    EXPECT_EQ(search_messages(f.s, true, false), 1);
    drop_waiting_keys();
    ASSERT_EQ(script().screens.size(), 1u);
    EXPECT_NE(script().screens[0].find("Complete."), std::string::npos);
    EXPECT_EQ(f.base.current_header.subj, "Match");
}

// An area of one message opens the dialog like any other: the step search looks at that
// message, and the list search reaches the other areas.
TEST(SearchMessages, an_area_of_one_message_is_searched_too) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    f.add_area(2, "Other", msgbase::area_public);
    add_made(f, 1, {.subj = "Lonely"});
    add_made(f, 2, {.subj = "Elsewhere"});
    add_made(f, 2, {.subj = "Lonely too"});
    fresh_criteria(f);
    f.select(1, 1);
    // Two steps down lead to the subject field, and F10 starts the search with what was typed.
    keys({key_down, key_down, 'l', 'o', 'n', key_f10});
    EXPECT_EQ(search_messages(f.s, false, false), 1);
    ASSERT_FALSE(script().screens.empty());
    EXPECT_NE(script().screens[0].find(" Message Search Criteria "), std::string::npos);
    EXPECT_EQ(script().screens.back().find("Complete."), std::string::npos);

    SearchCriteria &c = fresh_criteria(f);
    set_text(c.subj, "lonely");
    set_text(c.areas, "ALL");
    f.select(1, 1);
    // The hits are message 1 of area 1 and message 2 of area 2, since "Elsewhere" does not match.
    // Down moves to the second and Enter picks it.
    keys({key_down, key_enter});
    std::optional<SearchPick> pick;
    (void)search_messages(f.s, true, false, &pick);
    // The choice comes back through the last argument, not the return value, and has to be there
    // before its fields are read.
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->area, 2);
    EXPECT_EQ(pick->number, 2);
}

TEST(SearchMessages, the_dialog_keeps_what_was_typed) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    add_made(f, 1, {.subj = "Other"});
    add_made(f, 1, {.subj = "Other"});
    add_made(f, 1, {.subj = "Picnic"});
    fresh_criteria(f);
    f.select(1, 1);
    // Escape keeps the subject and does not search; with nothing given Ctrl-L asks again.
    keys({key_down, key_down, 'p', 'i', 'c', key_escape});
    EXPECT_EQ(search_messages(f.s, false, false), 1);
    EXPECT_STREQ(f.search.subj.data(), "pic");
    ASSERT_FALSE(script().screens.empty());
    EXPECT_NE(script().screens[0].find(" Message Search Criteria "), std::string::npos);
    EXPECT_NE(script().screens[0].find("Backwards: [-]"), std::string::npos);
    // Here the criteria are used without the dialog: "pic" was kept by Escape and finds "Picnic".
    EXPECT_EQ(search_messages(f.s, true, false), 3);

    fresh_criteria(f);
    f.select(1, 1);
    keys({key_down, key_down, 'o', 't', 'h', key_f10});
    // The call is the same as the one above, but the criteria are empty again, so the dialog opens
    // and takes the keys. Without them there would be nothing to search for.
    EXPECT_EQ(search_messages(f.s, true, false), 2);
}

TEST(MessageScanner, shows_seven_messages_on_25_rows_and_ends_full) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    for (int n = 1; n <= 8; ++n)
        add_made(f, 1, {.subj = "Topic " + std::to_string(n)});
    f.select(1, 4);
    // F10 accepts the offered start, message 1, although message 4 is current. The first Page Down
    // would begin at 8 but is drawn back to 2, so that the screen stays full with 2 to 8; the
    // second goes past the end.
    keys({key_f10, key_page_down, key_page_down, key_escape});
    message_scanner(f.s);
    const auto &screens = script().screens;
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(screens[0].find("From (1-00008):"), std::string::npos);
    EXPECT_NE(screens[1].find("00001 Subj: Topic 1"), std::string::npos);
    EXPECT_NE(screens[1].find("00007 Subj: Topic 7"), std::string::npos);
    EXPECT_EQ(screens[1].find("00008"), std::string::npos);
    EXPECT_NE(screens[1].find("Fm: Anna Berg"), std::string::npos);
    EXPECT_EQ(screens[2].find("00001"), std::string::npos);
    EXPECT_NE(screens[2].find("00008 Subj: Topic 8"), std::string::npos);
    EXPECT_NE(screens[3].find("00001 Subj"), std::string::npos); // past the end: from 1
    // Paging through the list does not move the reader, and leaving it closes its windows.
    EXPECT_EQ(f.base.current_message, 4);
    EXPECT_EQ(ui::top_window(), nullptr);
}

TEST(MessageScanner, pages_by_message_numbers) {
    struct Case {
        int key;
        std::uint16_t first;
        int shown;
        std::uint16_t want;
    };
    // 7 per screen over 30 messages.
    const Case cases[] = {
        {key_page_down, 1, 7, 8}, {key_enter, 22, 7, 24}, {key_page_down, 24, 7, 1},
        {key_page_up, 1, 7, 24},  {key_page_up, 8, 7, 1}, {'-', 15, 7, 8},
        {key_page_up, 9, 7, 2},   {key_page_up, 2, 7, 1}, {key_home, 15, 7, 1},
        {key_end, 1, 7, 24},      {'Q', 1, 7, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scanner_next_screen(c.key, c.first, c.shown, 7, 30), c.want)
            << c.key << " from " << c.first;
    // Five messages do not fill a screen of seven: 5 - 7 + 1 is negative, and the start must be
    // held at 1 and not wrap in the unsigned number.
    EXPECT_EQ(scanner_next_screen(key_end, 1, 5, 7, 5), 1);
}
