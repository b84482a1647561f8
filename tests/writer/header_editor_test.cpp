// The header editor on the headless screen: paging through stored headers, saving and
// leaving, new mode's domain, the attribute window with the Packed privilege, and the
// node information key.
#include "writer/header_editor.h"

#include "msgbase/message_base.h"
#include "nodelist/node_record.h"
#include "nodelist_ui/nodelist_fixture.h"
#include "platform/clock.h"
#include "support/other_writer.h"

#include <gtest/gtest.h>

namespace {

using namespace nodelist_test;
using msgbase::MessageHeader;
using writer::HeaderEditMode;

constexpr std::uint16_t area_number = 5;

class HeaderEditorTest : public NodelistFixture {
  protected:
    test_support::TempDir base_dir{"headers"};
    msgbase::MessageBaseState base;
    msgbase::Identity identity{"Sysop Name", {2, 201, 1, 0, "fidonet"}};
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

    void store(int messages) {
        std::string bytes;
        for (int i = 1; i <= messages; ++i) {
            MessageHeader h;
            h.from = "Writer " + std::to_string(i);
            h.to = "Reader";
            h.subj = "Subject " + std::to_string(i);
            h.date = "24 Dec 26  09:00:00";
            h.attr = msgbase::attr_local;
            auto r = msgbase::header_encode(h);
            bytes.append(reinterpret_cast<const char *>(r.data()), r.size());
        }
        ASSERT_TRUE(platform::write_whole_file(
            msgbase::header_file_name(base.current_path, area_number), bytes));
        ASSERT_TRUE(platform::write_whole_file(
            msgbase::text_file_name(base.current_path, area_number), ""));
    }

    MessageHeader stored(std::uint16_t n) {
        auto data =
            platform::read_whole_file(msgbase::header_file_name(base.current_path, area_number));
        std::size_t at = (n - 1u) * msgbase::header_record_size;
        if (!data || data->size() < at + msgbase::header_record_size)
            return {};
        return msgbase::header_decode(reinterpret_cast<const unsigned char *>(data->data() + at));
    }

    int edit(HeaderEditMode mode) {
        return writer::edit_header(c, base.current_header, mode);
    }
};

bool shows(const std::string &screen, const std::string &text) {
    return screen.find(text) != std::string::npos;
}

// Enter n times: to the n-th field after From.
std::vector<int> fields_down(int n) {
    return std::vector<int>(static_cast<std::size_t>(n), ui::key_enter);
}

TEST_F(HeaderEditorTest, stored_mode_on_an_empty_area_returns_at_once) {
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(ui::top_window(), nullptr);
}

TEST_F(HeaderEditorTest, paging_wraps_round_the_area_in_stored_mode_only) {
    store(3);
    base.current_message = 3;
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

    ui::set_quiet(false);
    int bells = platform::headless::bells();
    base.current_header = MessageHeader{};
    base.current_header.from = "New Writer";
    drive({ui::key_page_down, ui::key_page_up, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_escape);
    EXPECT_EQ(platform::headless::bells() - bells, 2);
    EXPECT_TRUE(shows(screen_at(0), " Prepare new message header  [")) << screen_at(0);
}

TEST_F(HeaderEditorTest, f10_writes_the_typed_fields_and_escape_writes_nothing) {
    store(2);
    base.current_message = 2;
    // Subject: blanked and retyped; times read: 70000 wraps to 4464.
    drive(fields_down(2) + std::vector<int>{25} + typed("New subject") +
          std::vector<int>{ui::key_enter, ui::key_enter, 25} + typed("70000") +
          std::vector<int>{ui::key_f10, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(stored(2).subj, "New subject");
    EXPECT_EQ(stored(2).timesread, 4464);
    EXPECT_EQ(stored(2).from, "Writer 2");
    EXPECT_EQ(stored(1).subj, "Subject 1");

    drive(std::vector<int>{25} + typed("Dropped") + std::vector<int>{ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(stored(2).from, "Writer 2");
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
    EXPECT_TRUE(shows(screen_at(2), "Don't blank this field.")) << screen_at(2);
    EXPECT_EQ(stored(1).from, "Sysop Name");
}

TEST_F(HeaderEditorTest, new_mode_leaves_with_f10_and_an_emptied_domain_becomes_the_own) {
    base.current_header.from = "Sysop Name";
    base.current_header.to = "All";
    base.current_header.subj = "Hi";
    base.current_header.date = "24 Dec 26  09:00:00";
    // Escape first: the header and the domain stay as they were.
    drive(std::vector<int>{25} + typed("Changed") + std::vector<int>{ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_escape);
    EXPECT_EQ(base.current_header.from, "Sysop Name");

    drive(fields_down(14) + std::vector<int>{25, ui::key_f10});
    EXPECT_EQ(edit(HeaderEditMode::new_message), ui::key_f10);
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
    EXPECT_EQ(stored(1).attr2 & msgbase::attr2_packed, 0);
    EXPECT_NE(stored(1).attr & msgbase::attr_private, 0);

    packed_users = {"sysop name"};
    drive({ui::key_f7, ui::key_up, 'x', ui::key_f7, ui::key_f10, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_NE(stored(1).attr2 & msgbase::attr2_packed, 0);
}

TEST_F(HeaderEditorTest, f5_saves_at_once_f7_keeps_in_memory_and_pgdn_drops_the_changes) {
    store(2);
    base.current_message = 1;
    // F7 then Escape from the header form: nothing written.
    drive({ui::key_f7, 'x', ui::key_f7, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_EQ(stored(1).attr & msgbase::attr_private, 0);
    // F5 writes at once.
    drive({ui::key_f7, 'x', ui::key_f5, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_NE(stored(1).attr & msgbase::attr_private, 0);
    // Page Down in the window drops its changes and moves on.
    drive({ui::key_f7, ui::key_right, 'x', ui::key_page_down, ui::key_f10, ui::key_escape});
    EXPECT_EQ(edit(HeaderEditMode::stored), ui::key_escape);
    EXPECT_TRUE(shows(screen_at(4), " Message #2 of 2")) << screen_at(4);
    EXPECT_EQ(stored(1).attr & msgbase::attr_crash, 0);
    EXPECT_EQ(stored(2).attr & msgbase::attr_crash, 0);

    // In new mode other keys sound the bell and the window stays.
    ui::set_quiet(false);
    int bells = platform::headless::bells();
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
