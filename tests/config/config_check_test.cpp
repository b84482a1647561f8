// The checks of brevutil config --check, and the strict forms brevutil init and areas add
// take addresses and names in.
#include "config/config_check.h"
#include "config/config_dump.h"
#include "config/config_forms.h"
#include "platform/output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The strict form takes a whole address or nothing. Net, node and zone are required, point and
// domain may be left out, and a point that is not given comes back as 0.
TEST(StrictAddress, takes_only_whole_addresses) {
    struct Case {
        const char *text;
        bool ok;
        unsigned zone, net, node, point;
        const char *domain;
    };
    // 65535 is the highest number taken in each place, and 65536 as the net is refused, not
    // wrapped to 0. A zone of 0 is refused too. A separator with nothing after it, as in
    // "2:250/1." or "2:250/1@", refuses the whole text. The newline row matters because an address
    // is written into a configuration line: the text after the break would become a USERNUMBER
    // line of its own.
    const Case cases[] = {
        {"2:250/1", true, 2, 250, 1, 0, ""},
        {"2:250/1.3", true, 2, 250, 1, 3, ""},
        {"2:250/1.3@fidonet", true, 2, 250, 1, 3, "fidonet"},
        {"2:250/1@fido-net_2", true, 2, 250, 1, 0, "fido-net_2"},
        {"65535:65535/65535.65535", true, 65535, 65535, 65535, 65535, ""},
        {"2:250", false, 0, 0, 0, 0, ""},
        {"0:250/1", false, 0, 0, 0, 0, ""},
        {"2:250/1.", false, 0, 0, 0, 0, ""},
        {"2:250/x", false, 0, 0, 0, 0, ""},
        {"2:65536/1", false, 0, 0, 0, 0, ""},
        {"2/250:1", false, 0, 0, 0, 0, ""},
        {"2:250/1@", false, 0, 0, 0, 0, ""},
        {"2:250/1@fido\nUSERNUMBER 9", false, 0, 0, 0, 0, ""},
        {"", false, 0, 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        const auto a = app::parse_strict_address(c.text);
        ASSERT_EQ(a.has_value(), c.ok) << c.text;
        // The assertion above has already matched the outcome with the row, so an empty result
        // here is an expected refusal and has no parts to compare.
        if (!a)
            continue;
        EXPECT_EQ(a->zone, c.zone) << c.text;
        EXPECT_EQ(a->net, c.net) << c.text;
        EXPECT_EQ(a->node, c.node) << c.text;
        EXPECT_EQ(a->point, c.point) << c.text;
        EXPECT_EQ(a->domain, c.domain) << c.text;
    }
}

TEST(ConfigCheck, names_that_cannot_break_a_configuration_line_are_refused) {
    // In order: an empty name, one that would start a comment, one with a leading space, one that
    // would begin a second line, one with an escape character, and one of 42 characters where 35
    // is the limit.
    for (const char *bad : {"", ";Jane", " Jane", "Jane\nUSERNUMBER 9", "Jane\x1b[2J",
                            "A name that is far longer than thirty-five"})
        EXPECT_FALSE(app::is_usable_name(bad)) << bad;
    // The umlauts are bytes above 127, so the refusal of control characters must not reach that
    // far.
    for (const char *good : {"Jane Doe", "J", "Jürgen Müller"})
        EXPECT_TRUE(app::is_usable_name(good)) << good;
}

// A keyword added to the table needs a decision here: what its check is.
TEST(ConfigCheck, every_keyword_has_a_rule) {
    for (std::string_view k : app::config_forms::known_keywords())
        EXPECT_TRUE(app::is_checked_keyword(k)) << k;
}

// What the check lets through, the clamp keeps as it is: the lowest and highest number,
// the longest text; one step beyond a text's limit is what the check reports as cut.
TEST(ConfigCheck, what_the_check_accepts_the_clamp_keeps) {
    using app::config_forms::CheckKind;
    platform::output_sink() = platform::silent_output_sink(); // TOTALAREAS says what it tracks
    for (const std::string &name : app::config_forms::keyword_names()) {
        // A name in the table without a rule ends the test here, before the rule is read through
        // the empty result.
        const auto r = app::config_forms::keyword_rule(name);
        ASSERT_TRUE(r) << name;
        const app::config_forms::CheckRule &rule = r->rule;
        // Pairs of the value given and the value expected back. For kinds not handled below the
        // list stays empty, and the loop over it does nothing.
        std::vector<std::pair<std::string, std::string>> given_shown;
        // For a number, low and high are the ends of its range, and both must come back unchanged.
        // A clamp narrower than the checked range would show another number.
        if (rule.kind == CheckKind::number) {
            for (std::uint32_t v : {rule.low, rule.high})
                given_shown.emplace_back(std::to_string(v), std::to_string(v));
        } else if (rule.kind == CheckKind::text || rule.kind == CheckKind::folder ||
                   rule.kind == CheckKind::file) {
            // For texts, folders and files, high is a length. With a limit of 35, 35 letters come
            // back whole, and the same letters with a "y" after them come back without the "y".
            const std::string longest(rule.high, 'x');
            given_shown.emplace_back(longest, longest);
            given_shown.emplace_back(longest + "y", longest);
        }
        for (const auto &[given, shown] : given_shown) {
            // A fresh configuration for each value, so that what an earlier one stored cannot
            // satisfy the search.
            app::Configuration c;
            ASSERT_TRUE(app::config_forms::apply_keyword(name, given, c));
            // The newline makes the match run to the end of the value. Without it, an uncut text
            // ending in "y" would still contain the expected one and pass.
            const std::string line = name + " " + shown + "\n";
            EXPECT_NE(app::describe_configuration(c).find(line), std::string::npos)
                << name << " " << given;
        }
    }
    // The sink is shared by the whole program, so the tests that run later need the standard one
    // back.
    platform::output_sink() = platform::standard_output_sink();
}

TEST(ConfigCheck, reports_each_slip_on_its_line) {
    struct Case {
        const char *line;
        const char *problem; // nullptr: none
    };
    // Ranges are tried at or just past their ends, such as START 4095 against 5000 and NETBOARD
    // 4096. The ALIAS text has 38 characters against a limit of 35, the password 9 against 8. The
    // folder rows count on /tmp/ being there and /no/such/folder/ not.
    const Case cases[] = {
        {"ALIASS Jane", "unknown keyword \"ALIASS\" (did you mean ALIAS?)"},
        {"totalarea 50", "(did you mean TOTALAREAS?)"},
        {"OUTBUND /tmp/", "(did you mean OUTBOUND?)"},
        {"XYZZY 1", "unknown keyword \"XYZZY\"\n"},
        {"ALIAS\tJane", "a tab follows \"ALIAS\""},
        {"START 5000", "START: 5000 is out of range (0 to 4095)"},
        {"START 4095", nullptr},
        {"LINES 100", "LINES: 100 is out of range (257 to 65535)"},
        {"COMPRESS 10", "COMPRESS: 10 is out of range"},
        {"TEXTCOLOR 16", "TEXTCOLOR: 16 is out of range (0 to 15)"},
        {"DOMAIL 7", "DOMAIL: 7 is out of range (0 to 6)"},
        {"NETBOARD 4096", "NETBOARD: 4096 is out of range"},
        {"BADAREA 4096", "BADAREA: 4096 is out of range"},
        {"TOTALAREAS fifty", "TOTALAREAS: \"fifty\" is not a number"},
        {"FKEY 11 ls", "FKEY: the key number must be 1 to 10"},
        {"FKEY 2", "FKEY: no command follows the key number"},
        {"FKEY 2 ls -l", nullptr},
        {"PKTPASSWORD 2:250/1 SECRET", nullptr},
        {"PKTPASSWORD 2:250/1", "PKTPASSWORD: no password follows the address"},
        {"PKTPASSWORD 2:250 SECRET", "PKTPASSWORD: \"2:250\" is not an address"},
        {"PKTPASSWORD 2:250/1 TOOLONGPW", "PKTPASSWORD: the password is longer than 8"},
        {"ADDRESS 2:250", "ADDRESS: \"2:250\" is not an address"},
        {"ADDRESS 2:250/1.3@fidonet", nullptr},
        {"ALIAS A name longer than thirty-five letters", "ALIAS: is cut to 35 characters"},
        {"INBOUND /no/such/folder/", "INBOUND: the folder \"/no/such/folder/\" does not exist"},
        {"OUTBOUND /tmp", "OUTBOUND: the folder \"/tmp\" does not end with \"/\""},
        {"NODELIST /tmp/", nullptr},
        {"LOGFILE /no/such/folder/mail.log", "LOGFILE: the folder of"},
        {"LOGFILE /tmp/", "LOGFILE: names a folder, not a file"},
        {"NOMOUSE", nullptr},
        {"AREACHARSET 12 CP866", nullptr},
        {"AREACHARSET 0 CP866", "AREACHARSET: the area number must be 1 to 4095"},
        {"AREACHARSET 4096 KOI8-R", "AREACHARSET: the area number must be 1 to 4095"},
        {"AREACHARSET 12", "AREACHARSET: no character set follows the area number"},
        {"AREACHARSET 12 Klingon", "AREACHARSET: \"Klingon\" is not a character set"},
        {"; ALIASS in a comment", nullptr},
    };
    for (const Case &c : cases) {
        // The two lines in front supply the name and the user number, whose absence would be
        // reported as well. They also make the line under test the third.
        const std::string text = std::string("ALIAS Jane\nUSERNUMBER 1\n") + c.line + "\n";
        const auto problems = app::check_configuration_text(text);
        if (!c.problem) {
            // The message after the check is built only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(problems.empty()) << c.line << ": " << problems.front().text;
            continue;
        }
        // Exactly one problem: a slip must not set off a second report, and the lines below need
        // an element to read.
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0].line, 3u) << c.line;
        // The added newline lets a row tie its text to the end of the message. The XYZZY row uses
        // this to show that no "did you mean" follows when no keyword is close.
        EXPECT_NE((problems[0].text + "\n").find(c.problem), std::string::npos)
            << c.line << ": " << problems[0].text;
    }
}

TEST(ConfigCheck, a_file_without_name_or_user_number_is_reported) {
    const auto problems = app::check_configuration_text("PATH ./\n");
    ASSERT_EQ(problems.size(), 2u);
    // Something missing from the whole file belongs to no line, so its line is 0. Real lines count
    // from 1.
    EXPECT_EQ(problems[0].line, 0u);
    EXPECT_NE(problems[0].text.find("ALIAS"), std::string::npos);
    EXPECT_NE(problems[1].text.find("USERNUMBER"), std::string::npos);
}

} // namespace
