// The inbound patterns, line-table halving and the personal-mail test.
#include "app/start_checks.h"

#include "startup_fixture.h"

namespace {

using startup_test::events;
using StartChecks = startup_test::StartupFixture;

// A name counts when its extension is PKT, or two day letters and one more character, whatever the
// case: "bundle.WEz" passes, while "bundle.MOXX" is one character too long and "bundle.XY1" names
// no day.
TEST_F(StartChecks, packets_and_day_bundles_count_as_inbound_mail) {
    struct Case {
        const char *file;
        bool mail;
    };
    const Case cases[] = {
        {"0000FFFF.PKT", true}, {"00ab12cd.pkt", true}, {"bundle.MO0", true},
        {"bundle.tu1", true},   {"bundle.WEz", true},   {"bundle.TH9", true},
        {"bundle.fr0", true},   {"bundle.SA3", true},   {"bundle.su1", true},
        {"notes.txt", false},   {"bundle.MOXX", false}, {"bundle.XY1", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        // A new numbered directory per case keeps a packet from an earlier case from making a
        // later "not mail" case succeed.
        std::string in = dir + std::to_string(++n);
        ASSERT_TRUE(platform::make_directory(in));
        ASSERT_TRUE(platform::write_whole_file(in + "/" + c.file, "x"));
        EXPECT_EQ(app::inbound_has_mail(in + "/"), c.mail) << c.file;
    }
    std::string in = dir + "with-directory/";
    ASSERT_TRUE(platform::make_directory(dir + "with-directory"));
    ASSERT_TRUE(platform::make_directory(in + "ARCHIVE.PKT"));
    EXPECT_FALSE(app::inbound_has_mail(in)) << "a directory is not mail";
}

TEST_F(StartChecks, the_line_table_halves_until_it_fits) {
    struct Case {
        std::uint16_t lines;
        std::uint64_t limit;
        bool ok;
        std::uint16_t want_lines;
        const char *output;
    };
    // The limits are written at four bytes an entry, with one entry more than there are lines.
    // With 6000 bytes, 2560 lines need 10244 and fail, while 1280 lines need 5124 and fit. In the
    // second case 301 entries miss by one byte; 150 lines would need only 604, yet failure is
    // expected, because the halving gives up at that size instead of running on with so small a
    // table.
    const Case cases[] = {
        {10240, 1500 * 4, true, 1280,
         "Cutting # of line pointers to 5120     \rCutting # of line pointers to 2560     \r"
         "Cutting # of line pointers to 1280     \r"},
        {300, 301 * 4 - 1, false, 150, "Cutting # of line pointers to 150     \r"},
        {257, 0, true, 257, ""},
        {65535, 0, true, 65535, ""}, // 65536 entries: no wrap at 16 bits
    };
    for (const auto &c : cases) {
        events().clear();
        // A limit of 0 means no limit, which the last two cases rely on.
        platform::set_allocation_limit(c.limit);
        app::ProgramState s;
        s.settings.lines = c.lines;
        EXPECT_EQ(app::allocate_line_table(s), c.ok) << c.lines;
        EXPECT_EQ(s.settings.lines, c.want_lines) << c.lines;
        EXPECT_EQ(events(), c.output) << c.lines;
        // On failure the table must report no entries, although the line count keeps its last
        // halved value.
        EXPECT_EQ(s.line_table.entries, c.ok ? std::size_t{c.want_lines} + 1 : 0) << c.lines;
    }
}

TEST(AddressedToUser, names_ignoring_case_and_sysop_for_user_one) {
    struct Case {
        const char *to;
        std::uint16_t user_number;
        bool want;
    };
    const Case cases[] = {
        {"Joe Bloggs", 3, true}, {"JOE BLOGGS   ", 3, true},
        {"joe", 3, true},        {"Joe  Bloggs", 3, false},
        {"Sysop", 1, true},      {"SYSOP ", 1, true},
        {"sysop", 2, false},     {"", 3, false},
        {" Joe", 3, false},
    };
    // The user answers to either name, so "joe" matches the second. Blanks are forgiven only at
    // the end: a leading blank or a doubled inner one makes a different name.
    const std::vector<std::string> names = {"Joe Bloggs", "Joe"};
    for (const auto &c : cases) {
        msgbase::MessageHeader h;
        h.to = c.to;
        EXPECT_EQ(app::is_addressed_to_user(h, names, c.user_number), c.want) << c.to;
        // For an empty name the search returns npos, and adding 1 wraps it to 0, which equals the
        // size, so that case passes too.
        EXPECT_EQ(h.to.find_last_not_of(' ') + 1, h.to.size()) << "trailing blanks are removed";
    }
}

} // namespace
