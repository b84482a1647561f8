// Kill junk: which headers match, the list lines, and the pass over one area or all.
#include "tools/kill_junk.h"

#include "platform/files.h"
#include "support/other_writer.h"
#include "tools_base.h"
#include "tools_screen.h"

#include <gtest/gtest.h>

using namespace tools;
using tools_test::keys;
using tools_test::script;

namespace {

// Sets just the three fields that the criteria are compared with and leaves the rest at their
// defaults.
msgbase::MessageHeader header(const char *from, const char *to, const char *subj) {
    msgbase::MessageHeader h;
    h.from = from;
    h.to = to;
    h.subj = subj;
    return h;
}

TEST(JunkMatch, all_three_or_any_one_ignoring_case_and_re) {
    // The criteria list sender, addressee, subject, area and the match-any flag, in that order.
    // They go through normalized() before is_junk() sees them: "Re:  Buy now  " loses its prefix
    // and outer blanks and so matches a plain "buy NOW".
    const JunkCriteria start = normalized(junk_example());
    JunkCriteria any_sender = normalized({"Spam King", "", "", "0", true});
    JunkCriteria re_subject = normalized({"", "", "Re:  Buy now  ", "0", false});
    JunkCriteria any_subject = normalized({"", "", "Buy now", "0", true});
    struct Case {
        const JunkCriteria *c;
        const char *from, *to, *subj;
        bool junk;
    };
    // Without match-any, each criterion that is filled in must fit and an empty one is passed
    // over, so the example accepts "Joe" as addressee. With match-any an empty criterion must not
    // count as a hit; otherwise a message whose subject is empty once "RE:" is dropped would match
    // a search for a sender only.
    for (auto k : {
             Case{&start, "DEXTER ROOK", "All", "POLITICS AND RELIGION", true},
             Case{&start, "dexter rook", "Joe", "re:   Politics and Religion", true},
             Case{&start, "Dexter Rook", "All", "Politics", false},
             Case{&start, "Dexter Roo", "All", "POLITICS AND RELIGION", false},
             Case{&start, "Dexter Rook", "All", "RE:  ", true}, // nothing but RE: is equal
             Case{&any_sender, "SPAM KING", "Joe", "Hello", true},
             Case{&any_sender, "Spam Queen", "Spam King", "Spam King", false},
             Case{&any_sender, "Anna", "All", "RE:", false}, // no subject asked for
             Case{&re_subject, "Anna", "Joe", "buy NOW", true},
             Case{&re_subject, "Anna", "Joe", "RE: Buy now", true},
             Case{&re_subject, "Anna", "Joe", "Buy now!", false},
             // Match any: the subject alone is enough, and only the subject asked for.
             Case{&any_subject, "Anna", "Joe", "BUY NOW", true},
             Case{&any_subject, "Anna", "Joe", "Re: buy now", true},
             Case{&any_subject, "Buy now", "Buy now", "Sell now", false},
         })
        EXPECT_EQ(is_junk(header(k.from, k.to, k.subj), *k.c), k.junk)
            << k.from << " / " << k.to << " / " << k.subj;
}

TEST(JunkList, fields_fill_in_order_and_missing_ones_stay) {
    JunkCriteria c{"Old Sender", "Old To", "Old Subj", "7", true};
    // A line without separators has a single field, the sender; the other criteria keep what they
    // held.
    EXPECT_TRUE(apply_junk_line("New Sender", c));
    EXPECT_EQ(c.sender, "New Sender");
    EXPECT_EQ(c.addressee, "Old To");
    EXPECT_EQ(c.subject, "Old Subj");
    EXPECT_TRUE(c.match_any);
    // Separators in a row count as one: the second field is the addressee.
    EXPECT_TRUE(apply_junk_line("\x01"
                                "A\x01\x01"
                                "B\x01"
                                "C\x01"
                                "12\x01-",
                                c));
    EXPECT_EQ(c.sender, "A");
    EXPECT_EQ(c.addressee, "B");
    EXPECT_EQ(c.subject, "C");
    EXPECT_EQ(c.area, "12");
    EXPECT_FALSE(c.match_any);
    // The 40 letters are cut to the 35 a sender may have. The three separators together count as
    // one, so "12345" becomes the addressee although it looks like an area number.
    EXPECT_TRUE(apply_junk_line(std::string(40, 's') + "\x01\x01\x01" + "12345\x01xyz", c));
    EXPECT_EQ(c.sender, std::string(35, 's'));
    EXPECT_EQ(c.addressee, "12345");
    EXPECT_EQ(c.subject, "xyz");
    // A line with no field at all, whether empty or only separators, is answered with false.
    EXPECT_FALSE(apply_junk_line("", c));
    EXPECT_FALSE(apply_junk_line("\x01\x01", c));
}

// The member b is declared before junk because junk is initialised from its parts, and members are
// built in the order of their declaration.
class KillJunk : public tools_test::ToolsScreen {
  protected:
    tools_test::Base b;
    JunkBase junk{b.base, b.areas, b.settings, b.identity};
    JunkCriteria kept = junk_example();

    void SetUp() override {
        tools_test::ToolsScreen::SetUp();
        b.add_area(1, "Local");
        b.add_area(2, "Empty");
        b.add_area(3, "Echo");
        // In area 1, messages 1 and 4 fit the example in both sender and subject, 2 only in the
        // sender and 3 only in the subject. In area 3, message 1 fits and message 2 has the name
        // as addressee, not as sender.
        b.add(1, "Dexter Rook", "All", "Politics and religion");
        b.add(1, "Dexter Rook", "All", "Fishing");
        b.add(1, "Anna Berg", "All", "POLITICS AND RELIGION");
        b.add(1, "DEXTER ROOK", "Joe", "Re: politics and religion");
        b.add(3, "Dexter Rook", "Sam", "politics and religion");
        b.add(3, "Sam", "Dexter Rook", "Hello");
        // The starting position is neither the first area nor the first message, so a pass that
        // fails to restore it is noticed.
        b.select(3, 2);
    }
};

TEST_F(KillJunk, the_form_kills_over_every_area_and_puts_the_position_back) {
    // F10 at once accepts the form with the criteria in kept.
    keys({ui::key_f10});
    kill_junk(junk, kept);
    EXPECT_EQ(b.deleted(1), "1 4");
    EXPECT_EQ(b.deleted(3), "1");
    EXPECT_EQ(b.base.current_area, 3);
    EXPECT_EQ(b.base.current_message, 2);
    EXPECT_EQ(b.base.current_header.from, "Sam");
    EXPECT_EQ(b.base.current_area_entry.name, "Echo");
}

TEST_F(KillJunk, one_area_with_match_any_and_only_a_sender) {
    JunkCriteria c = kept;
    c.area = "1";
    c.match_any = true;
    // With the subject blank and match-any on, the sender alone decides: messages 1, 2 and 4 of
    // area 1. Message 3 is from Anna Berg and stays, and so does the match in area 3, because the
    // area is limited to 1.
    c.subject = "";
    EXPECT_EQ(kill_junk_pass(junk, c, nullptr), 3u);
    EXPECT_EQ(b.deleted(1), "1 2 4");
    EXPECT_EQ(b.deleted(3), "");
}

TEST_F(KillJunk, kills_over_a_record_another_program_wrote_meanwhile) {
    JunkCriteria c = kept;
    // Area 3 holds one match, message 1, and that is the record the other writer replaces.
    c.area = "3";
    const auto other = test_support::other_record(b.stored(3, 1), msgbase::attr2_keep);
    test_support::ArmedOtherWriter writer(b.dir.path(), 3, 1, other);
    EXPECT_EQ(kill_junk_pass(junk, c, nullptr), 1u);
    ASSERT_TRUE(writer.finish());
    // The result must be the other program's record with the deleted bit added. Writing back the
    // header as it was read for matching would lose what the other program stored.
    EXPECT_EQ(test_support::stored_record(b.dir.path(), 3, 1),
              test_support::expected_record(
                  other, msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0)));
}

TEST_F(KillJunk, a_list_applies_each_line_and_bad_areas_are_refused) {
    // A field cannot be empty: the first line keeps the form's subject and area 0.
    const std::string list = "Anna Berg\r\n"
                             "Sam\x01"
                             "Dexter Rook\x01"
                             "Hello\x01"
                             "5000\r\n"
                             "\r\n"
                             "Sam\x01"
                             "Dexter Rook\x01"
                             "Hello\x01"
                             "3\n";
    keys({'x'}); // dismisses " Invalid area "
    // Two messages go: number 3 of area 1 through the first line and number 2 of area 3 through
    // the last. The line with area 5000 only brings the error, the blank line is skipped, and both
    // kinds of line end are accepted.
    EXPECT_EQ(kill_junk_pass(junk, kept, &list), 2u);
    ASSERT_EQ(script().screens.size(), 1u);
    EXPECT_NE(script().screens[0].find("Invalid area"), std::string::npos);
    // This screen was taken while the error of the second line waited for its key, so the scans on
    // it belong to the first line, which covers all areas. Area 2 has no messages and gets no scan
    // line.
    EXPECT_NE(script().screens[0].find("Scanning area #1 (Local) 1-4"), std::string::npos);
    EXPECT_NE(script().screens[0].find("Scanning area #3 (Echo) 1-2"), std::string::npos);
    EXPECT_EQ(script().screens[0].find("Scanning area #2"), std::string::npos);
    EXPECT_NE(script().screens[0].find("00003 Subj: POLITICS AND RELIGION"), std::string::npos);
    EXPECT_EQ(b.deleted(1), "3");
    EXPECT_EQ(b.deleted(3), "2");
}

TEST_F(KillJunk, escape_stops_the_pass_and_nothing_is_marked_after_it) {
    // Pushed straight into the key queue so that it is already there when the pass starts; keys()
    // would hand it over only once the program sits idle.
    platform::headless::push_key(ui::key_escape);
    EXPECT_EQ(kill_junk_pass(junk, kept, nullptr), 0u);
    EXPECT_EQ(b.deleted(1), "");
    EXPECT_EQ(b.base.current_area, 3);
    EXPECT_EQ(b.base.current_message, 2);
}

TEST_F(KillJunk, escape_in_the_form_or_a_missing_list_changes_nothing) {
    keys({ui::key_escape});
    kill_junk(junk, kept);
    const std::string missing = b.dir.file("NOLIST.TXT");
    // Five steps down lead from the first field to the name of the list file.
    keys({ui::key_down, ui::key_down, ui::key_down, ui::key_down, ui::key_down});
    for (char c : missing)
        script().keys.push_back(static_cast<unsigned char>(c));
    script().keys.push_back(ui::key_f10);
    script().keys.push_back('x');
    kill_junk(junk, kept);
    // The last screen is the one recorded before the final 'x', which dismisses the error.
    EXPECT_NE(script().screens.back().find("Can't open Junk list file"), std::string::npos);
    EXPECT_EQ(b.deleted(1), "");
    EXPECT_EQ(b.deleted(3), "");
}

} // namespace
