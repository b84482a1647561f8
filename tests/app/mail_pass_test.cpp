// The mail passes as the program runs them: DOMAIL decides the pause after their totals,
// for a run from the main menu as well as for the start-up passes.
#include "app/mail_pass.h"

#include "config/console.h"
#include "platform/output.h"
#include "platform/terminal_headless.h"
#include "reader/reader_fixture.h"
#include "state/program_state.h"
#include "ui/screen.h"

#include "../mail/packet_builder.h"

#include <gtest/gtest.h>

namespace {

TEST(MailPass, domail_decides_the_pause_after_the_totals) {
    struct Case {
        std::uint8_t domail;
        bool asked_to_pause; // the main menu asks, start-up only in its attended modes
        bool waits;
    };
    platform::OutputSink saved = platform::output_sink();
    platform::output_sink() = platform::silent_output_sink();
    for (const auto &c : {Case{0, true, true}, Case{1, true, true}, Case{2, true, false},
                          Case{3, true, true}, Case{4, true, false}, Case{5, true, true},
                          Case{6, true, false}, Case{2, false, false}, Case{1, false, false}}) {
        reader_test::Fixture f;
        app::ProgramState state;
        state.settings.inbound = f.dir;
        state.settings.outbound = f.dir;
        state.base.current_path = f.dir; // the passes' lock file goes there
        state.settings.domail = c.domail;
        for (auto pass : {app::run_mail_import, app::run_mail_export}) {
            reader_test::keys({'x'});
            pass(state, c.asked_to_pause);
            EXPECT_EQ(reader_test::script().keys.empty(), c.waits)
                << int{c.domail} << " " << c.asked_to_pause;
        }
    }
    platform::output_sink() = saved;
}

// Packet fields reach the screen through the console interpreter: escapes in a domain or
// an area tag must not move the cursor, clear the screen or paint text.
TEST(MailPass, packet_fields_cannot_drive_the_screen) {
    reader_test::Fixture f;
    // Opening the screen again gives the console output back to it, as in the program.
    ui::screen_open(platform::headless::start(80, 25, true, false), 80, 25);
    app::ProgramState state;
    state.settings.inbound = f.dir + "in/";
    ASSERT_TRUE(platform::make_directory(state.settings.inbound));
    state.base.current_path = f.dir;
    state.settings.netboard = 1;
    state.own_addresses = {{1, 100, 2, 0, "fidonet"}};
    state.settings.domail = 2;
    mailtest::RawHeader h;
    h.domain = "\x1b[2J";
    mailtest::RawMessage m;
    m.text = "AREA:\x1b[1;1HPWNED\x1b[K\rtext\r";
    ASSERT_TRUE(platform::write_whole_file(state.settings.inbound + "4e2f0a1b.pkt",
                                           mailtest::raw_header(h) + mailtest::raw_message(m) +
                                               mailtest::packet_end));
    app::run_mail_import(state, false);
    const std::string screen = reader_test::screen_text();
    EXPECT_NE(screen.find("Packet `"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Msg in unknown area \"1;1HPWNEDK\"; packet kept"), std::string::npos)
        << screen;
    EXPECT_NE(screen.substr(0, 5), "PWNED") << screen;
    platform::output_sink() = platform::silent_output_sink();
}

} // namespace
