// The header editor on the headless screen: paging through stored headers, saving and
// leaving, new mode's domain, the attribute window with the Packed privilege, and the
// node information key.
#include "writer/header_editor.h"

#include "msgbase/address_book.h"
#include "msgbase/charset.h"
#include "msgbase/message_base.h"
#include "nodelist/node_record.h"
#include "nodelist_ui/nodelist_fixture.h"
#include "platform/clock.h"
#include "support/other_writer.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

namespace {

using namespace nodelist_test;
using msgbase::MessageHeader;
using writer::HeaderEditMode;

// Both the context's current_area and the file names in store() and stored() come from this
// number, so the editor and the checks work on the same area.
constexpr std::uint16_t area_number = 5;

class HeaderEditorTest : public NodelistFixture {
  protected:
    test_support::TempDir base_dir{"headers"};
    msgbase::MessageBaseState base;
    // Two parts of this matter to the checks: the name, which F1 puts into a name field, and the
    // domain, which takes the place of an emptied destination domain.
    msgbase::Identity identity{"Sysop Name", {2, 201, 1, 0, "fidonet"}};
    // It differs from the identity's domain, so a replaced domain can be told from an untouched
    // one.
    std::string domain = "othernet";
    std::vector<std::string> packed_users;
    writer::HeaderEditorContext c;

    void SetUp() override {
        NodelistFixture::SetUp();
        platform::clock().local_time = [] { return platform::LocalTime{2026, 12, 24, 9, 5, 7}; };
        base.current_path = base_dir.path();
        base.current_area = area_number;
        base.current_area_entry = msgbase::default_area_entry(area_number);
        area = base.current_area_entry; // the lookups' area: not a net area
        c.base = &base;
        c.identity = &identity;
        c.destination_domain = &domain;
        c.packed_users = &packed_users;
        c.nodelist = &session;
    }

    // Writes the headers back to back from the start of the file, which is the layout stored()
    // relies on, and replaces what an earlier call wrote. The number in From and Subject tells the
    // messages apart. A failed ASSERT here leaves store() but not the calling test.
    void store(int messages) {
        std::string bytes;
        for (int i = 1; i <= messages; ++i) {
            MessageHeader h;
            h.from = "Writer " + std::to_string(i);
            h.to = "Reader";
            h.subj = "Subject " + std::to_string(i);
            h.date = "24 Dec 26  09:00:00";
            // No other attribute bit is set, so a private or crash bit found later was put there
            // by the editor.
            h.attr = msgbase::attr_local;
            auto r = msgbase::header_encode(h);
            bytes.append(reinterpret_cast<const char *>(r.data()), r.size());
        }
        ASSERT_TRUE(platform::write_whole_file(
            msgbase::header_file_name(base.current_path, area_number), bytes));
        ASSERT_TRUE(platform::write_whole_file(
            msgbase::text_file_name(base.current_path, area_number), ""));
    }

    // Reads the record from the disk instead of from base, so it shows what was saved and not what
    // is merely in memory. Numbers start at 1: message 2 begins one record size into the file. A
    // missing or too short file gives a default header.
    MessageHeader stored(std::uint16_t n) {
        auto data =
            platform::read_whole_file(msgbase::header_file_name(base.current_path, area_number));
        std::size_t at = (n - 1u) * msgbase::header_record_size;
        if (!data || data->size() < at + msgbase::header_record_size)
            return {};
        return msgbase::header_decode(reinterpret_cast<const unsigned char *>(data->data() + at));
    }

    // Hands over the base's own current header, which the new-mode tests fill beforehand and check
    // afterwards. The result is the key that ended the editing.
    int edit(HeaderEditMode mode) {
        return writer::edit_header(c, base.current_header, mode);
    }
};

bool shows(const std::string &screen, const std::string &text) {
    return screen.find(text) != std::string::npos;
}

// Enter n times: to the n-th field after From.
std::vector<int> fields_down(int n) {
    // The parentheses choose the constructor with a count and a value, so fields_down(2) is two
    // Enters. Braces would ask for a list of two elements.
    return std::vector<int>(static_cast<std::size_t>(n), ui::key_enter);
}

// No files are stored and no keys are queued, so the editor has to return before it waits for
// input, and it must leave no window behind.
TEST_F(HeaderEditorTest, stored_mode_on_an_empty_area_returns_at_once) {
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(ui::top_window(), nullptr);
}

TEST_F(HeaderEditorTest, paging_wraps_round_the_area_in_stored_mode_only) {
    store(3);
    base.current_message = 3;
    // From message 3 of 3, Page Down wraps to 1, Page Up wraps back to 3, Ctrl-Home goes to 1 and
    // Ctrl-End to 3. Screens 1 to 4 below follow that order.
    drive(
        {ui::key_page_down, ui::key_page_up, ui::key_ctrl_home, ui::key_ctrl_end, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_TRUE(shows(screen_at(0), " Message #3 of 3--PageUp/Dn to move  [--XX------------]"))
        << screen_at(0);
    EXPECT_TRUE(shows(screen_at(1), " Message #1 of 3")) << screen_at(1);
    EXPECT_TRUE(shows(screen_at(1), "Writer 1")) << screen_at(1);
    EXPECT_TRUE(shows(screen_at(2), " Message #3 of 3")) << screen_at(2);
    EXPECT_TRUE(shows(screen_at(3), " Message #1 of 3")) << screen_at(3);
    EXPECT_TRUE(shows(screen_at(4), " Message #3 of 3")) << screen_at(4);
    EXPECT_TRUE(shows(screen_at(0), " F1=help, F2=DOS, F6=nodes, F7=attrs, F8=areas, F9=msgs"));
    EXPECT_TRUE(shows(screen_at(0), "Local.")) << screen_at(0);
    EXPECT_TRUE(shows(screen_at(0), "Std->[")) << screen_at(0);

    // The bells are to be counted, so quiet mode goes off first. The counter keeps running, which
    // is why the tests compare a difference with the value taken before the keys.
    ui::set_quiet(false);
    int bells = platform::headless::bells();
    // The area still has its three messages, yet in new mode neither paging key moves to one of
    // them: each gives one bell.
    base.current_header = MessageHeader{};
    base.current_header.from = "New Writer";
    drive({ui::key_page_down, ui::key_page_up, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_escape);
    EXPECT_EQ(platform::headless::bells() - bells, 2);
    EXPECT_TRUE(shows(screen_at(0), " Prepare new message header  [")) << screen_at(0);
}

// Key 25 blanks the current field. Two Enters lead from From to Subject, and two more from there
// to the times-read field. F10 saves but stays in the editor in stored mode, so an Escape must
// follow, and Escape is also the result.
TEST_F(HeaderEditorTest, f10_writes_the_typed_fields_and_escape_writes_nothing) {
    store(2);
    base.current_message = 2;
    // Subject: blanked and retyped; times read: 70000 wraps to 4464.
    drive(fields_down(2) + std::vector<int>{25} + typed("New subject") +
          std::vector<int>{ui::key_enter, ui::key_enter, 25} + typed("70000") +
          std::vector<int>{ui::key_f10, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(stored(2).subj, "New subject");
    // The field has 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(stored(2).timesread, 4464);
    // A field that was not typed into keeps its value, and the neighbouring record is not touched.
    EXPECT_EQ(stored(2).from, "Writer 2");
    EXPECT_EQ(stored(1).subj, "Subject 1");

    // This run has no F10, so the new From text is lost on leaving and the record on disk keeps
    // the old one.
    drive(std::vector<int>{25} + typed("Dropped") + std::vector<int>{ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(stored(2).from, "Writer 2");
}

// A stored message's names are shown and typed in the set its text names: a KOI8-R
// message gets KOI8-R bytes in its From; its text is read, never rewritten.
TEST_F(HeaderEditorTest, a_stored_messages_names_are_typed_in_the_set_its_text_names) {
    store(1);
    MessageHeader h;
    h.from = "Writer";
    h.to = "All";
    h.subj = "Subject";
    const std::string text = "\x01"
                             "CHRS: KOI8-R 2\r\xf0\xd2\xc9\xd7\xc5\xd4\r";
    ASSERT_EQ(test_support::append_message(base.current_path, area_number, h, text,
                                           platform::LocalTime{2026, 3, 1}),
              2);
    const auto texts_before =
        platform::read_whole_file(msgbase::text_file_name(base.current_path, area_number));
    base.current_message = 2;
    drive({25, ui::character_key(0x414), ui::character_key(0x430), ui::character_key(0xFC),
           ui::key_f10, ui::key_escape}); // Да, and ü, which KOI8-R lacks
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(stored(2).from, "\xe4\xc1");
    EXPECT_EQ(platform::read_whole_file(msgbase::text_file_name(base.current_path, area_number)),
              texts_before);
}

// Another program rewrites the record while the form is open: F10 writes only the edited
// subject onto that program's whole record, whose Deleted bit stays.
TEST_F(HeaderEditorTest, f10_writes_only_the_edits_over_a_record_another_program_wrote) {
    store(2);
    base.current_message = 2;
    const auto other = test_support::other_record(stored(2), msgbase::attr2_deleted);
    test_support::ArmedOtherWriter writer(base.current_path, area_number, 2, other);
    drive(fields_down(2) + std::vector<int>{25} + typed("New subject") +
          std::vector<int>{ui::key_f10, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    ASSERT_TRUE(writer.finish());
    msgbase::HeaderChange subject;
    subject.fields = msgbase::field_subj;
    subject.values.subj = "New subject";
    EXPECT_EQ(test_support::stored_record(base.current_path, area_number, 2),
              test_support::expected_record(other, subject));
}

TEST_F(HeaderEditorTest, a_blank_name_is_refused_and_f1_puts_the_user_s_name) {
    store(1);
    // F1 runs only once the field is accepted: X first, then the name over it.
    drive(std::vector<int>{25, ui::key_enter, 'X', ui::key_f1, ui::key_f10, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    // Screen 2 follows the blanking key and Enter, the point where the empty name is refused and
    // the cursor has to stay.
    EXPECT_TRUE(shows(screen_at(2), "Don't blank this field.")) << screen_at(2);
    // The X made the field acceptable, and F1 then replaced it with the name from the identity.
    EXPECT_EQ(stored(1).from, "Sysop Name");
}

TEST_F(HeaderEditorTest, new_mode_leaves_with_f10_and_an_emptied_domain_becomes_the_own) {
    // A new message has no record yet, so the fields are set in memory and no store() is needed.
    base.current_header.from = "Sysop Name";
    base.current_header.to = "All";
    base.current_header.subj = "Hi";
    base.current_header.date = "24 Dec 26  09:00:00";
    // Escape first: the header and the domain stay as they were.
    drive(std::vector<int>{25} + typed("Changed") + std::vector<int>{ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_escape);
    // Typed text reaches the caller's header on F10, so after Escape the old name is still there.
    EXPECT_EQ(base.current_header.from, "Sysop Name");

    // Fourteen Enters lead from From to the destination domain, key 25 empties it, and F10 accepts
    // the form. In new mode F10 also ends the editing and is returned, which lets the caller tell
    // it from Escape.
    drive(fields_down(14) + std::vector<int>{25, ui::key_f10});
    EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_f10);
    // This is the screen before the first key, so it still shows the domain passed in.
    EXPECT_TRUE(shows(screen_at(0), "Dest. domain: othernet")) << screen_at(0);
    EXPECT_EQ(domain, "fidonet");
    EXPECT_EQ(base.current_header.to, "All");
}

// The attribute window's boxes: 16 standard, then 10 extra; Packed is the last.
TEST_F(HeaderEditorTest, only_privileged_users_may_change_packed) {
    store(1);
    // Up from the first box goes to the last, Packed; for others it is passed over, so
    // the X lands in the first box again.
    drive({ui::key_f7, ui::key_up, 'x', ui::key_f7, ui::key_f10, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_TRUE(shows(screen_at(1), " Message Attributes ")) << screen_at(1);
    EXPECT_TRUE(shows(screen_at(1), "F5=qsv F10=save")) << screen_at(1);
    // The x went to the first box, so Private is set and Packed is not. The second F7 takes the
    // boxes back into the header and F10 writes it.
    EXPECT_EQ(stored(1).attr2 & msgbase::attr2_packed, 0);
    EXPECT_NE(stored(1).attr & msgbase::attr_private, 0);

    // The list has the name in small letters while the identity has "Sysop Name", so the
    // comparison must ignore case. With the privilege, Up stops on Packed and the same keys now
    // set it.
    packed_users = {"sysop name"};
    drive({ui::key_f7, ui::key_up, 'x', ui::key_f7, ui::key_f10, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_NE(stored(1).attr2 & msgbase::attr2_packed, 0);
}

// For marked messages: what the window's boxes turned on and off, never Packed, and
// nothing at all on Escape.
TEST_F(HeaderEditorTest, the_attribute_change_for_marked_messages_is_what_the_boxes_changed) {
    packed_users = {"sysop name"};
    MessageHeader shown;
    shown.attr = msgbase::attr_local;
    msgbase::HeaderChange change;
    // The first box (Private) on; from the first box Up is the last one, Packed, turned
    // on too.
    drive({'x', ui::key_up, 'x', ui::key_f7});
    ASSERT_TRUE(writer::choose_attribute_change(c, shown, change));
    EXPECT_EQ(change.attr_mask, msgbase::attr_private);
    EXPECT_NE(change.values.attr & msgbase::attr_private, 0);
    EXPECT_EQ(change.attr2_mask, 0);
    EXPECT_EQ(change.fields, 0u);

    drive({'x', ui::key_escape});
    EXPECT_FALSE(writer::choose_attribute_change(c, shown, change));
}

TEST_F(HeaderEditorTest, f5_saves_at_once_f7_keeps_in_memory_and_pgdn_drops_the_changes) {
    store(2);
    base.current_message = 1;
    // F7 then Escape from the header form: nothing written.
    drive({ui::key_f7, 'x', ui::key_f7, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    // F7 keeps the box in the header in memory, but without F10 the record does not change.
    EXPECT_EQ(stored(1).attr & msgbase::attr_private, 0);
    // F5 writes at once.
    drive({ui::key_f7, 'x', ui::key_f5, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_NE(stored(1).attr & msgbase::attr_private, 0);
    // Page Down in the window drops its changes and moves on.
    drive({ui::key_f7, ui::key_right, 'x', ui::key_page_down, ui::key_f10, ui::key_escape});
    // Right moves from the first box to Crash before the x. Page Down is the fourth key, so screen
    // 4 already shows message 2.
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_TRUE(shows(screen_at(4), " Message #2 of 2")) << screen_at(4);
    // Message 2 is checked as well because F10 saves it after the move: the dropped box must not
    // be carried into the next header.
    EXPECT_EQ(stored(1).attr & msgbase::attr_crash, 0);
    EXPECT_EQ(stored(2).attr & msgbase::attr_crash, 0);

    // In new mode other keys sound the bell and the window stays.
    ui::set_quiet(false);
    int bells = platform::headless::bells();
    // Page Down gives the single bell. The x and the second F7 still work in the open window
    // without a sound, and F10 then leaves the header form.
    drive({ui::key_f7, ui::key_page_down, 'x', ui::key_f7, ui::key_f10});
    EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_f10);
    EXPECT_EQ(platform::headless::bells() - bells, 1);
}

TEST_F(HeaderEditorTest, f6_shows_the_typed_node_and_puts_its_cost) {
    store(1);
    session.index = nullptr;
    drive({ui::key_f6, ' ', ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_TRUE(shows(screen_at(1), " No nodelist available. ")) << screen_at(1);

    session.index = &index;
    nodelist::NodeBytes b{};
    ASSERT_EQ(nodelist::read_node_bytes(dir.path(), 7, b), nodelist::NodeIo::ok);
    b[123] = 25; // the cost of 2:202/7
    ASSERT_EQ(nodelist::write_node_bytes(dir.path(), 7, b), nodelist::NodeIo::ok);
    // Destination 2:202/7 typed into the form, then F6 and D; then F6 and O.
    auto field = [](const char *digits) {
        return std::vector<int>{25} + typed(digits) + std::vector<int>{ui::key_enter};
    };
    drive(fields_down(5) + field("2") + field("202") + field("7") +
          std::vector<int>{ui::key_f6, 'd', ' ', ui::key_f6, 'o', ' ', ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_TRUE(shows(screen_at(17), "[D]estination or [O]rigin node? [D]")) << screen_at(17);
    EXPECT_TRUE(shows(screen_at(18), "2:202/7 (Harbour Line, Goteborg)")) << screen_at(18);
    EXPECT_TRUE(shows(screen_at(19), "Message cost:   25 ")) << screen_at(19);
    // The origin fields hold 0:0/0: zone 0 is the current zone, and no such node.
    EXPECT_TRUE(shows(screen_at(21), "Requested Node not found.")) << screen_at(21);
    EXPECT_TRUE(shows(screen_at(22), "Message cost:   0 ")) << screen_at(22);
}

} // namespace

namespace {

// The hook is a lambda without captures, so it needs a list it can reach by name. The list
// outlives a single test, hence the clear() before use.
std::vector<std::string> &shell_commands() {
    static std::vector<std::string> commands;
    return commands;
}

TEST_F(HeaderEditorTest, f2_and_alt_function_keys_go_through_the_shell_and_redraw) {
    store(2);
    base.current_message = 2;
    std::array<std::string, 10> commands{};
    commands[0] = "view *#";
    c.function_key_commands = &commands;
    c.hooks.shell_out = [](void *, const platform::ShellCommand &command) {
        shell_commands().push_back(command.line);
        ui::clear_screen(); // what a program run meanwhile leaves
    };
    shell_commands().clear();
    ui::set_quiet(false);
    int bells = platform::headless::bells();
    drive({ui::key_f2, ui::function_key(1, ui::Modifier::alt),
           ui::function_key(2, ui::Modifier::alt), ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(shell_commands(), (std::vector<std::string>{"", "view 2"}));
    EXPECT_EQ(platform::headless::bells() - bells, 1); // slot 2 is empty
    EXPECT_TRUE(shows(screen_at(1), " Message #2 of 2")) << screen_at(1);
    EXPECT_TRUE(shows(screen_at(2), "Writer 2")) << screen_at(2);
}

} // namespace

namespace {

// While a message is written, an entry's own set becomes the message's set, the sender's
// name going over with it; a name that set lacks letters of makes the message UTF-8.
TEST_F(HeaderEditorTest, an_address_book_entrys_set_becomes_the_messages_set) {
    c.address_book = base_dir.path() + msgbase::address_book_file;
    ASSERT_TRUE(platform::write_whole_file(c.address_book,
                                           "Иван Петров\t2:5020/1042.7@fidonet\tПривет\tCP866\n"));
    struct Case {
        const char *set, *from; // the message's set and its From, in that set
        const char *becomes, *stored_from, *stored_to;
    };
    const Case cases[] = {
        {"CP437", "Sysop Name", "CP866", "Sysop Name", "\x88\xa2\xa0\xad \x8f\xa5\xe2\xe0\xae\xa2"},
        {"LATIN-1", "J\xfcrgen", "UTF-8", "J\xc3\xbcrgen",
         "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2"},
    };
    for (const Case &k : cases) {
        platform::Charset set = platform::charset_named(k.set).value();
        c.text_set = &set;
        base.current_header = MessageHeader{};
        base.current_header.from = k.from;
        base.current_header.to = "All";
        base.current_header.subj = "Miscellaneous";
        base.current_header.date = "24 Dec 26  09:00:00";
        drive({ui::key_enter, ui::key_f5, ui::key_enter, ui::key_f10});
        EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_f10);
        EXPECT_EQ(set.name, k.becomes) << k.set;
        EXPECT_EQ(base.current_header.from, k.stored_from) << k.set;
        EXPECT_EQ(base.current_header.to, k.stored_to) << k.set;
    }
    c.text_set = nullptr;
}

// F5 in the To field picks from the address book: the name in the set the message will be
// written in, the destination, and the subject, domain and set where the entry gives them.
TEST_F(HeaderEditorTest, f5_in_the_to_field_fills_it_from_the_address_book) {
    c.address_book = base_dir.path() + msgbase::address_book_file;
    ASSERT_TRUE(platform::write_whole_file(c.address_book,
                                           "Jane Doe\t2:250/1.3\n"
                                           "Иван Петров\t2:5020/1042.7@fidonet\tПривет\tCP866\n"));
    std::string charset = "stale";
    c.message_charset = &charset;
    struct Case {
        std::vector<int> pick;
        std::string to, subj, domain, charset;
        std::uint16_t zone, net, node, point;
    };
    const Case cases[] = {
        {{ui::key_enter}, "Jane Doe", "Miscellaneous", "othernet", "", 2, 250, 1, 3},
        {{ui::key_down, ui::key_enter},
         "\x88\xa2\xa0\xad \x8f\xa5\xe2\xe0\xae\xa2",
         "\x8f\xe0\xa8\xa2\xa5\xe2",
         "fidonet",
         "CP866",
         2,
         5020,
         1042,
         7},
    };
    for (const Case &k : cases) {
        base.current_header = MessageHeader{};
        base.current_header.from = "Sysop Name";
        base.current_header.to = "All";
        base.current_header.subj = "Miscellaneous";
        base.current_header.date = "24 Dec 26  09:00:00";
        domain = "othernet";
        drive(std::vector<int>{ui::key_enter, ui::key_f5} + k.pick + std::vector<int>{ui::key_f10});
        EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_f10);
        EXPECT_TRUE(shows(screen_at(2), " Address Book ")) << screen_at(2);
        const MessageHeader &h = base.current_header;
        EXPECT_EQ(h.to, k.to);
        EXPECT_EQ(h.subj, k.subj);
        EXPECT_EQ(domain, k.domain);
        EXPECT_EQ(charset, k.charset);
        EXPECT_EQ(h.dest_zone, k.zone);
        EXPECT_EQ(h.dest_net, k.net);
        EXPECT_EQ(h.dest_node, k.node);
        EXPECT_EQ(h.dest_point, k.point);
    }
    // The list shows the names in their own letters.
    EXPECT_TRUE(shows(screen_at(3), "Иван Петров")) << screen_at(3);

    // A name the message's set lacks letters of, in an entry without a set of its own,
    // makes the message UTF-8 rather than a row of '?'.
    ASSERT_TRUE(platform::write_whole_file(c.address_book, "日本 太郎\t3:633/1\n"));
    platform::Charset cp437 = platform::cp437_charset();
    c.text_set = &cp437;
    base.current_header.to = "All";
    drive({ui::key_enter, ui::key_f5, ui::key_enter, ui::key_f10});
    EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_f10);
    c.text_set = nullptr;
    EXPECT_EQ(base.current_header.to, "日本 太郎");
    EXPECT_EQ(cp437.name, "UTF-8");
    EXPECT_EQ(charset, "UTF-8");

    // A UTF-8 area gets the name cut to the field at a whole character.
    ASSERT_TRUE(platform::write_whole_file(c.address_book, "Ёжик Ёжиков из  Подмосковья\t1:2/3\n"));
    msgbase::set_area_charset(area_number, *platform::charset_named("UTF-8"));
    base.current_header.to = "All";
    drive({ui::key_enter, ui::key_f5, ui::key_enter, ui::key_f10});
    const int key = edit(HeaderEditMode::new_message);
    msgbase::clear_area_charsets();
    EXPECT_EQ(key, ui::key_f10);
    EXPECT_EQ(base.current_header.to, "Ёжик Ёжиков из  Под");
}

} // namespace
