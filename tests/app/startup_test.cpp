// Start-up order, exit codes, the start area, the mail pass by DOMAIL and the toggles.
#include "startup_fixture.h"

#include "app/screen_glue.h"
#include "state/program_state.h"

#include <csignal>

namespace {

using startup_test::events;
using StartupTest = startup_test::StartupFixture;

// Ends in a newline so that tests can append further entries to it. The user number 3 also decides
// which record of LASTREAD.BBS a run reads.
const std::string identity = "ALIAS Joe Bloggs\nUSERNUMBER 3\n";

TEST_F(StartupTest, a_missing_configuration_waits_and_ends_with_3) {
    int code = app::run_brevora({dir + "none.cfg"}, state, hooks);
    EXPECT_EQ(code, 3);
    // The banner's line ends first; the error is followed by where the file was looked for.
    EXPECT_NE(events().find("Version MBrv 1.17\n[error Can't open ctl file ]Looked for " + dir +
                            "none.cfg\n[wait]"),
              std::string::npos)
        << events();
    EXPECT_EQ(events().find("[menu]"), std::string::npos);
}

TEST_F(StartupTest, an_unmatched_application_ends_with_3) {
    // The second argument selects an application, and this configuration has no APPLICATION
    // statement for it to match.
    int code = app::run_brevora({write_config(identity), "other"}, state, hooks);
    EXPECT_EQ(code, 3);
    EXPECT_NE(events().find("[error APPLICATION statement not matched or empty file ][wait]"),
              std::string::npos);
}

TEST_F(StartupTest, a_missing_name_or_user_number_ends_with_1_before_the_menu) {
    // Either entry alone is not enough. 65536 is one more than 16 bits can hold, and such a number
    // is treated like a missing one.
    for (const char *lines : {"USERNUMBER 3\n", "ALIAS Joe\n", "ALIAS Joe\nUSERNUMBER 65536\n"}) {
        events().clear();
        // A new state for each case, so that a name or number parsed by the one before cannot fill
        // the gap under test.
        app::ProgramState fresh;
        EXPECT_EQ(app::run_brevora({write_config(lines)}, fresh, hooks), 1) << lines;
        EXPECT_NE(events().find("\nName and/or user # missing in config file!\n"),
                  std::string::npos);
        EXPECT_EQ(events().find("[menu]"), std::string::npos);
        // The search starts at offset 1 to pass over the clear that opens the output at offset 0;
        // only a second clear, the one made just before the menu, would be found.
        EXPECT_EQ(events().find("\x1b[2J", 1), std::string::npos) << "screen cleared";
    }
}

TEST_F(StartupTest, no_memory_for_the_lastread_table_ends_with_254) {
    // A table for 200 areas cannot fit in 100 bytes, whatever the size of an entry. TearDown sets
    // the limit back to 0 for the tests that follow.
    platform::set_allocation_limit(100);
    EXPECT_EQ(run(identity + "TOTALAREAS 200\n"), 254);
    EXPECT_NE(events().find("\nOut of memory for LMRs\n"), std::string::npos);
}

// On a terminal the console writes into the screen, which is gone once the terminal is
// given back: a failure that ends without a wait must still be readable afterwards.
TEST_F(StartupTest, failures_without_a_wait_are_readable_after_the_screen_closes) {
    // From here until close_screen runs, whatever is written is lost, as it would be with the
    // screen. What events() holds afterwards was therefore written outside that span.
    hooks.open_screen = [](void *) {
        platform::output_sink() = platform::silent_output_sink();
        return false;
    };
    hooks.close_screen = [](void *) { platform::output_sink() = startup_test::recording_sink(); };
    struct Case {
        std::string lines;
        std::size_t allocation_limit;
        int code;
        const char *message;
    };
    const Case cases[] = {
        {"ALIAS Joe\n", 0, 1, "\nName and/or user # missing in config file!\n"},
        {identity + "TOTALAREAS 200\n", 100, 254, "\nOut of memory for LMRs\n"},
    };
    for (const auto &c : cases) {
        events().clear();
        platform::set_allocation_limit(c.allocation_limit);
        app::ProgramState fresh;
        EXPECT_EQ(app::run_brevora({write_config(c.lines)}, fresh, hooks), c.code);
        // Compared whole, not searched: banner and progress lines must have gone to the silent
        // sink, and the message must come out exactly once, after the recording sink is back.
        EXPECT_EQ(events(), c.message) << c.lines;
    }
}

TEST_F(StartupTest, a_normal_run_reaches_the_menu_and_clears_the_screen_around_it) {
    EXPECT_EQ(run(identity), 0);
    const std::string &e = events();
    // Searching backwards from position 0 can match only there, so this checks how the output
    // starts.
    EXPECT_EQ(e.rfind("\x1b[2J\x1b[0mLoading help...\nVersion MBrv 1.17", 0), 0u) << e;
    EXPECT_NE(e.find("\nParsing config file..."), std::string::npos);
    EXPECT_NE(e.find("\nLoading areas..."), std::string::npos);
    // The tail is 15 characters: a newline, 4 for the clear, 6 for [menu] and 4 for the clear
    // after it.
    EXPECT_EQ(e.substr(e.size() - 15), "\n\x1b[2J[menu]\x1b[2J");
}

TEST_F(StartupTest, identity_and_defaults_come_from_the_first_entries) {
    // ALIAS, ADDRESS and PATH each occur twice with different values. The first PATH is the line
    // write_config puts ahead of these, so /other/ must lose to the temporary directory.
    ASSERT_EQ(run("ALIAS First\nALIAS Second\nUSERNUMBER 2\nADDRESS 2:250/1.7@fidonet\n"
                  "ADDRESS 1:1/1\nPATH /other/\nUSEDEFAULT\nSKIPDELETED 1\nBELL\n"),
              0);
    EXPECT_EQ(state.identity.current_user_name, "First");
    EXPECT_EQ(state.identity.current_address.node, 1);
    // Both addresses have node 1, so it is the point and the domain that show the first one was
    // taken.
    EXPECT_EQ(state.identity.current_address.point, 7);
    EXPECT_EQ(state.destination_domain, "fidonet");
    EXPECT_EQ(state.default_origin, "UNKNOWN MORB");
    EXPECT_EQ(state.base.current_path, dir);
    EXPECT_TRUE(state.toggles.always_default_origin);
    EXPECT_TRUE(state.toggles.skip_deleted);
    EXPECT_FALSE(state.quiet);
    EXPECT_TRUE(state.toggles.wrap_on);
    EXPECT_EQ(state.base.current_area_entry.name, "Unknown");
    EXPECT_EQ(state.line_table.entries, 10241u);
}

TEST_F(StartupTest, the_screen_size_is_detected_unless_configured) {
    struct Case {
        const char *lines;
        unsigned width, height;
    };
    // Width and height are settled separately: WIDTH 100 still leaves the detected height of 43.
    // Values out of range, -1 included, end at the upper limit of 1000.
    for (auto c : {Case{"", 132, 43}, Case{"WIDTH 100\n", 100, 43}, Case{"HEIGHT 50\n", 132, 50},
                   Case{"WIDTH 65535\nHEIGHT -1\n", 1000, 1000}}) {
        app::ProgramState fresh;
        ASSERT_EQ(app::run_brevora({write_config(identity + c.lines)}, fresh, hooks), 0);
        EXPECT_EQ(fresh.screen_width, c.width) << c.lines;
        EXPECT_EQ(fresh.screen_height, c.height) << c.lines;
    }
}

TEST_F(StartupTest, the_start_area_positions_on_its_lastread_pointer) {
    // Area 7 gets five messages. Area 8 has no files at all and counts as empty.
    make_area(7, 5);
    struct Case {
        const char *lines;
        std::uint16_t pointer; // stored for area 7
        std::uint16_t want;
    };
    const Case cases[] = {
        {"START 7\nTOTALAREAS 5\n", 4, 1}, // area 7 is not tracked
        {"START 7\nTOTALAREAS 10\n", 0, 1}, {"START 7\nTOTALAREAS 10\n", 9, 1}, // above the count
        {"START 7\nTOTALAREAS 10\n", 3, 3}, {"START 8\nTOTALAREAS 10\n", 3, 0}, // empty area
        {"START 0\nTOTALAREAS 10\n", 3, 0},
    };
    for (const auto &c : cases) {
        // User 3's record of LASTREAD.BBS, with the pointer for area 7.
        std::string record(10 * 2 * 3, '\0');
        // The file holds three users of 10 areas with 2 bytes each. User 3 starts at byte 40 and
        // area 7 is 12 bytes further, so its pointer is at byte 52. Only the low byte is written,
        // which is enough for pointers up to 255.
        record[10 * 2 * 2 + 12] = static_cast<char>(c.pointer);
        ASSERT_TRUE(platform::write_whole_file(dir + "LASTREAD.BBS", record));
        app::ProgramState fresh;
        ASSERT_EQ(app::run_brevora({write_config(identity + c.lines)}, fresh, hooks), 0);
        // A pointer from 1 to the message count is used as it is; 0, one above the count or an
        // untracked area gives message 1. Without messages the position is 0.
        EXPECT_EQ(fresh.base.current_message, c.want) << c.lines << c.pointer;
        EXPECT_EQ(fresh.base.current_area, fresh.settings.start);
    }
}

TEST_F(StartupTest, domail_chooses_the_passes_and_their_pauses) {
    struct Case {
        int domail;
        const char *want;
    };
    // Odd values from 1 to 5 pause and go on to the menu; 2, 4 and 6 run unattended and end
    // without it. 5 and 6 import before they export. 7 acts like 0, and 261 is 256 + 5, so it acts
    // like 5.
    const Case cases[] = {
        {0, "[menu]"},
        {1, "[import][menu]"},
        {2, "[import unattended]"},
        {3, "[export][menu]"},
        {4, "[export unattended]"},
        {5, "[import][export][menu]"},
        {6, "[import unattended][export unattended]"},
        {7, "[menu]"},
        {261, "[import][export][menu]"}, // kept on 8 bits
    };
    for (const auto &c : cases) {
        events().clear();
        app::ProgramState fresh;
        std::string lines = identity + "DOMAIL " + std::to_string(c.domail) + "\n";
        ASSERT_EQ(app::run_brevora({write_config(lines)}, fresh, hooks), 0);
        // The hook calls, not the escape sequences that also hold a bracket.
        std::string calls;
        const std::string &e = events();
        // A hook call has a lower-case letter after its bracket, while a sequence such as ESC[2J
        // has a digit. An unexpected [error...] or [wait] is collected too and fails the
        // comparison.
        for (std::size_t at = e.find('['); at != std::string::npos; at = e.find('[', at + 1))
            if (at + 1 < e.size() && e[at + 1] >= 'a' && e[at + 1] <= 'z')
                calls += e.substr(at, e.find(']', at) - at + 1);
        EXPECT_EQ(calls, c.want) << c.domail;
    }
}

TEST_F(StartupTest, mail_in_the_inbound_directory_is_announced) {
    std::string in = dir + "in/";
    ASSERT_TRUE(platform::make_directory(dir + "in"));
    // A single byte that is no real archive is enough for the file to be announced.
    ASSERT_TRUE(platform::write_whole_file(in + "0000ffff.we1", "x"));
    ASSERT_EQ(run(identity + "INBOUND " + in + "\n"), 0);
    EXPECT_TRUE(state.mail_present);
    EXPECT_NE(
        events().find("\n   \x1b[0;1;5;31m   Mail present in inbound directory.\x1b[0m\n[sleep]"),
        std::string::npos);
}

TEST_F(StartupTest, too_little_memory_for_the_line_table_waits_and_ends_with_1) {
    // The 300 lines asked for are halved to 150, and when that does not fit either the program
    // gives up instead of halving again.
    platform::set_allocation_limit(1000);
    EXPECT_EQ(run(identity + "LINES 300\n"), 1);
    EXPECT_NE(events().find("Cutting # of line pointers to 150     \r"
                            "\nScrew it, not enough memory.\n[wait]"),
              std::string::npos)
        << events();
    EXPECT_EQ(events().find("[menu]"), std::string::npos);
}

TEST(StartupBreak, ctrl_break_clears_the_screen_and_ends_with_0) {
    // In this style the child process runs the test binary afresh up to the statement below,
    // instead of continuing from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SIGINT is raised while help loads, so the handler must already be installed by then;
    // otherwise the signal itself would kill the child. If the handler returned, the child would
    // reach exit(9), so code 0 shows that the handler ended the program.
    EXPECT_EXIT(
        {
            app::ProgramState state;
            app::StartupHooks hooks = startup_test::recording_hooks();
            hooks.install_break = [](void *) { app::screen_install_break(); };
            hooks.load_help = [](void *) { std::raise(SIGINT); };
            (void)app::run_brevora({"none.cfg"}, state, hooks);
            std::exit(9);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

TEST_F(StartupTest, a_terminal_that_cannot_show_the_screen_ends_with_1_before_anything) {
    // recording_hooks does not set this hook; the text it returns is printed as it stands and ends
    // the run.
    hooks.terminal_problem = [](void *) {
        return "brevora: the terminal type TERM=dumb is unusable\n";
    };
    hooks.open_screen = [](void *) {
        events() += "[screen]";
        return false;
    };
    EXPECT_EQ(run(identity), 1);
    // Equality rules out both the [screen] mark and the banner, so the check comes ahead of
    // either.
    EXPECT_EQ(events(), "brevora: the terminal type TERM=dumb is unusable\n");
    EXPECT_FALSE(platform::file_exists(msgbase::lastread_file_name(dir)));
}

TEST_F(StartupTest, a_screen_below_the_smallest_size_ends_with_1_before_the_pointers) {
    // Static, so that the hook below can store into it without a capture. It keeps the size from
    // the latest run.
    static app::ScreenSize asked;
    hooks.screen_size = [](void *) { return app::ScreenSize{60, 20}; };
    // Null lets the start go on; a text is shown and ends it with 1.
    hooks.screen_size_problem = [](void *, app::ScreenSize s) -> const char * {
        asked = s;
        return s.columns < app::min_screen_columns ? "too small\n" : nullptr;
    };
    EXPECT_EQ(run(identity), 1);
    EXPECT_EQ(asked.columns, 60);
    EXPECT_EQ(events().find("[menu]"), std::string::npos);
    EXPECT_NE(events().find("too small\n"), std::string::npos);
    // The configured size counts, not the terminal's.
    events().clear();
    // The hook still reports 60x20, so reaching the menu shows that the configured 80x24 was the
    // size checked.
    EXPECT_EQ(run(identity + "WIDTH 80\nHEIGHT 24\n"), 0);
    EXPECT_EQ(asked.rows, 24);
    EXPECT_NE(events().find("[menu]"), std::string::npos);
}

} // namespace
