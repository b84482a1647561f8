// Export and print layouts of one message, and the export dialog's append and overwrite.
#include "tools/message_out.h"

#include "platform/files.h"
#include "tools_base.h"
#include "tools_screen.h"

#include "support/stored_message.h"
#include <gtest/gtest.h>

using namespace tools;
using tools_test::keys;
using tools_test::script;

namespace {

// The member out works on the same print object the fixture holds: tests set page_line there
// before a call and read it back afterwards. Both b and print must be declared before out, which
// is built from them.
class MessageOutTest : public tools_test::ToolsScreen {
  protected:
    tools_test::Base b;
    PrintSettings print;
    MessageOut out{b.base, false, print};
    void SetUp() override {
        tools_test::ToolsScreen::SetUp();
        b.add_area(2, "Netmail", msgbase::area_net);
        // Each text ends in extra carriage returns, so the tests can show that blank lines at the
        // end are left out.
        for (int i = 1; i <= 5; ++i)
            b.add(2, "Anna Berg", "Bert Ek", "Subject " + std::to_string(i),
                  "Line one of " + std::to_string(i) + "\rLine two\r\r\r");
    }
    // Gives message 5 flags, a read count and both addresses, and stores the header in the base. A
    // failed assertion in here leaves only this helper, not the test that called it.
    void mark_fifth() {
        b.select(2, 5);
        msgbase::MessageHeader &h = b.base.current_header;
        h.attr |= msgbase::attr_private | msgbase::attr_kill;
        h.timesread = 3;
        h.orig_net = 250;
        h.orig_node = 1;
        h.dest_net = 250;
        h.dest_node = 2;
        ASSERT_TRUE(test_support::store_current_header(b.base));
    }
};

TEST_F(MessageOutTest, export_writes_the_header_block_and_the_lines) {
    mark_fifth();
    const std::string file = b.dir.file("OUT.TXT");
    ASSERT_TRUE(
        write_message_out(out, {file, nullptr}, OutMode::export_text, true, false, nullptr));
    EXPECT_EQ(platform::read_whole_file(file).value_or(""),
              "Board #2  *  Message #5: (Priv)(Kill)(Read 3 times)\r\n"
              "To:   Bert Ek (250/2)\r\n"
              "From: Anna Berg (250/1)\r\n"
              "On:   " +
                  b.base.current_header.date +
                  "\r\n"
                  "Subj: Subject 5\r\n\r\n"
                  "Line one of 5\r\nLine two\r\n");
}

TEST_F(MessageOutTest, print_keeps_margins_and_breaks_the_page_before_a_header) {
    b.select(2, 1);
    std::string job;
    // With a string as the second part of the target, the printer's bytes are collected there
    // instead of going to a device.
    const OutTarget prn{"PRN", &job};
    ASSERT_TRUE(write_message_out(out, prn, OutMode::print, false, false, nullptr));
    const std::string six(6, ' ');
    // Six empty lines form the top margin, 12 characters, followed by six blanks of left margin
    // and the six characters of "Board ".
    EXPECT_EQ(job.substr(0, 6 * 2 + 6 + 6), "\r\n\r\n\r\n\r\n\r\n\r\n" + six + "Board ");
    EXPECT_NE(job.find("\r\n" + six + "Line two\r\n"), std::string::npos);
    // The page position counts 6 lines of top margin, 7 of the header block and 2 of text, 15 in
    // all.
    EXPECT_EQ(print.page_line, 6 + 7 + 2);
    // 66 - 6 = 60 lines to the bottom margin: a header needs 8 of them.
    print.page_line = 53;
    // With 53 lines used, 8 more would make 61, one over the limit, so a form feed comes first.
    // The job is emptied so that only this print is looked at.
    job.clear();
    ASSERT_TRUE(write_message_out(out, prn, OutMode::print, false, false, nullptr));
    EXPECT_EQ(job.substr(0, 3), "\f\r\n");
    EXPECT_EQ(job.substr(3, 5 * 2), "\r\n\r\n\r\n\r\n\r\n"); // up to the top margin
    // With reset the page starts again without a form feed.
    print.page_line = 53;
    job.clear();
    ASSERT_TRUE(write_message_out(out, prn, OutMode::print, false, true, nullptr));
    EXPECT_EQ(job.find('\f'), std::string::npos);
    EXPECT_EQ(job.substr(0, 12), "\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(MessageOutTest, printer_strings_send_line_feeds_as_cr_lf) {
    std::string out_bytes;
    std::uint8_t counter = 10;
    // The line feed goes out as CR LF and counts a line, then the form feed sets the count back to
    // 0; the escape sequence passes unchanged. The literal is split because E is a hex digit and
    // would otherwise become part of the escape.
    send_printer_string(out_bytes,
                        "\x1b"
                        "E\nx\f",
                        &counter);
    EXPECT_EQ(out_bytes, "\x1b"
                         "E\r\nx\f");
    EXPECT_EQ(counter, 0);
}

TEST_F(MessageOutTest, the_dialog_appends_or_overwrites_an_existing_file) {
    b.select(2, 2);
    const std::string file = b.dir.file("EXPORT.TXT");
    print.export_name = file;
    // The file does not exist yet, so F10 alone is enough. From the second export on the dialog
    // asks, and the script needs one more key: 'a' appends, 'o' overwrites.
    keys({ui::key_f10});
    export_message_dialog(out);
    std::string once = platform::read_whole_file(file).value_or("");
    ASSERT_NE(once.find("Message #2: (Read 0 times)"), std::string::npos) << once;
    keys({ui::key_f10, 'a'});
    export_message_dialog(out);
    EXPECT_EQ(platform::read_whole_file(file).value_or(""), once + once);
    keys({ui::key_f10, 'o'});
    export_message_dialog(out);
    EXPECT_EQ(platform::read_whole_file(file).value_or(""), once);
    EXPECT_EQ(b.base.current_message, 2);
    // An empty name is refused and the dialog is shown again.
    print.export_name = "";
    // The 'x' dismisses the error, and Escape leaves the dialog that comes back. Screen 0 is the
    // form before F10 and screen 1 the error before 'x'.
    keys({ui::key_f10, 'x', ui::key_escape});
    export_message_dialog(out);
    EXPECT_NE(script().screens[1].find("Invalid parameter"), std::string::npos);
}

} // namespace
