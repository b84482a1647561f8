// Posting end to end on the headless screen: the entry operations, the editor run through
// the shell hook, the save prompt's keys and what ends up stored.
#include "writer/post_message.h"

#include "msgbase/new_message.h"
#include "platform/terminal_headless.h"
#include "ui/popup.h"
#include "writer/compose.h"
#include "writer_fixture.h"

#include "../ui/headless_screen.h"
#include "support/stored_message.h"

using namespace writer;
using writer_test::Stored;

namespace {

// What the fake editor does to MSGTMP, and every command run.
struct Shell {
    // SetUp points it at MSGTMP in the test's directory; the fake editor reads, rewrites or
    // deletes the file at this path.
    std::string work;
    // Written with CR LF, while the tests look for the stored line with a bare CR at its end.
    std::string append = "Typed by the user\r\n";
    bool remove = false;
    // Holds the command lines in the order they ran, so a test can tell both how often the editor
    // ran and whether the wrap command followed it.
    std::vector<std::string> commands;
};
// The hooks ignore their void pointer, so what they share with the tests has to be reachable from
// a plain function. The object outlives a single test, which is why SetUp assigns a fresh one.
Shell &shell() {
    static Shell s;
    return s;
}

void fake_shell_out(void *, const platform::ShellCommand &shell_command) {
    const std::string &command = shell_command.line;
    shell().commands.push_back(command);
    // Other commands, such as "wrap-it", are recorded but leave the work file alone.
    if (command != "edit")
        return;
    if (shell().remove) {
        (void)platform::file_delete(shell().work);
        return;
    }
    // A missing file counts as empty. Since the old content is kept, two editor runs in one
    // posting leave the appended line in the text twice.
    const std::string before = platform::read_whole_file(shell().work).value_or("");
    (void)platform::write_whole_file(shell().work, before + shell().append);
}

// Counts the calls of the carbon dialog. Tests also read it to see that the dialog was not opened;
// SetUp sets it back to 0.
int carbon_number = 0;
// Gives each carbon its own name and node without reading a key: the first call answers "Copy 1"
// at 1:2/1, the second "Copy 2" at 1:2/2.
bool fake_carbon_dialog(void *, CarbonEntry &e) {
    e.name = "Copy " + std::to_string(++carbon_number);
    e.zone = 1, e.net = 2, e.node = static_cast<std::uint16_t>(carbon_number);
    return true;
}

// Replaces the editor, the clock and the screen, so a posting runs from start to end on scripted
// keys. Keys have to be queued before the call that reads them, because the call returns only when
// the posting is over.
class PostTest : public writer_test::WriterTest {
  protected:
    void SetUp() override {
        WriterTest::SetUp();
        ui_test::start_screen();
        platform::clock().now = [] { return writer_test::fake_now(); };
        shell() = Shell{};
        // Has to follow the assignment above, which empties the path.
        shell().work = dir + "MSGTMP";
        carbon_number = 0;
        // The same word that fake_shell_out compares with; with another one the work file would
        // stay as it was.
        c.settings.editor = "edit";
        c.hooks.shell_out = fake_shell_out;
        // Area 30 without attribute flags is the starting point; a test that needs a net or echo
        // area calls use_area again.
        use_area(30, 0);
    }
    void TearDown() override {
        EXPECT_FALSE(platform::headless::script_ran_dry()) << "a wait ran out of scripted keys";
        ui::close_pending_popup();
        // Windows are closed from the top down until none is left, so a test that stopped halfway
        // does not hand its windows to the next one.
        while (ui::PopupWindow *w = ui::top_window())
            ui::close_window(w);
        WriterTest::TearDown();
    }
    // Stores a message at the end of the area and makes it the current one, with its header
    // loaded, as reply() and edit_message_text() expect to find it.
    void parent(std::uint16_t area, const std::string &text) {
        msgbase::MessageHeader h;
        h.from = "Alpha Beta";
        h.to = "Sysop Name";
        h.subj = "Topic";
        h.date = "01 Dec 26  10:00:00";
        h.orig_zone = 2, h.orig_net = 5, h.orig_node = 6;
        // Private on purpose: the echo reply test checks that the reply does not take this bit
        // over.
        h.attr = msgbase::attr_private;
        ASSERT_GT(test_support::append_message(dir, area, h, text, platform::LocalTime{2026, 1, 1}),
                  0);
        // The message was added by directory and area number, not through base, so the count is
        // read again before the last message is selected.
        base.message_count = msgbase::count_messages_quietly(dir, area);
        base.current_message = base.message_count;
        ASSERT_TRUE(msgbase::read_header(base, false));
    }
};

} // namespace

TEST_F(PostTest, save_prompt_names_what_the_area_offers) {
    msgbase::MessageHeader &h = base.current_header;
    // The address 2:200/300 matters for the second row below, whose destination is the same and so
    // earns the "(Misaddressed?)" warning in place of the address.
    h.orig_zone = 2, h.orig_net = 200, h.orig_node = 300, h.orig_point = 0;
    struct Case {
        std::uint16_t attr;
        std::uint16_t zone, net, node, point;
        const char *want;
    };
    // The attribute decides what is offered: net and alternate areas have carbons and bomb, an
    // echo area neither, an area without flags carbons only. The destination appears in the prompt
    // just for the net area.
    const Case cases[] = {
        {msgbase::area_net, 1, 5, 6, 0,
         " (1:5/6): [S]ave, [A]bort, [C]arbons, [B]omb or [E]dit Header? [S] "},
        {msgbase::area_net, 2, 200, 300, 0,
         " (Misaddressed?) [S]ave, [A]bort, [C]arbons, [B]omb or [E]dit Header? [S] "},
        {msgbase::area_alternate, 2, 200, 300, 1,
         "[S]ave, [A]bort, [C]arbons, [B]omb or [E]dit Header? [S] "},
        {msgbase::area_echo, 1, 5, 6, 0, " [S]ave, [A]bort, or [E]dit Header? [S] "},
        {0, 1, 5, 6, 0, " [S]ave, [A]bort, [C]arbons or [E]dit Header? [S] "},
    };
    for (const Case &k : cases) {
        use_area(31, k.attr);
        h.dest_zone = k.zone, h.dest_net = k.net, h.dest_node = k.node, h.dest_point = k.point;
        EXPECT_EQ(save_prompt_text(c), k.want);
    }
    // With the flag set, the padded name is followed by the address 1:2/3.4 and the last field, 5;
    // without it the line ends after the name.
    EXPECT_EQ(carbon_window_line({"Name", 1, 2, 3, 4, 5}, true),
              " Name                                 (1:2/3.4) 5\x9b");
    EXPECT_EQ(carbon_window_line({"Name", 1, 2, 3, 4, 5}, false), " Name");
}

// In an empty area the message being written shows where it will be stored, not "#1 of 0".
TEST_F(PostTest, the_header_of_a_new_message_shows_its_place_in_the_area) {
    struct Case {
        std::uint16_t current, count;
        const char *want;
    };
    // The total shown is raised to the message's own number when that is higher: number 3 with 2
    // stored gives "#3 of 3", while 2 with 5 stored stays "#2 of 5". Number 0 is shown as 1.
    for (const Case &k : {Case{0, 0, "#1 of 1 in Area #31"}, Case{1, 0, "#1 of 1 in Area #31"},
                          Case{3, 2, "#3 of 3 in Area #31"}, Case{2, 5, "#2 of 5 in Area #31"}}) {
        use_area(31, msgbase::area_net);
        base.current_message = k.current;
        base.message_count = k.count;
        show_current_header(c);
        EXPECT_NE(ui::screen_row_text(2).find(k.want), std::string::npos) << ui::screen_row_text(2);
        EXPECT_EQ(base.message_count, k.count); // only the picture changes
    }
}

TEST_F(PostTest, a_new_message_is_edited_saved_and_becomes_current) {
    platform::headless::push_key('s');
    new_message(c);
    ASSERT_EQ(count(), 1);
    const Stored s = stored(1);
    EXPECT_EQ(s.header.to, "All");
    EXPECT_EQ(s.header.subj, "Miscellaneous");
    EXPECT_EQ(s.header.from, "Sysop Name");
    EXPECT_EQ(s.header.attr, msgbase::attr_local);
    // The CR in front shows that the typed text starts a line of its own.
    EXPECT_NE(s.text.find("\rTyped by the user\r\r"), std::string::npos);
    EXPECT_EQ(base.current_message, 1);
    EXPECT_FALSE(exists("MSGTMP"));
    EXPECT_EQ(shell().commands, (std::vector<std::string>{"edit"}));
}

TEST_F(PostTest, an_editor_that_leaves_no_usable_work_file_aborts_the_posting) {
    // The first round deletes the work file, the second leaves one that is too short. Both have to
    // end at the same note and store nothing.
    for (bool remove : {true, false}) {
        shell().remove = remove;
        shell().append = "x\n";            // two bytes are not a message
        platform::headless::push_key('x'); // dismisses " Aborted--Any Key "
        new_message(c);
        EXPECT_EQ(count(), 0);
        EXPECT_FALSE(exists("MSGTMP"));
    }
}

TEST_F(PostTest, an_editor_that_could_not_start_stores_nothing) {
    use_area(33, msgbase::area_echo);
    parent(33, "Hello Sysop\r");
    // The single "edit" expected below is recorded by this hook; had fake_shell_out run as well,
    // the list would hold two.
    c.hooks.run_external_editor = [](void *, const platform::ShellCommand &command) {
        shell().commands.push_back(command.line);
        return false; // the hand-over showed why
    };
    // Only the quote string is asked for: no save prompt, no further note.
    platform::headless::push_keys({ui::key_escape, 'S'});
    reply(c);
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(exists("MSGTMP"));
    EXPECT_EQ(shell().commands, (std::vector<std::string>{"edit"}));
    EXPECT_EQ(platform::headless::pending_input(), 1u); // the S meant for the save prompt
}

TEST_F(PostTest, abort_and_edit_again_and_the_toggles_act_before_saving) {
    c.settings.wrap = "wrap-it";
    platform::headless::push_key('a');
    new_message(c);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(exists("MSGTMP"));

    // Ctrl-R edits again; Ctrl-W turns wrapping off (a key dismisses its note), Ctrl-O
    // flips the origin switch; Enter saves.
    shell().commands.clear();
    platform::headless::push_keys({18, ui::key_ctrl_w, ' ', 15, ' ', 'C', ' ', ui::key_enter});
    new_message(c);
    EXPECT_FALSE(wrap_on);
    EXPECT_TRUE(always_default_origin);
    // No "wrap-it" although the command is set: Ctrl-W had turned wrapping off by the time of the
    // save.
    EXPECT_EQ(shell().commands, (std::vector<std::string>{"edit", "edit"}));
    const Stored s = stored(1);
    // The line is there twice because Ctrl-R hands the editor the text as the first run left it,
    // not a new one.
    EXPECT_NE(s.text.find("\rTyped by the user\rTyped by the user\r\r"), std::string::npos);

    // With wrapping on, WRAP runs after the editor at save.
    wrap_on = true;
    shell().commands.clear();
    platform::headless::push_key('S');
    new_message(c);
    EXPECT_EQ(shell().commands, (std::vector<std::string>{"edit", "wrap-it"}));
}

TEST_F(PostTest, carbons_are_added_deleted_and_stored_as_extra_headers) {
    c.hooks.carbon_dialog = fake_carbon_dialog;
    // Three carbons, then delete the second: D, one line down, Enter.
    platform::headless::push_keys({'C', 'C', 'C', 'D', ui::key_down, ui::key_enter, 'S'});
    new_message(c);
    // The original and the two carbons that remain, each stored as a message of its own.
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(stored(2).header.to, "Copy 1");
    EXPECT_EQ(stored(3).header.to, "Copy 3");
    // The original names its copies in CC lines; "Copy 2", deleted before the save, is missing
    // here too.
    EXPECT_NE(stored(1).text.find("Original: All\rCC:       Copy 1\rCC:       Copy 3\r"),
              std::string::npos);
}

TEST_F(PostTest, the_twentieth_carbon_is_refused) {
    c.hooks.carbon_dialog = fake_carbon_dialog;
    for (int i = 0; i < 20; ++i)
        platform::headless::push_key('C');
    platform::headless::push_keys({' ', 'S'}); // the error's wait, then save
    new_message(c);
    // The original plus 19 carbons. The twentieth C ends in the error without opening the dialog,
    // so carbon_number stops at 19.
    EXPECT_EQ(count(), 20);
    EXPECT_EQ(carbon_number, 19);
}

TEST_F(PostTest, echo_areas_offer_no_carbons_and_missing_dialogs_say_so) {
    use_area(32, msgbase::area_echo);
    c.hooks.carbon_dialog = fake_carbon_dialog;
    // C and B do nothing in an echo area and show no note, so a single blank is enough, for the
    // one that E brings up.
    platform::headless::push_keys({'C', 'B', 'E', ' ', 'S'}); // E: " Not available yet "
    new_message(c);
    EXPECT_EQ(carbon_number, 0);
    EXPECT_EQ(count(), 1);
}

TEST_F(PostTest, a_reply_quotes_the_parent_and_names_its_msgid) {
    use_area(33, msgbase::area_echo);
    parent(33, "\x01MSGID: 2:5/6 12345678\rHello Sysop\r");
    platform::headless::push_keys({ui::key_escape, 'S'}); // default quote string, save
    reply(c);
    ASSERT_EQ(count(), 2);
    const Stored s = stored(2);
    EXPECT_EQ(s.header.to, "Alpha Beta");
    EXPECT_EQ(s.header.subj, "Re: Topic");
    // The destination is taken from the parent's origin fields, set to 2:5/6 by parent().
    EXPECT_EQ((std::array{s.header.dest_zone, s.header.dest_net, s.header.dest_node}),
              (std::array<std::uint16_t, 3>{2, 5, 6}));
    EXPECT_FALSE(s.header.attr & msgbase::attr_private); // echo areas are public
    EXPECT_TRUE(s.header.attr2 & msgbase::attr2_echo);
    // REPLY repeats the value of the parent's MSGID, and the MSGID line itself is not quoted. "
    // AB>" is made of the initials of Alpha Beta, and the typed line comes last because the fake
    // editor appends.
    EXPECT_NE(s.text.find("\r\x01REPLY: 2:5/6 12345678\r AB>Hello Sysop\rTyped by the user\r"),
              std::string::npos)
        << s.text;
    EXPECT_EQ(base.current_message, 2);
}

// The result is held to 62 characters: of 63 letters, 58 remain behind the four of the prefix. The
// comparison is case-sensitive, so "RE: " gets a second prefix.
TEST_F(PostTest, reply_subjects_get_one_prefix_and_room_for_it) {
    struct Case {
        std::string subj, want;
    };
    // The prefix is "Re: " with its blank: without the blank it is not there yet.
    const Case cases[] = {{"Re: Topic", "Re: Topic"},
                          {"Re:Topic", "Re: Re:Topic"},
                          {"Re:  Topic", "Re:  Topic"},
                          {"RE: Topic", "Re: RE: Topic"},
                          {std::string(63, 's'), "Re: " + std::string(58, 's')}};
    for (const Case &k : cases) {
        base.current_header.subj = k.subj;
        ASSERT_TRUE(prepare_new_header(c, ComposeMode::reply, {}));
        EXPECT_EQ(base.current_header.subj, k.want);
    }
}

TEST_F(PostTest, a_net_reply_is_stored_in_the_net_board_and_the_echo_comes_back) {
    msgbase::AreaTable table;
    table.entries.push_back({"ECHO.AREA", msgbase::area_echo, 0, 34, 0, 0});
    table.entries.push_back({"NETMAIL", msgbase::area_net, 0, 35, 0, 0});
    c.areas = &table;
    c.area_settings.own_addresses = {identity.current_address};
    // Picks the second entry of the table, the net area 35, as the place where the reply is
    // stored.
    c.settings.netboard = 35;
    c.settings.attributes = 385;
    use_area(34, msgbase::area_echo);
    // This name appears in the "Replying to msg in" line of the stored reply.
    base.current_area_entry.name = "ECHO.AREA";
    parent(34, "\x01MSGID: 2:5/6 1\rEcho text\r");
    platform::headless::push_keys({ui::key_escape, 'S'});
    net_reply_to_echo(c);
    EXPECT_EQ(base.current_area, 34);
    // The call has returned to area 34, so the test has to switch to the net area itself to count
    // and read there.
    use_area(35, msgbase::area_net);
    ASSERT_EQ(count(), 1);
    const Stored s = stored(1);
    EXPECT_EQ(s.header.attr, 385 & ~msgbase::attr_sent);
    EXPECT_TRUE(s.header.attr2 & msgbase::attr2_net);
    EXPECT_NE(s.text.find("  *Replying to msg in ECHO.AREA\r\r AB>Echo text\r"), std::string::npos)
        << s.text;
    EXPECT_NE(s.text.find("\x01MSGTO: 2:5/6.0@fidonet\r"), std::string::npos);

    // Without a net board there is nowhere to store the reply: the blank dismisses the note, and
    // area 35 keeps the one message from before.
    c.settings.netboard = 0;
    use_area(34, msgbase::area_echo);
    platform::headless::push_key(' ');
    net_reply_to_echo(c);
    EXPECT_EQ(msgbase::count_messages_quietly(dir, 35), 1);
}

TEST_F(PostTest, reediting_replaces_the_message_or_leaves_it_as_it_was) {
    parent(30, "\x01MSGID: 2:5/6 1\rOld text\r");
    const std::uint16_t old = base.current_message;
    const std::string date = base.current_header.date;
    platform::headless::push_key('A');
    edit_message_text(c);
    EXPECT_EQ(count(), 1);
    // Selects the old message and reads its header from the base again, so the checks look at what
    // is stored and not at values left in memory.
    base.current_message = old;
    ASSERT_TRUE(msgbase::read_header(base, false));
    EXPECT_FALSE(base.current_header.attr2 & msgbase::attr2_deleted);
    EXPECT_EQ(base.current_header.date, date);

    platform::headless::push_key('S');
    edit_message_text(c);
    ASSERT_EQ(count(), 2);
    // The old message keeps its number and is only marked deleted; the edited text is added behind
    // it as message 2.
    EXPECT_TRUE(stored(1).header.attr2 & msgbase::attr2_deleted);
    EXPECT_FALSE(stored(2).header.attr2 & msgbase::attr2_deleted);
    EXPECT_NE(stored(2).text.find("\rOld text\rTyped by the user\r"), std::string::npos);
    EXPECT_FALSE(show_control_lines);
}

TEST_F(PostTest, a_bomb_run_saves_at_once_and_alt_o_edits_the_origin) {
    use_area(36, msgbase::area_net);
    nodelist::NodelistIndex index;
    index.count = 2;
    // make_unique fills the array with zeros, so the bytes of each record behind the three numbers
    // written below are 0.
    index.records = std::make_unique<char[]>(2 * nodelist::index_record_size);
    const std::uint16_t recs[][3] = {{2, 100, 1}, {2, 100, 2}};
    for (int i = 0; i < 2; ++i)
        for (int f = 0; f < 3; ++f) {
            // Each record starts with zone, net and node as 16-bit numbers, low byte first: the
            // net 100 of the second record is stored as 100, 0 at offset index_record_size + 2.
            char *p = index.records.get() + i * nodelist::index_record_size + f * 2;
            p[0] = static_cast<char>(recs[i][f] & 0xff);
            p[1] = static_cast<char>(recs[i][f] >> 8);
        }
    c.nodelist = &index;
    // Zone 2, net 100 matches both records of the index, which is why two messages are expected,
    // one to node 1 and one to node 2.
    c.hooks.bomb_dialog = [](void *, BombFields &, BombTarget &t) {
        t = {2, 100};
        return true;
    };
    // Alt-O, the origin typed over and kept with F10, then B saves without another key.
    platform::headless::push_keys({ui::alt_letter_key('o'), ui::key_ctrl_y, 'Z', ui::key_f10, 'B'});
    new_message(c);
    EXPECT_EQ(default_origin, "Z");
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(stored(1).header.dest_node, 1);
    EXPECT_EQ(stored(2).header.dest_node, 2);
}
