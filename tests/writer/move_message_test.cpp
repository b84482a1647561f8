// Moving, forwarding and carbon-copying stored messages into other areas, and return
// receipts, over small bases built in the test.
#include "writer/move_marked.h"
#include "writer/move_message.h"
#include "writer/return_receipt.h"

#include "msgbase/area_change.h"
#include "msgbase/batch_append.h"
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "msgbase/new_message.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/terminal_headless.h"
#include "support/key_script.h"
#include "support/temp_dir.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/stored_message.h"
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using msgbase::AreaEntry;
using msgbase::MessageHeader;

// Builds an area table entry with just the number, attributes and name set; the other fields keep
// their defaults.
AreaEntry area(std::uint16_t number, std::uint16_t attr, const char *name) {
    AreaEntry a;
    a.number = number;
    a.attr = attr;
    a.name = name;
    return a;
}

// The address, 2:200/300.0, differs from both addresses in netmail(), so a test can tell a
// replaced origin from a kept one.
msgbase::Identity me() {
    msgbase::Identity id;
    id.current_user_name = "Sysop Sam";
    id.current_address = {2, 200, 300, 0, "fidonet"};
    return id;
}

// A message with the private, sent, net and scanned flags set, so a test can see which of them a
// copy loses. The origin has a non-zero point, 3, which the receipt test expects to find in the
// destination.
MessageHeader netmail() {
    MessageHeader h;
    h.from = "Alice";
    h.to = "Bob";
    h.subj = "Budget";
    h.orig_zone = 1, h.orig_net = 100, h.orig_node = 200, h.orig_point = 3;
    h.dest_zone = 1, h.dest_net = 2, h.dest_node = 3, h.dest_point = 0;
    h.attr = msgbase::attr_private | msgbase::attr_sent;
    h.attr2 = msgbase::attr2_net | msgbase::attr2_scanned;
    h.date = "01 Jan 91  10:00:00";
    return h;
}

// The cut also takes the line break before the origin line, whether it is a carriage return alone
// or one with a line feed: "Hi\r\n * Origin: ..." becomes "Hi". The tear line above it stays. A
// text without an origin comes back whole, with its final carriage return.
TEST(CutAtOrigin, drops_the_origin_and_what_follows_it) {
    struct Case {
        const char *text;
        const char *kept;
    };
    for (auto c : {Case{"Hi\r--- x\r * Origin: Here (1:2/3)\rSEEN-BY: 2/3\r", "Hi\r--- x"},
                   Case{"Hi\r\n * Origin: There (1:2/3)\r", "Hi"},
                   Case{"No origin here\r", "No origin here\r"}})
        EXPECT_EQ(writer::cut_at_origin(c.text), c.kept) << c.text;
}

// prepare_copy changes the header in place and returns only the pieces that go around the body:
// two prefixes and a suffix. The body itself is never passed in.
TEST(PrepareCopy, forwarding_into_an_echo_area_adds_banners_and_a_new_origin) {
    MessageHeader h = netmail();
    writer::MoveChoices choices;
    choices.forward = true;
    auto t =
        writer::prepare_copy(h, area(7, msgbase::area_echo | msgbase::area_public, "ECHO"), choices,
                             "3: NETMAIL", me(), "My board", 385, "05 Mar 26  14:07:09");
    EXPECT_EQ(t.prefix1, "\r ** Forwarded on 05 Mar 26  14:07:09 from Area #3: NETMAIL **");
    EXPECT_EQ(t.prefix2, "\r ** by Sysop Sam via MORB (2:200/300.0@fidonet) **\r"
                         " ** Orig. to: Bob **\r ** Orig. fm: Alice  **\r\r");
    // The suffix starts with its own line break because cut_at_origin has removed the one that
    // ended the body. The address is written without the point here, unlike in the banner above,
    // which has 300.0.
    EXPECT_EQ(t.suffix, "\r\n--- MORB/Brv 1.17\r\n * Origin: My board (2:200/300)\r");
    EXPECT_EQ(h.attr2 & (msgbase::attr2_net | msgbase::attr2_scanned), 0);
    EXPECT_NE(h.attr2 & msgbase::attr2_echo, 0);
    EXPECT_EQ(h.attr & msgbase::attr_private, 0); // public area
    // The copy now comes from the forwarding user's address, 200/300, and no longer from Alice's
    // 100/200.
    EXPECT_EQ(h.orig_net, 200);
    EXPECT_EQ(h.orig_node, 300);
}

// The carbon names Bob with the address from the header's destination fields, 1:2/3.0, so that
// address has to be read from the message as it was stored. A net target gets no tear line or
// origin, hence the empty suffix.
TEST(PrepareCopy, a_carbon_into_a_net_area_names_the_original_addressee) {
    MessageHeader h = netmail();
    writer::MoveChoices choices;
    choices.carbon = true;
    choices.carbon_to = "Carol";
    auto t = writer::prepare_copy(h, area(2, msgbase::area_net, "NET"), choices, "1: X", me(), "o",
                                  0x0181, "today");
    EXPECT_EQ(t.prefix1, " ** Original to Bob ((1:2/3.0) )\r");
    EXPECT_EQ(t.prefix2, " ** CC: Carol\r");
    EXPECT_EQ(t.suffix, "");
    // The message's own attributes are replaced by the default ones passed in, less the sent flag
    // and plus the local one. 0x0181 is the same number as the 385 in the test above.
    EXPECT_EQ(h.attr, (0x0181 & ~msgbase::attr_sent) | msgbase::attr_local);
    EXPECT_NE(h.attr2 & msgbase::attr2_net, 0);
}

// With neither forward nor carbon chosen, the header keeps even its net flag although the target
// is an echo area. The comparison covers the whole header, so a change to any compared field fails
// here.
TEST(PrepareCopy, a_plain_move_changes_nothing) {
    MessageHeader h = netmail();
    MessageHeader before = h;
    auto t = writer::prepare_copy(h, area(2, msgbase::area_echo, "E"), {}, "1: X", me(), "o", 385,
                                  "today");
    EXPECT_EQ(t.prefix1 + t.prefix2 + t.suffix, "");
    EXPECT_EQ(h, before);
}

// Builds area 3 with five messages and area 4 with one, and makes message 2 of area 3 current. The
// single moves pick other messages, so a test can tell whether the caller's place was restored.
// Results are read back through header() and text(), which use their own state and leave base
// alone.
class MoveBase : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::screen_open(platform::headless::start(80, 25));
        // The order matters: text() takes entry 0 for area 3 and entry 1 for any other area. Tests
        // that need more areas add them at the end.
        table.entries = {area(3, msgbase::area_echo, "SOURCE"),
                         area(4, msgbase::area_echo, "TARGET")};
        identity = me();
        // Each text has a control line, a numbered body, a tear line, an origin and a SEEN-BY
        // line. A copy therefore shows both where it was cut and which message it came from.
        for (int i = 1; i <= 5; ++i)
            add(3, "Message " + std::to_string(i),
                "\x01MSGID: 1:2/3 000" + std::to_string(i) + "\rBody " + std::to_string(i) +
                    "\r--- tear\r * Origin: Far away (1:2/3)\rSEEN-BY: 2/3\r");
        add(4, "Already there", "Old\r");
        base.current_path = dir.path();
        // Comes after the messages are appended and the path is set, so the area is entered with
        // its five messages in place. The current message is chosen afterwards.
        static_cast<void>(msgbase::change_area(base, table, settings, identity, 3));
        base.current_message = 2;
        ctx.base = &base;
        ctx.areas = &table;
        ctx.settings = &settings;
        ctx.identity = &identity;
        ctx.default_origin = "Home";
    }

    // Appends one message made from netmail() with its own subject and text. A failed assertion
    // here returns from this helper only, so the test itself would go on.
    void add(std::uint16_t a, const std::string &subj, const std::string &text) {
        MessageHeader h = netmail();
        h.subj = subj;
        // The length is stored as two more than the text's size. It has 16 bits, so a text longer
        // than 65533 bytes would wrap around in the cast.
        h.text_length = static_cast<std::uint16_t>(text.size() + 2);
        ASSERT_GT(msgbase::append_one(dir.path(), a, h, text), 0);
    }

    // Reads from the files through a new state, not from base, whose current header may be older
    // than what is stored. The messages are counted afresh, so a copy appended a moment ago can be
    // read by its number.
    MessageHeader header(std::uint16_t a, std::uint16_t n) {
        msgbase::MessageBaseState s;
        s.current_path = dir.path();
        s.current_area = a;
        s.current_message = n;
        s.message_count = msgbase::count_messages_quietly(dir.path(), a);
        EXPECT_TRUE(msgbase::read_header(s, false));
        return s.current_header;
    }
    std::string text(std::uint16_t a, std::uint16_t n) {
        msgbase::MessageBaseState s;
        s.current_path = dir.path();
        s.current_area = a;
        s.current_message = n;
        s.message_count = msgbase::count_messages_quietly(dir.path(), a);
        s.current_area_entry = table.entries[a == 3 ? 0 : 1];
        EXPECT_TRUE(msgbase::read_header(s, false));
        return msgbase::read_text(s).value_or("<none>");
    }

    // Declared first and so destroyed last: the folder outlives the other members that refer to
    // it.
    test_support::TempDir dir{"move"};
    msgbase::AreaTable table;
    msgbase::AreaSettings settings;
    msgbase::Identity identity;
    msgbase::MessageBaseState base;
    // Holds pointers to the members above, so an area that a test later adds to table is seen by
    // the move without setting ctx up again.
    writer::MoveContext ctx;
};

TEST_F(MoveBase, moving_with_delete_marks_the_source_and_copies_without_origin) {
    writer::MoveChoices choices; // delete: Y
    // A positive result is the copy's number in the target: area 4 held one message, so the copy
    // is number 2. Failures give a negative result.
    EXPECT_EQ(writer::move_message_to(ctx, choices, 5, 4), 2);
    EXPECT_NE(header(3, 5).attr2 & msgbase::attr2_deleted, 0);
    EXPECT_EQ(msgbase::count_messages_quietly(dir.path(), 4), 2);
    std::string copy = text(4, 2);
    // rfind with position 0 only matches at the very start, so this checks that the copy begins
    // with this text. The later searches for "Origin" look through the whole copy.
    EXPECT_EQ(copy.rfind("\x01MSGID: 1:2/3 0005\rBody 5\r--- tear", 0), 0u) << copy;
    EXPECT_EQ(copy.find("Origin"), std::string::npos) << copy;
    MessageHeader h = header(4, 2);
    EXPECT_NE(h.attr & msgbase::attr_local, 0);
    // The original is marked deleted, but the copy must not carry that flag, or it would arrive
    // already deleted.
    EXPECT_EQ(h.attr2 & msgbase::attr2_deleted, 0);
    EXPECT_EQ(h.date, "01 Jan 91  10:00:00");
    // Back where the move started.
    EXPECT_EQ(base.current_area, 3);
    EXPECT_EQ(base.current_message, 2);
    EXPECT_EQ(base.current_header.subj, "Message 2");
}

// The header is read before and after the move and compared as a whole, which also shows that
// copying alone leaves no other trace in the source.
TEST_F(MoveBase, moving_with_n_leaves_the_source_untouched) {
    writer::MoveChoices choices;
    choices.delete_original = 'N';
    MessageHeader before = header(3, 1);
    EXPECT_EQ(writer::move_message_to(ctx, choices, 1, 4), 2);
    EXPECT_EQ(header(3, 1), before);
}

TEST_F(MoveBase, forwarding_into_an_echo_area_stores_banners_text_and_new_origin) {
    writer::MoveChoices choices;
    choices.forward = true;
    choices.delete_original = 'N';
    ASSERT_EQ(writer::move_message_to(ctx, choices, 1, 4), 2);
    std::string copy = text(4, 2);
    EXPECT_EQ(copy.rfind("\r ** Forwarded on ", 0), 0u) << copy;
    EXPECT_NE(copy.find(" from Area #3: SOURCE **\r ** by Sysop Sam via MORB"), std::string::npos);
    // Body and suffix meet here: the original's tear line stays, the old origin is gone, and the
    // new tear and origin lines follow. The suffix's line feeds are not in the text as read back.
    EXPECT_NE(copy.find("Body 1\r--- tear\r--- MORB/Brv 1.17\r * Origin: Home (2:200/300)\r"),
              std::string::npos)
        << copy;
}

TEST_F(MoveBase, an_unreadable_source_text_stores_nothing_and_deletes_nothing) {
    // Another program holds the source text file and lets nobody read it.
    auto holder =
        platform::file_open_owned(msgbase::text_file_name(dir.path(), 3),
                                  platform::Access::read_write, platform::Share::deny_read_write);
    ASSERT_TRUE(holder.ok());
    platform::Clock saved = platform::clock();
    // The clock is shared by the whole process. Its one-second pause is replaced so that waiting
    // for the held file takes no real time, and the saved clock is put back straight after the
    // move.
    platform::clock().sleep_one_second = [] {};
    writer::MoveChoices choices;
    EXPECT_LT(writer::move_message_to(ctx, choices, 3, 4), 0);
    platform::clock() = saved;
    EXPECT_EQ(header(3, 3).attr2 & msgbase::attr2_deleted, 0);
    EXPECT_EQ(msgbase::count_messages_quietly(dir.path(), 4), 1);
    EXPECT_EQ(base.current_message, 3); // the chosen message stays current
    // The failed read can leave its popup on the shared screen, so it is closed before another
    // test uses the screen.
    ui::close_pending_popup();
}

TEST_F(MoveBase, a_failed_append_leaves_the_source_undeleted) {
    // A folder where the target's text file should be: nothing can be appended there.
    ASSERT_TRUE(platform::make_directory(msgbase::text_file_name(dir.path(), 5)));
    table.entries.push_back(area(5, msgbase::area_echo, "BROKEN"));
    // Queued before the move, because the error waits for a key inside the call and nothing could
    // press one then.
    platform::headless::push_key(ui::key_escape); // dismisses the error
    writer::MoveChoices choices;                  // delete: Y
    EXPECT_LT(writer::move_message_to(ctx, choices, 4, 5), 0);
    EXPECT_EQ(header(3, 4).attr2 & msgbase::attr2_deleted, 0);
    EXPECT_EQ(base.current_area, 3);
    // Here the source could be read and only the append failed, so the caller is back on message
    // 2. After an unreadable source, the chosen message stays current instead.
    EXPECT_EQ(base.current_message, 2);
}

// The target is tried before the header form opens, so nothing is typed in vain, and a
// target that cannot take the copy leaves the source as it was.
TEST_F(MoveBase, a_target_that_cannot_be_written_is_found_before_the_header_form) {
    struct Case {
        const char *why;
        bool held; // another program holds the text file; else it cannot be opened at all
        const char *error;
    };
    const Case cases[] = {
        {"held by another program", true, "error: Access temporarily denied "},
        {"a folder in its place", false, "error: Can't open text database "},
    };
    std::uint16_t target = 6;
    for (const Case &c : cases) {
        const std::string name = msgbase::text_file_name(dir.path(), target);
        // Made anew for each case, so the first case's hold ends with its turn of the loop.
        platform::OwnedOpen holder;
        // The held case creates the file as it opens it, so the target exists but is locked. The
        // other case puts a folder there, which can't be opened as a file, whoever asks.
        if (c.held)
            holder =
                platform::file_open_owned(name, platform::Access::read_write,
                                          platform::Share::deny_read_write, platform::open_create);
        else
            ASSERT_TRUE(platform::make_directory(name));
        table.entries.push_back(area(target, msgbase::area_echo, "BLOCKED"));
        const msgbase::Reporter saved = msgbase::reporter();
        // Messages go into a list instead of onto the screen, so this move needs no queued key.
        // The usual reporter is put back before the checks.
        msgbase::reporter() = writer_test::recording_reporter();
        writer_test::shown().clear();
        // Static, because the form callback captures nothing and could not reach an ordinary local
        // variable. It is cleared for each case, since a static keeps its value between them.
        static bool form_shown;
        form_shown = false;
        ctx.edit_new_header = [](void *, msgbase::MessageBaseState &, const msgbase::Identity &,
                                 MessageHeader &) { form_shown = true; };
        const MessageHeader before = header(3, 4);
        writer::MoveChoices choices; // delete: Y
        EXPECT_LT(writer::move_message_to(ctx, choices, 4, target), 0) << c.why;
        msgbase::reporter() = saved;
        EXPECT_FALSE(form_shown) << c.why;
        const std::vector<std::string> &shown = writer_test::shown();
        ASSERT_GE(shown.size(), 2u) << c.why;
        // Only the last two entries are compared, the error and the wait after it, so earlier
        // notes are allowed. With exactly two entries these are at positions 0 and 1.
        EXPECT_EQ(shown[shown.size() - 2], c.error) << c.why;
        EXPECT_EQ(shown.back(), "wait") << c.why;
        EXPECT_EQ(header(3, 4), before) << c.why;
        EXPECT_EQ(msgbase::count_messages_quietly(dir.path(), target), 0) << c.why;
        EXPECT_EQ(base.current_area, 3);
        EXPECT_EQ(base.current_message, 2);
        // Each case gets its own area, 6 and then 7, so the second doesn't meet the file left by
        // the first.
        ++target;
    }
}

// The copy's header form is over the area the copy goes to; the caller's area and message
// are never moved meanwhile.
TEST_F(MoveBase, the_copys_header_form_is_over_the_target_while_the_source_stays_current) {
    struct Seen {
        std::uint16_t form_area = 0, home_area = 0, home_message = 0;
        msgbase::MessageBaseState *home = nullptr;
    };
    // Static so that the callback, which captures nothing, can fill it in. It is emptied on the
    // next line because the values would otherwise survive a repeated run of the test.
    static Seen seen;
    seen = {};
    seen.home = &base;
    ctx.edit_new_header = [](void *, msgbase::MessageBaseState &target, const msgbase::Identity &,
                             MessageHeader &h) {
        seen.form_area = target.current_area;
        // Read through a pointer to the test's own base while the form is open. Checking after the
        // move would not do, since a state that was moved and then restored would look the same.
        seen.home_area = seen.home->current_area;
        seen.home_message = seen.home->current_message;
        h.subj = "Edited in the form";
    };
    writer::MoveChoices choices;
    choices.delete_original = 'N';
    ASSERT_EQ(writer::move_message_to(ctx, choices, 5, 4), 2);
    EXPECT_EQ(seen.form_area, 4);
    EXPECT_EQ(seen.home_area, 3);
    EXPECT_EQ(seen.home_message, 2);
    EXPECT_EQ(header(4, 2).subj, "Edited in the form");
    EXPECT_EQ(base.current_header.subj, "Message 2");
}

TEST_F(MoveBase, a_full_target_area_takes_no_copy) {
    const std::string data = msgbase::header_file_name(dir.path(), 4);
    // Grows the header file to the size of a full area at 190 bytes a header, without appending
    // that many messages. The count is widened before multiplying so the product can't overflow a
    // smaller type.
    std::filesystem::resize_file(data, std::uintmax_t{msgbase::most_area_messages} * 190);
    const msgbase::Reporter saved = msgbase::reporter();
    msgbase::reporter() = writer_test::recording_reporter();
    writer_test::shown().clear();
    writer::MoveChoices choices; // delete: Y
    EXPECT_LT(writer::move_message_to(ctx, choices, 4, 4), 0);
    msgbase::reporter() = saved;
    // The whole list is compared, so the user is told once and asked for one key. The unchanged
    // file size below shows that no header was added.
    EXPECT_EQ(writer_test::shown(), (std::vector<std::string>{"note: Area #4 is full ", "wait"}));
    EXPECT_EQ(header(3, 4).attr2 & msgbase::attr2_deleted, 0);
    EXPECT_EQ(std::filesystem::file_size(data), std::uintmax_t{msgbase::most_area_messages} * 190);
}

TEST_F(MoveBase, a_text_past_the_end_of_its_file_is_not_moved) {
    // The text file cut short by a crash: message 5's text lies beyond its end.
    const std::string name = msgbase::text_file_name(dir.path(), 3);
    auto bytes = platform::read_whole_file(name);
    ASSERT_TRUE(bytes);
    MessageHeader last = header(3, 5);
    // Keeps the bytes before message 5's text, so the earlier texts stay whole while the fifth
    // would start exactly at the end of the file. Its header still points there.
    ASSERT_TRUE(platform::write_whole_file(name, bytes->substr(0, last.text_offset)));
    platform::headless::push_key(ui::key_escape); // dismisses the error
    writer::MoveChoices choices;                  // delete: Y
    EXPECT_LT(writer::move_message_to(ctx, choices, 5, 4), 0);
    EXPECT_EQ(header(3, 5).attr2 & msgbase::attr2_deleted, 0);
    EXPECT_EQ(msgbase::count_messages_quietly(dir.path(), 4), 1);
}

// Two processes append to area 4 at the same time: the child 200 messages, the parent 20 copies.
// If one could write between the other's steps, a header would point at the wrong text or a
// message would be lost.
TEST_F(MoveBase, moves_while_another_program_appends_keep_every_text_whole) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < 200; ++i) {
            const std::string text = "Tossed " + std::to_string(i) + "\r";
            MessageHeader h = netmail();
            h.subj = "tossed";
            h.text_length = static_cast<std::uint16_t>(text.size() + 2);
            // The child leaves through _exit, which runs no destructors and no test code. An
            // ordinary return would carry on with the copied test and clean up the folder the
            // parent is still using.
            if (msgbase::append_one(dir.path(), 4, h, text) < 0)
                _exit(1);
        }
        _exit(0);
    }
    writer::MoveChoices choices;
    choices.delete_original = 'N';
    // i % 5 + 1 goes through messages 1 to 5 four times. The originals are kept, so they can be
    // copied again.
    for (int i = 0; i < 20; ++i)
        ASSERT_GT(writer::move_message_to(ctx, choices, static_cast<std::uint16_t>(i % 5 + 1), 4),
                  0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::uint16_t count = msgbase::count_messages_quietly(dir.path(), 4);
    // One message from the setup, 200 from the child and 20 copies make 221. A smaller count would
    // mean that one append had overwritten another.
    ASSERT_EQ(count, 221);
    int moved = 0;
    for (std::uint16_t n = 2; n <= count; ++n) {
        MessageHeader h = header(4, n);
        std::string t = text(4, n);
        if (h.subj == "tossed") {
            EXPECT_EQ(t.rfind("Tossed ", 0), 0u) << n;
        } else {
            ++moved;
            // The subject says which body belongs to the header: substr(8) skips "Message " and
            // leaves "3" for "Message 3", so the text must contain "Body 3". The order of arrival
            // doesn't matter.
            EXPECT_NE(t.find("\rBody " + h.subj.substr(8) + "\r--- tear"), std::string::npos)
                << n << ": " << t;
        }
    }
    EXPECT_EQ(moved, 20);
}

// What the target held when the first original was about to be marked deleted.
std::uint16_t target_count_at_first_delete = 0;
// At file level because the hook below is a function without captures and can't reach the fixture.
std::string target_dir;

TEST_F(MoveBase, marked_move_stores_every_copy_before_any_original_is_deleted) {
    target_dir = dir.path();
    target_count_at_first_delete = 0;
    msgbase::header_before_change = [] {
        // Only the first call counts. Zero can stand for "not yet recorded" because the target
        // already holds a message, so a real count is at least 1.
        if (target_count_at_first_delete == 0)
            target_count_at_first_delete = msgbase::count_messages_quietly(target_dir, 4);
    };
    writer::MoveChoices choices; // delete: Y
    const std::uint16_t marked[] = {1, 3, 5};
    const writer::MarkedMoved r = writer::move_messages_to(ctx, choices, marked, 4);
    // The hook is global, so it is removed before the checks and can't run in later tests.
    msgbase::header_before_change = nullptr;
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.moved, (std::vector<std::uint16_t>{1, 3, 5}));
    EXPECT_EQ(r.originals_deleted, 3u);
    // One message from the setup plus three copies: they were all stored before the first original
    // was touched. A count of 2 would mean that copying and deleting took turns.
    EXPECT_EQ(target_count_at_first_delete, 4);
    ASSERT_EQ(msgbase::count_messages_quietly(dir.path(), 4), 4);
    for (std::uint16_t n = 1; n <= 5; ++n)
        EXPECT_EQ((header(3, n).attr2 & msgbase::attr2_deleted) != 0, n % 2 == 1) << n;
    const char *want[] = {"Message 1", "Message 3", "Message 5"};
    for (std::uint16_t n = 2; n <= 4; ++n) {
        EXPECT_EQ(header(4, n).subj, want[n - 2]);
        EXPECT_EQ(header(4, n).attr2 & msgbase::attr2_deleted, 0);
        EXPECT_EQ(text(4, n).find("Origin"), std::string::npos) << text(4, n);
    }
    EXPECT_EQ(base.current_area, 3);
    EXPECT_EQ(base.current_message, 2);
}

// Both rounds use the same area: the first adds copies 2 and 3, the second 4 and 5. That is why
// the count is taken again each time and before + 1 is the round's first copy.
TEST_F(MoveBase, marked_copy_and_forward_leave_the_originals) {
    for (bool forward : {false, true}) {
        writer::MoveChoices choices;
        choices.delete_original = 'N';
        choices.forward = forward;
        const std::uint16_t marked[] = {2, 4};
        const std::uint16_t before = msgbase::count_messages_quietly(dir.path(), 4);
        const writer::MarkedMoved r = writer::move_messages_to(ctx, choices, marked, 4);
        EXPECT_EQ(r.moved.size(), 2u) << forward;
        EXPECT_EQ(r.originals_deleted, 0u) << forward;
        EXPECT_EQ(msgbase::count_messages_quietly(dir.path(), 4), before + 2) << forward;
        EXPECT_EQ(header(3, 2).attr2 & msgbase::attr2_deleted, 0) << forward;
        const bool banner = text(4, before + 1).rfind("\r ** Forwarded on ", 0) == 0;
        EXPECT_EQ(banner, forward) << text(4, before + 1);
    }
}

// A mark past the area's end (read as message 1 it would copy the wrong message).
TEST_F(MoveBase, a_marked_number_past_the_end_is_skipped_not_read_as_message_1) {
    writer::MoveChoices choices; // delete: Y
    // The area has five messages, so 9 is past its end. It is counted as unreadable, and the move
    // of message 2 still goes through.
    const std::uint16_t marked[] = {2, 9};
    const writer::MarkedMoved r = writer::move_messages_to(ctx, choices, marked, 4);
    EXPECT_EQ(r.moved, (std::vector<std::uint16_t>{2}));
    EXPECT_EQ(r.unreadable, 1u);
    ASSERT_EQ(msgbase::count_messages_quietly(dir.path(), 4), 2);
    EXPECT_EQ(header(4, 2).subj, "Message 2");
    // Message 1 was not marked, so a deleted flag here would mean that 9 had been taken for it.
    EXPECT_EQ(header(3, 1).attr2 & msgbase::attr2_deleted, 0);
}

// A write cut at any byte (a full disk, a file-size limit) leaves every original as it
// was and no copy to be read in the target.
TEST_F(MoveBase, a_marked_move_cut_by_a_file_size_limit_deletes_nothing) {
    struct Case {
        const char *where;
        std::uint16_t target;
        std::uint64_t limit;        // bytes any file may grow to; the target starts empty
        std::uint16_t whole_copies; // of the cut run, left in the target to be withdrawn
    };
    // Message 1's text, cut at its origin, is 34 bytes, so a limit of 10 stops inside it and no
    // header follows. With 190 + 50 = 240 bytes, the short texts fit, but the header file has room
    // for one header and only 50 bytes of the next, which leaves one whole copy.
    const Case cases[] = {
        {"inside the first text", 6, 10, 0},
        {"inside the second header", 7, 190 + 50, 1},
    };
    const msgbase::Reporter saved = msgbase::reporter();
    msgbase::reporter() = writer_test::recording_reporter();
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the move can handle.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case &c : cases) {
        table.entries.push_back(area(c.target, msgbase::area_echo, "LIMITED"));
        std::vector<MessageHeader> before;
        for (std::uint16_t n = 1; n <= 5; ++n)
            before.push_back(header(3, n));
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit cut = old;
        // Only the soft limit is lowered. The hard one stays as it was, so the old value can be
        // set again right after the move, before anything else in this process has to write.
        cut.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
        writer::MoveChoices choices; // delete: Y
        const std::uint16_t marked[] = {1, 2, 3};
        const writer::MarkedMoved r = writer::move_messages_to(ctx, choices, marked, c.target);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_TRUE(r.failed) << c.where;
        EXPECT_TRUE(r.moved.empty()) << c.where;
        for (std::uint16_t n = 1; n <= 5; ++n)
            EXPECT_EQ(header(3, n), before[n - 1u]) << c.where << " " << n;
        const std::uint16_t stored = msgbase::count_messages_quietly(dir.path(), c.target);
        EXPECT_EQ(stored, c.whole_copies) << c.where;
        // A stored copy is withdrawn by marking it deleted, not by shortening the file, so it
        // still counts in the area.
        for (std::uint16_t n = 1; n <= stored; ++n)
            EXPECT_NE(header(c.target, n).attr2 & msgbase::attr2_deleted, 0) << c.where << " " << n;
        EXPECT_EQ(base.current_area, 3);
        EXPECT_EQ(base.current_message, 2);
    }
    std::signal(SIGXFSZ, old_handler);
    msgbase::reporter() = saved;
}

test_support::KeyScript marked_script;
// Runs whenever the program waits for input and passes on the script's next key, if it has one
// ready. The keys thus arrive one at a time, as the dialog asks for them.
void feed_marked_script() {
    if (auto key = marked_script.next_when_idle(5))
        platform::headless::push_key(*key);
}

// The form, the question with the count, then what happened, said once.
TEST_F(MoveBase, a_marked_move_that_cannot_store_its_copies_says_nothing_was_moved) {
    const msgbase::Reporter saved = msgbase::reporter();
    msgbase::reporter() = writer_test::recording_reporter();
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    table.entries.push_back(area(8, msgbase::area_echo, "LIMITED"));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit cut = old;
    cut.rlim_cur = 10;
    // The script is shared at file level, so keys and screens from an earlier run are dropped
    // first.
    marked_script = {};
    // The target area typed over the one offered, then F10, Y and a key for the note.
    marked_script.keys = {'8', ui::key_f10, 'y', ui::key_space};
    platform::headless::set_idle_hook(feed_marked_script);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    writer::MoveChoices choices;
    const std::uint16_t marked[] = {1, 2};
    const std::vector<std::uint16_t> moved =
        writer::move_marked_dialog(ctx, choices, marked, " Move Marked Msgs ");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    platform::headless::set_idle_hook(nullptr);
    std::signal(SIGXFSZ, old_handler);
    msgbase::reporter() = saved;
    EXPECT_TRUE(moved.empty());
    const std::vector<std::string> &screens = marked_script.screens;
    // One screen is kept for each of the four keys, showing what stood there when the key was due:
    // 0 is the form, 2 the question that gets the 'y', and 3 the closing note.
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(screens[0].find("Marked messages: 2"), std::string::npos) << screens[0];
    EXPECT_NE(screens[2].find(" Move 2 marked msgs to area #8? (y/N) "), std::string::npos)
        << screens[2];
    EXPECT_NE(screens[3].find(" Can't write the copies: nothing moved, no message deleted "),
              std::string::npos)
        << screens[3];
    for (std::uint16_t n = 1; n <= 2; ++n)
        EXPECT_EQ(header(3, n).attr2 & msgbase::attr2_deleted, 0) << n;
}

std::string shown_form;
// Keeps the first screen seen while the program waits, then presses Escape to leave the form.
// Later calls do nothing, because shown_form is no longer empty; a test must clear it before using
// this again.
void remember_form_then_escape() {
    if (!shown_form.empty())
        return;
    for (int r = 0; r < ui::screen().height; ++r)
        shown_form += ui::screen_row_text(r) + "\n";
    platform::headless::push_key(ui::key_escape);
}

TEST_F(MoveBase, the_target_area_starts_after_the_current_one_and_wraps_to_1) {
    struct Case {
        std::uint16_t area;
        const char *shown;
    };
    // The form offers the current area plus one: 3 gives 4, while 4095 starts again at 1. Only the
    // area number in base is changed, so the message range still reads 1-5 in both cases.
    for (auto c : {Case{3, "To Area #:            4"}, Case{4095, "To Area #:            1"}}) {
        base.current_area = c.area;
        shown_form.clear();
        platform::headless::set_idle_hook(remember_form_then_escape);
        writer::MoveChoices choices;
        writer::move_message(ctx, choices);
        platform::headless::set_idle_hook(nullptr);
        EXPECT_NE(shown_form.find(c.shown), std::string::npos) << shown_form;
        EXPECT_NE(shown_form.find("Message #(1-5):"), std::string::npos) << shown_form;
    }
}

// make_receipt turns the received header into the receipt's own. The text quotes the old date
// while the header gets the new one, and the sender's address, 1:100/200.3, becomes the
// destination. The subject is kept.
TEST(ReturnReceipt, is_addressed_back_to_the_sender_with_its_fixed_attributes) {
    MessageHeader h = netmail();
    std::string t = writer::make_receipt(h, me(), "05 Mar 26  14:07:09");
    EXPECT_EQ(t, "\rMsg dated 01 Jan 91  10:00:00 was received.\r");
    EXPECT_EQ(h.attr, 0x2181);
    EXPECT_EQ(h.to, "Alice");
    EXPECT_EQ(h.from, "Sysop Sam");
    EXPECT_EQ(h.date, "05 Mar 26  14:07:09");
    EXPECT_EQ(h.dest_zone, 1);
    EXPECT_EQ(h.dest_net, 100);
    EXPECT_EQ(h.dest_node, 200);
    EXPECT_EQ(h.dest_point, 3);
    EXPECT_EQ(h.orig_net, 200);
    EXPECT_EQ(h.subj, "Budget");
}

// The posting callback captures nothing, so the texts it receives are collected in this shared
// list. offer() empties it before each run.
std::vector<std::string> &posted() {
    static std::vector<std::string> v;
    return v;
}

// Adds to the move fixture a way to offer a receipt for message 1. The area's attributes, the key
// pressed and the work file are left to each test.
class ReceiptBase : public MoveBase {
  protected:
    void offer(std::uint16_t area_attr, int key, const std::string &work_file = "MSGTMP") {
        base.current_area_entry.attr = area_attr;
        base.current_message = 1;
        ASSERT_TRUE(msgbase::read_header(base, false));
        base.current_header.attr |= msgbase::attr_rreq;
        // The request flag is stored in the file as well as set in memory, because the tests read
        // it back from the file to see whether it was cleared.
        ASSERT_TRUE(test_support::store_current_header(base));
        posted().clear();
        writer::ReceiptContext r;
        r.base = &base;
        r.identity = &identity;
        r.work_file = dir.file(work_file);
        r.post_message = [](void *, const std::string &file, const MessageHeader &) {
            // The work file is read while the callback runs, so the test keeps the text that was
            // to be posted, whatever becomes of the file later.
            posted().push_back(platform::read_whole_file(file).value_or("<none>"));
        };
        platform::headless::push_key(key);
        writer::offer_return_receipt(r);
    }
};

TEST_F(ReceiptBase, answering_y_posts_the_receipt_and_clears_the_request) {
    offer(msgbase::area_net, 'y');
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0], "\rMsg dated 01 Jan 91  10:00:00 was received.\r");
    EXPECT_EQ(header(3, 1).attr & msgbase::attr_rreq, 0);
    EXPECT_EQ(base.current_header.subj, "Message 1"); // back on the parent
}

TEST_F(ReceiptBase, a_receipt_that_cannot_be_written_says_so_and_keeps_the_request) {
    ASSERT_TRUE(platform::make_directory(dir.file("MSGTMP"))); // nothing can be written there
    std::string seen;
    static std::string *screen_seen;
    screen_seen = &seen;
    // The queued 'y' answers the question first, so the program only has to wait once the error is
    // up. The hook saves that one screen and presses a key to dismiss it.
    platform::headless::set_idle_hook([] {
        if (!screen_seen->empty())
            return;
        for (int r = 0; r < ui::screen().height; ++r)
            *screen_seen += ui::screen_row_text(r) + "\n";
        platform::headless::push_key(' ');
    });
    offer(msgbase::area_net, 'y');
    platform::headless::set_idle_hook(nullptr);
    EXPECT_TRUE(posted().empty());
    EXPECT_NE(seen.find("Can't write the receipt into "), std::string::npos) << seen;
    // The request is still set in the file after the failure, so the receipt can be offered again.
    EXPECT_NE(header(3, 1).attr & msgbase::attr_rreq, 0);
    EXPECT_EQ(ui::pending_popup(), nullptr);
}

TEST_F(ReceiptBase, any_other_key_only_clears_the_request) {
    // An alternate area asks as well. A key other than 'y' turns the receipt down for good, since
    // the request is cleared without anything being posted.
    offer(msgbase::area_alternate, 'x');
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(header(3, 1).attr & msgbase::attr_rreq, 0);
}

TEST_F(ReceiptBase, outside_net_areas_nothing_is_asked_and_the_request_stays) {
    offer(msgbase::area_echo, 'y');
    // Takes the unused key out of the shared queue, where it could otherwise answer a question in
    // a later test.
    static_cast<void>(ui::get_key()); // the Y was never asked for
    EXPECT_TRUE(posted().empty());
    EXPECT_NE(header(3, 1).attr & msgbase::attr_rreq, 0);
}

} // namespace
