// The mail passes as the program runs them: DOMAIL decides the pause after their totals,
// for a run from the main menu as well as for the start-up passes.
#include "app/mail_pass.h"

#include "app/program_state.h"
#include "config/console.h"
#include "platform/output.h"
#include "reader/reader_fixture.h"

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

} // namespace
