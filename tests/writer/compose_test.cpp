// The new header in each mode, and what the header form's answer does to it.
#include "writer/compose.h"

#include "msgbase/charset.h"
#include "platform/terminal_headless.h"
#include "ui/keys.h"
#include "writer/origins.h"
#include "writer/post_message.h"
#include "writer_fixture.h"

#include "../ui/headless_screen.h"

using namespace writer;

namespace {

int form_answer = 0;
int form_runs = 0;
msgbase::MessageBaseState *form_base = nullptr;
std::uint16_t number_in_form = 0;
// Leaves the header alone, so the tests see exactly what prepare_new_header put there, and ends
// with whichever key the test chose.
int fake_header_form(void *, HeaderFormMode) {
    ++form_runs;
    // Read while the form is open, because the message number is put back before
    // prepare_new_header returns.
    number_in_form = form_base->current_message;
    return form_answer;
}

class ComposeTest : public writer_test::WriterTest {
  protected:
    void SetUp() override {
        WriterTest::SetUp();
        ui_test::start_screen();
        // A fixed time makes the header's date predictable: these numbers give "24 Dec 26
        // 09:05:07".
        platform::clock().local_time = [] { return platform::LocalTime{2026, 12, 24, 9, 5, 7}; };
        form_answer = ui::key_f10;
        form_runs = 0;
        form_base = &base;
        c.hooks.edit_header = fake_header_form;
        c.settings.attributes = 385;
        // The header of the message being read, filled with telling values so that a field wrongly
        // carried over into the new header shows up.
        msgbase::MessageHeader &h = base.current_header;
        h.from = "Alpha Beta";
        h.to = "Sysop Name";
        h.subj = "Topic";
        h.orig_zone = 1, h.orig_net = 5, h.orig_node = 6, h.orig_point = 2;
        h.attr = msgbase::attr_private | msgbase::attr_crash;
        h.attr2 = msgbase::attr2_scanned;
        h.cost = 9;
        base.current_message = 4;
        base.message_count = 7;
    }
};

} // namespace

TEST_F(ComposeTest, new_netmail_starts_private_addressed_to_ourselves) {
    use_area(5, msgbase::area_net);
    // Set again after use_area, as the checks below count on message 4 of 7.
    base.current_message = 4;
    base.message_count = 7;
    ASSERT_TRUE(prepare_new_header(c, ComposeMode::new_message, {}));
    const msgbase::MessageHeader &h = base.current_header;
    EXPECT_EQ(h.to, "All");
    EXPECT_EQ(h.subj, "Miscellaneous");
    EXPECT_EQ(h.from, "Sysop Name");
    // The address is our own, 2:200/300.0, and not the 1:5/6.2 left in the header by the message
    // read before.
    EXPECT_EQ((std::array{h.dest_zone, h.dest_net, h.dest_node, h.dest_point}),
              (std::array<std::uint16_t, 4>{2, 200, 300, 0}));
    EXPECT_EQ(h.attr, 385); // ATTRIBUTES with Local, Sent cleared, Private kept
    // An exact match: the scanned bit of the previous header must be gone.
    EXPECT_EQ(h.attr2, msgbase::attr2_net);
    EXPECT_EQ(h.cost, 9);
    EXPECT_EQ(h.date, "24 Dec 26  09:05:07");
    // 7 messages plus the new one make 8; the two checks after this one show that position and
    // count are back at 4 and 7.
    EXPECT_EQ(number_in_form, 8); // the form shows the new message as the last one
    EXPECT_EQ(base.current_message, 4);
    EXPECT_EQ(base.message_count, 7);
    // The warning is 17 characters long with its blanks. It leads the prompt because this netmail
    // is still addressed to ourselves.
    EXPECT_EQ(save_prompt_text(c).substr(0, 17), " (Misaddressed?) ");
}

TEST_F(ComposeTest, replies_go_back_to_the_sender_and_echo_replies_are_public) {
    use_area(6, msgbase::area_echo);
    ASSERT_TRUE(prepare_new_header(c, ComposeMode::reply, {}));
    const msgbase::MessageHeader &h = base.current_header;
    EXPECT_EQ(h.to, "Alpha Beta");
    EXPECT_EQ(h.subj, "Re: Topic");
    // The old origin 1:5/6.2 becomes the destination, and our own address takes its place as
    // origin.
    EXPECT_EQ((std::array{h.dest_zone, h.dest_net, h.dest_node, h.dest_point}),
              (std::array<std::uint16_t, 4>{1, 5, 6, 2}));
    EXPECT_EQ((std::array{h.orig_zone, h.orig_net, h.orig_node, h.orig_point}),
              (std::array<std::uint16_t, 4>{2, 200, 300, 0}));
    // Equality, not a bit test: neither the private and crash bits of the message answered nor the
    // Private of the settings may remain in an echo reply.
    EXPECT_EQ(h.attr, msgbase::attr_local);
    EXPECT_EQ(h.attr2, msgbase::attr2_echo);
}

// A new message, from the reader or the main menu, takes its area's set whatever the last
// message was written in; a reply keeps the set chosen with its quote.
TEST_F(ComposeTest, a_new_message_takes_its_areas_set) {
    use_area(6, msgbase::area_echo);
    msgbase::set_area_charset(6, platform::charset_named("CP866").value());
    // Starts from a set other than the area's, so CP866 afterwards can have come from nowhere but
    // the area.
    c.text_set = platform::charset_named("UTF-8").value();
    c.work_set = c.text_set;
    ASSERT_TRUE(prepare_new_header(c, ComposeMode::new_message, {}));
    EXPECT_EQ(c.text_set.name, "CP866");
    EXPECT_EQ(c.work_set.name, "CP866");
    c.text_set = platform::charset_named("KOI8-R").value();
    ASSERT_TRUE(prepare_new_header(c, ComposeMode::reply, {}));
    // The area sets are kept outside the fixture and would still be there for later tests.
    msgbase::clear_area_charsets();
    EXPECT_EQ(c.text_set.name, "KOI8-R");
}

// "Re: " and the subject cut to its room: a UTF-8 subject is cut before a letter.
TEST_F(ComposeTest, a_long_utf8_subject_is_cut_at_a_whole_letter) {
    use_area(6, msgbase::area_echo);
    c.text_set = platform::charset_named("UTF-8").value();
    std::string subject(57, 'x');
    subject += "Ж and more"; // Ж takes bytes 57 and 58; 58 fit
    base.current_header.subj = subject;
    ASSERT_TRUE(prepare_new_header(c, ComposeMode::reply, {}));
    // A plain cut at 58 bytes would keep the first half of Ж. The cut falls back to 57, and with
    // "Re: " the subject is 61 bytes long.
    EXPECT_EQ(base.current_header.subj, "Re: " + std::string(57, 'x'));
}

TEST_F(ComposeTest, escape_in_the_header_form_cancels_and_no_info_file_appears) {
    c.settings.make_info = true;
    form_answer = ui::key_escape;
    // Old content tells an untouched file from one written anew when the form is cancelled.
    write_file("MSGTMP.INF", "old");
    EXPECT_FALSE(prepare_new_header(c, ComposeMode::new_message, {}));
    EXPECT_EQ(file("MSGTMP.INF"), "old");
    EXPECT_EQ(base.current_message, 4);
    EXPECT_EQ(base.message_count, 7);
    // The same call, now accepted, does write the file, so it was Escape and not the setting that
    // held it back before.
    form_answer = ui::key_f10;
    ASSERT_TRUE(prepare_new_header(c, ComposeMode::new_message, {}));
    EXPECT_EQ(file("MSGTMP.INF").substr(0, 7), "TO All\r");
}

TEST_F(ComposeTest, destination_zone_zero_becomes_our_zone) {
    // Without the replacement the reply would go to 0:5/6.2; our own zone is 2.
    base.current_header.orig_zone = 0;
    ASSERT_TRUE(prepare_new_header(c, ComposeMode::reply, {}));
    EXPECT_EQ(base.current_header.dest_zone, 2);
}

TEST_F(ComposeTest, the_origin_dialog_keeps_the_old_text_when_emptied) {
    std::string origin = "Old board";
    // Clear the field (Ctrl-Y), accept.
    platform::headless::push_keys({ui::key_ctrl_y, ui::key_f10});
    edit_default_origin(origin);
    EXPECT_EQ(origin, "Old board");
    // Ctrl-Y comes first so that the old origin does not mix with the new letters.
    platform::headless::push_keys({ui::key_ctrl_y, 'N', 'e', 'w', ' ', 'o', 'n', 'e', ui::key_f10});
    edit_default_origin(origin);
    EXPECT_EQ(origin, "New one");
}
