// The message base's reports shown as pop-ups, or as plain lines without a terminal.
#include "app/ui_reporter.h"

#include "msgbase/reporter.h"
#include "platform/output.h"
#include "platform/terminal_headless.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <gtest/gtest.h>

namespace hl = platform::headless;

namespace {

// Sends message base reports through the installed reporter in two settings: an 80 by 25 headless
// terminal, where an error becomes a pending pop-up, and a batch start, where it becomes a plain
// line on the error stream. The reporter and the pending pop-up are shared by the whole process,
// so each test ends by putting the console reporter back.
TEST(UiReporter, shows_pop_ups_and_waits_for_a_key) {
    ui::close_pending_popup();
    ui::screen_open(hl::start(80, 25));
    app::install_ui_reporter();
    msgbase::report_error(" Can't open datafile ");
    ASSERT_NE(ui::pending_popup(), nullptr);
    EXPECT_EQ(ui::pending_popup()->left, 50);
    // Queued before the wait, so that the wait finds a key to take and can close the pop-up.
    hl::push_key('x');
    msgbase::report_wait();
    EXPECT_EQ(ui::pending_popup(), nullptr);
    msgbase::report_note(" Saved ");
    msgbase::report_close_popup();
    EXPECT_EQ(ui::pending_popup(), nullptr);
    platform::output_out("\x1b[2Jprogress");
    EXPECT_EQ(ui::screen_row_text(0).substr(0, 8), "progress");
    msgbase::reporter() = msgbase::console_reporter();
}

TEST(UiReporter, prints_lines_without_a_terminal) {
    ui::screen_open(hl::start_batch());
    app::install_ui_reporter();
    msgbase::report_error(" Can't open datafile ");
    msgbase::report_wait();
    platform::output_error_line("Error: disk full");
    // Of the clear-screen and colour sequences nothing may remain in the text compared below.
    platform::output_out("\x1b[2J\x1b[0;1;31mImported 3\x1b[0m\n");
    EXPECT_EQ(hl::plain_output(platform::OutputStream::err),
              "ERROR! Can't open datafile\nError: disk full\n");
    EXPECT_EQ(hl::plain_output(platform::OutputStream::out), "Imported 3\n");
    msgbase::reporter() = msgbase::console_reporter();
}

} // namespace
