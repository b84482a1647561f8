// Patterns (plain, whole names, regular expressions under a match limit), the tests of one
// message, area lists, and a search over several areas of a base.
#include "msgbase/base_search.h"

#include "support/stored_message.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using msgbase::PatternKind;

// Tests searching from the inside out: a pattern against a text, a request against one message,
// and a request against areas on disk. Patterns are compiled once and put into a request together
// with switches for matching any test and for exclusion. Each message then goes through the
// request, its body being fetched by a callback only if a body test needs it. The last tests turn
// an area list into table entries and run a search over them, collecting hits until it is done or
// the caller stops it.
msgbase::Pattern compiled(const std::string &text, PatternKind kind) {
    std::string error;
    auto p = msgbase::compile_pattern(text, kind, &error);
    EXPECT_TRUE(p) << text << ": " << error;
    return std::move(*p);
}

// A plain pattern may be found anywhere in the text, while a whole one must cover all of it: "joe"
// and "sysop" both fail on "Joe Sysop". In a regular expression \d{4} fails on "in 199", which has
// three digits.
TEST(SearchPattern, matches_as_each_kind_says) {
    struct Case {
        const char *pattern;
        PatternKind kind;
        // A string with its own length, since one text has a NUL in its middle and would end there
        // as a C string.
        std::string text;
        bool found;
    } cases[] = {
        {"budget", PatternKind::plain, "The BUDGET for 1990", true},
        {"a.c", PatternKind::plain, "abc", false}, // plain texts have no metacharacters
        {"a.c", PatternKind::plain, "xa.cx", true},
        {"(", PatternKind::plain, "f(x)", true},
        {"joe sysop", PatternKind::whole, "Joe Sysop", true},
        {"joe", PatternKind::whole, "Joe Sysop", false},
        {"sysop", PatternKind::whole, "Joe Sysop", false},
        {"^re: .*budget$", PatternKind::regex, "Re: the Budget", true},
        {"w[eo]lcome", PatternKind::regex, "WOLCOME", true},
        {"\\d{4}", PatternKind::regex, "in 199", false},
        // Other letters keep their case: the BBS folds ASCII only, and texts may be CP866.
        {"\x80", PatternKind::plain, "\xa0", false},
        {"\x80", PatternKind::regex, "x\x80y", true},
        {"a\\x00b", PatternKind::regex, std::string("a\0b", 3), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compiled(c.pattern, c.kind).matches(c.text), c.found)
            << c.pattern << " in " << c.text;
}

// Upper and lower case lie at different distances in different sets: KOI8-R pairs d0 with f0,
// CP866 pairs af with 8f, and CP437 pairs 81 with 9a. In UTF-8 a letter is two bytes, so folding
// has to work on characters and not on single bytes.
TEST(SearchPattern, letters_fold_in_the_set_the_pattern_is_made_for) {
    struct Case {
        const char *set;
        const char *pattern; // in the set
        PatternKind kind;
        const char *text;
        bool found;
    };
    // The three-letter UTF-8 word is six bytes long, yet \w{3} covers it exactly. With ff in the
    // middle there are still three units, but the second is no letter. The last case shares its
    // first byte d0 with the pattern and differs in the second, which is not enough for a match.
    const Case cases[] = {
        {"KOI8-R", "\xd0\xd2\xc9\xd7\xc5\xd4", PatternKind::plain, "x \xf0\xf2\xe9\xf7\xe5\xf4",
         true}, // привет in ПРИВЕТ
        {"KOI8-R", "\xd0\xd2\xc9.\xc5\xd4", PatternKind::regex, "\xf0\xf2\xe9\xf7\xe5\xf4", true},
        {"CP866", "\xaf\xe0\xa8\xa2\xa5\xe2", PatternKind::whole, "\x8f\x90\x88\x82\x85\x92", true},
        {"CP437", "m\x81ller", PatternKind::plain, "M\x9aLLER", true},
        {"UTF-8", "\xd0\xbf\xd1\x80\xd0\xb8", PatternKind::plain,
         "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92", true},
        // \w takes Cyrillic letters, one character each; a malformed byte matches none.
        {"UTF-8", "^\\w{3}$", PatternKind::regex, "\xd0\x9c\xd0\xb8\xd1\x80", true},
        {"UTF-8", "^\\w{3}$", PatternKind::regex, "\xd0\x9c\xff\xd1\x80", false},
        {"UTF-8", "\xd0\xbf", PatternKind::plain, "\xd0\xa0", false},
    };
    for (const Case &c : cases) {
        const auto set = platform::charset_named(c.set);
        ASSERT_TRUE(set) << c.set;
        std::string error;
        // The set is fixed when the pattern is compiled, so one pattern serves texts of one set.
        const auto p = msgbase::compile_pattern_for(*set, c.pattern, c.kind, &error);
        ASSERT_TRUE(p) << c.set << " " << c.pattern << ": " << error;
        EXPECT_EQ(p->matches(c.text), c.found) << c.set << " " << c.pattern << " " << c.text;
    }
}

TEST(SearchPattern, wrong_or_oversized_patterns_are_refused_with_a_reason) {
    // An open group, a repeat whose minimum exceeds its maximum, a reversed range, and a pattern
    // that is well formed but too long at 2000 characters.
    for (const std::string &bad : {std::string("(unclosed"), std::string("a{2,1}"),
                                   std::string("[z-a]"), std::string(2000, 'a')}) {
        std::string error;
        EXPECT_FALSE(msgbase::compile_pattern(bad, PatternKind::regex, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// Nested repeats over a long run that fails at its end backtrack without end; the limit
// ends each match, counted as not found, and the next match starts afresh.
TEST(SearchPattern, a_hostile_pattern_gives_up_at_the_limit) {
    // The closing "!" makes every split of the 30000 letters fail at the very end, which forces
    // the matcher to try the next split.
    const std::string text = std::string(30000, 'a') + "!";
    for (const char *hostile : {"(a+)+$", "(a|aa)+$", "(?:a*)*b", "(a*)*(a*)*(a*)*c"}) {
        const msgbase::Pattern p = compiled(hostile, PatternKind::regex);
        EXPECT_FALSE(p.matches(text)) << hostile;
        // On three letters the matcher must come to a real answer. "(?:a*)*b" matches "aab"; the
        // others do not, but they have to find that out without reaching the limit. The match is
        // written first because gave_up tells about the latest match.
        EXPECT_TRUE(p.matches("aab") || !p.gave_up()) << hostile;
    }
    const msgbase::Pattern p = compiled("(a+)+$", PatternKind::regex);
    EXPECT_FALSE(p.matches(text));
    // gave_up separates "not found" from "not decided": matches returns false for both. The next
    // match clears it again, although the pattern itself is const.
    EXPECT_TRUE(p.gave_up());
    EXPECT_TRUE(p.matches("aaa"));
    EXPECT_FALSE(p.gave_up());
}

msgbase::MessageHeader header(const char *from, const char *to, const char *subj) {
    msgbase::MessageHeader h;
    h.from = from;
    h.to = to;
    h.subj = subj;
    return h;
}

TEST(SearchPasses, combines_the_tests_by_all_any_and_exclude) {
    // The sender ends in blanks and must still equal "anna berg" as a whole name. The subject must
    // satisfy "^budget" although it starts with "RE: ", so the reply mark is skipped before the
    // subject is tested.
    const msgbase::MessageHeader h = header("Anna Berg  ", "All", "RE: Budget 1990");
    // Sender and subject match in each case, so the body text and the two switches alone decide
    // the result.
    auto request = [](bool any, bool exclude) {
        msgbase::SearchRequest r;
        r.match_any = any;
        r.exclude = exclude;
        r.tests.push_back({msgbase::SearchField::from, compiled("anna berg", PatternKind::whole)});
        r.tests.push_back({msgbase::SearchField::subj, compiled("^budget", PatternKind::regex)});
        r.tests.push_back({msgbase::SearchField::body, compiled("swap", PatternKind::plain)});
        return r;
    };
    // Exclude inverts each test before they are combined. With "nothing here" the inverted results
    // are false, false and true: combined by all they fail, combined by any they pass. The last
    // case has an empty text, in which "swap" is missing, yet Exclude must not turn that into a
    // hit.
    struct Case {
        bool any, exclude;
        std::optional<std::string_view> text;
        bool found;
    } cases[] = {
        {false, false, "modems for the swap", true},
        {false, false, "nothing here", false},
        {true, false, "nothing here", true}, // From alone suffices
        {false, true, "nothing here", false},
        {true, true, "nothing here", true},  // the body's mismatch, inverted
        {false, false, std::nullopt, false}, // unreadable text: never found
        {true, true, std::string_view{}, false},
    };
    for (const Case &c : cases) {
        const msgbase::SearchRequest r = request(c.any, c.exclude);
        EXPECT_EQ(msgbase::search_passes(r, h, [&] { return c.text; }), c.found)
            << c.any << c.exclude << c.text.value_or("(none)");
    }
}

// Personal comes first, as in the single-area search; with Exclude it finds the messages
// not addressed to the user.
TEST(SearchPasses, personal_is_a_test_of_its_own) {
    // The request takes a function for this test, so the caller decides which names count as the
    // user's.
    auto to_sysop = [](const msgbase::MessageHeader &h) { return h.to == "Sysop"; };
    struct Case {
        const char *to;
        bool exclude, any, with_subj;
        bool found;
    } cases[] = {
        {"Sysop", false, false, false, true}, {"All", false, false, false, false},
        {"All", true, false, false, true},    {"Sysop", true, false, false, false},
        {"Sysop", false, false, true, false}, // the subject does not match
        {"Sysop", false, true, true, true},   {"All", false, true, true, false},
    };
    for (const Case &c : cases) {
        // Without the subject test the request has no tests at all, and the personal one decides
        // alone.
        msgbase::SearchRequest r;
        r.personal = to_sysop;
        r.exclude = c.exclude;
        r.match_any = c.any;
        // "zebra" is not in "Hello", so this test fails whenever it is added. With all required it
        // spoils the hit for Sysop; with any it leaves the result to the personal test.
        if (c.with_subj)
            r.tests.push_back({msgbase::SearchField::subj, compiled("zebra", PatternKind::plain)});
        // The callback has no text to give, which does no harm here because no test looks at the
        // body.
        EXPECT_EQ(msgbase::search_passes(r, header("A", c.to, "Hello"),
                                         [] { return std::optional<std::string_view>{}; }),
                  c.found)
            << c.to << c.exclude << c.any << c.with_subj;
    }
}

// A typed ü (code page 437) is found in a Latin-1 text as that set writes it, by plain
// texts and regular expressions alike, either letter case folding in the text's set; the
// batch tool's bytes are compared as they are.
TEST(SearchPasses, typed_texts_are_looked_for_in_the_texts_own_set) {
    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow,
    // and the C of CHRS would be read as one of them.
    const std::string latin1 = "\x01"
                               "CHRS: LATIN-1 2\rHerr M\xfcller\r";
    const std::string latin1_upper = "\x01"
                                     "CHRS: LATIN-1 2\rHERR M\xdcLLER\r";
    const std::string utf8_upper = "\x01"
                                   "CHRS: UTF-8 4\rHERR M\xc3\x9cLLER\r";
    // These two have no CHRS line and are taken as code page 437, where the small letter is 81 and
    // the capital is 9a.
    const std::string cp437 = "Herr M\x81ller\r";
    const std::string cp437_upper = "HERR M\x9aLLER\r";
    struct Case {
        PatternKind kind;
        // When set, the pattern is converted to the set of each text: 81 becomes fc for Latin-1.
        // When not set, byte 81 is looked for as it is, so it is found in the small-letter code
        // page 437 text but not in its capital form, as ASCII letters alone fold there.
        bool typed_in_cp437;
        // A reference to one of the strings above, which have to outlive this table.
        const std::string &text;
        bool found;
    } cases[] = {
        {PatternKind::plain, true, latin1, true},
        {PatternKind::plain, true, cp437, true},
        {PatternKind::plain, false, latin1, false},
        {PatternKind::plain, false, cp437, true},
        {PatternKind::regex, true, latin1, true},
        {PatternKind::regex, true, cp437, true},
        {PatternKind::plain, true, latin1_upper, true},
        {PatternKind::regex, true, latin1_upper, true},
        {PatternKind::plain, true, utf8_upper, true},
        {PatternKind::regex, true, utf8_upper, true},
        {PatternKind::plain, true, cp437_upper, true},
        {PatternKind::regex, true, cp437_upper, true},
        {PatternKind::plain, false, cp437_upper, false},
        {PatternKind::regex, false, latin1, false},
    };
    for (const Case &c : cases) {
        msgbase::SearchRequest r;
        r.typed_in_cp437 = c.typed_in_cp437;
        r.tests.push_back({msgbase::SearchField::body, compiled("m\x81ller", c.kind)});
        const std::string_view text = c.text;
        // Both rounds must agree, so a pattern prepared for a set and used again has to give the
        // same answer.
        for (int twice = 0; twice < 2; ++twice) // the second time from the set's cache
            EXPECT_EQ(msgbase::search_passes(r, header("A", "B", "S"),
                                             [&] { return std::optional<std::string_view>(text); }),
                      c.found)
                << static_cast<int>(c.kind) << c.typed_in_cp437 << " " << c.text;
    }
}

TEST(SearchPasses, the_text_is_read_only_when_a_body_test_is_reached) {
    msgbase::SearchRequest r;
    // The cheap header test stands before the body test. All tests must pass here, so a wrong
    // addressee settles the matter without reading the text.
    r.tests.push_back({msgbase::SearchField::to, compiled("sysop", PatternKind::whole)});
    r.tests.push_back({msgbase::SearchField::body, compiled("x", PatternKind::plain)});
    int reads = 0;
    auto text = [&]() -> std::optional<std::string_view> {
        ++reads;
        return "x";
    };
    EXPECT_FALSE(msgbase::search_passes(r, header("A", "All", "S"), text));
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(msgbase::search_passes(r, header("A", "Sysop", "S"), text));
    // Counted over both calls: the first read nothing, the second read the text once.
    EXPECT_EQ(reads, 1);
}

TEST(SearchAreas, a_list_names_areas_of_the_table_once_each) {
    msgbase::AreaTable t;
    // Area 3 is entered twice, so the results below also show that a repeated number is given only
    // once.
    for (std::uint16_t n : {1, 3, 5, 3, 9})
        test_support::add_area_entry(t, n, "A", 0);
    auto numbers = [&](const char *list) -> std::string {
        auto areas = msgbase::areas_named(t, list);
        // No value means that the list could not be understood. That differs from an empty result,
        // which a well-formed list gives when it names no area of the table.
        if (!areas)
            return "none";
        std::string s;
        for (const auto &a : *areas)
            s += std::to_string(a.number) + " ";
        return s;
    };
    EXPECT_EQ(numbers("ALL"), "1 3 5 9 ");
    EXPECT_EQ(numbers("*"), "1 3 5 9 ");
    // The result does not follow the order typed: "9,1" gives 1 before 9.
    EXPECT_EQ(numbers("9,1"), "1 9 ");
    // A range may span numbers that are not in the table: of 2 to 5 only 3 and 5 exist, and the
    // others are passed over without an error.
    EXPECT_EQ(numbers("2-5 9"), "3 5 9 ");
    EXPECT_EQ(numbers("7"), "");
    // An empty list is refused and does not mean all areas. So are 0 and 4096 as numbers out of
    // range, a reversed range, and ranges open at either end.
    for (const char *bad : {"", " ", "0", "4096", "5-2", "x", "1-", "-3", "1,,z"})
        EXPECT_EQ(numbers(bad), "none") << bad;
}

TEST(SearchAreas, finds_hits_in_several_areas_in_order_without_deleted_ones) {
    test_support::TempDir dir("base_search");
    const std::string base = dir.path();
    using test_support::TestMessage;
    ASSERT_TRUE(test_support::append_test_message(base, 1, TestMessage{.subj = "Modem"}));
    // Only the body of this message can match, so it is a hit through the second test.
    ASSERT_TRUE(test_support::append_test_message(
        base, 1, TestMessage{.subj = "Other", .text = "a modem here\r"}));
    // The subject would match, but the message is deleted and must not appear.
    ASSERT_TRUE(test_support::append_test_message(
        base, 2, TestMessage{.subj = "Modems", .attr2 = msgbase::attr2_deleted}));
    ASSERT_TRUE(test_support::append_test_message(base, 2, TestMessage{.subj = "Nothing"}));
    ASSERT_TRUE(test_support::append_test_message(base, 2,
                                                  TestMessage{.from = "Bo", .subj = "RE: modems"}));
    msgbase::AreaTable t;
    test_support::add_area_entry(t, 1, "One", 0);
    test_support::add_area_entry(t, 2, "Two", 0);
    // This area has no messages on disk; the search has to pass over it and still end as done.
    test_support::add_area_entry(t, 4, "Empty", 0);
    msgbase::SearchRequest r;
    // Subject or body may match. Requiring both would lose the message whose subject is "Other".
    r.match_any = true;
    r.tests.push_back({msgbase::SearchField::subj, compiled("^modems?$", PatternKind::regex)});
    r.tests.push_back({msgbase::SearchField::body, compiled("MODEM", PatternKind::plain)});
    std::vector<msgbase::SearchHit> hits;
    EXPECT_EQ(msgbase::search_areas(base, *msgbase::areas_named(t, "ALL"), r, hits),
              msgbase::SearchEnd::done);
    std::string got;
    for (const auto &h : hits)
        got += std::to_string(h.area) + "/" + std::to_string(h.number) + " " + h.from + ": " +
               h.subj + "\n";
    // Bo's message is number 3 in its area: the deleted one is left out of the hits but still
    // counts in the numbering. "RE: modems" fits the anchored pattern because the reply mark is
    // skipped.
    EXPECT_EQ(got, "1/1 Anna Berg: Modem\n1/2 Anna Berg: Other\n2/3 Bo: RE: modems\n");

    // The caller's stop ends the search before the next area.
    hits.clear();
    int asked = 0;
    // The callback is asked before an area is searched. It says yes the first time and no the
    // second, so area 1 is finished and area 2 is not begun.
    EXPECT_EQ(msgbase::search_areas(base, *msgbase::areas_named(t, "ALL"), r, hits,
                                    [&](std::uint16_t, std::uint16_t) { return ++asked < 2; }),
              msgbase::SearchEnd::stopped);
    // Hits found before the stop are kept: the two from area 1.
    EXPECT_EQ(hits.size(), 2u);
}

} // namespace
