// Writing through the real shell hand-over: an external editor is a shell command that
// edits MSGTMP in the current folder, and what it leaves decides what is stored.
#include "app/writer_glue.h"

#include "msgbase/message_base.h"
#include "msgbase/new_message.h"
#include "platform/files.h"
#include "platform/terminal_headless.h"
#include "support/temp_dir.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <gtest/gtest.h>

#include "support/stored_message.h"
#include <string>

namespace hl = platform::headless;

namespace {

// Drives the writer with a shell command as the external editor and judges the result by counting
// stored messages. The fixture moves the process into a fresh temporary folder that is also the
// message path, so MSGTMP, named without a folder, and the message base lie together. Each test
// sets the editor and queues its keys before the call that uses them. The current folder belongs
// to the whole process, so it is put back after each test.
class WriterGlueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::close_pending_popup();
        ui::screen_open(hl::start(80, 25));
        // Has to be asked for before the change below, or the way back is lost.
        here = platform::current_directory();
        ASSERT_TRUE(platform::change_directory(tmp.path()));
        state.base.current_path = tmp.path();
        state.base.current_area = 1;
        state.base.current_area_entry = msgbase::default_area_entry(1);
        state.identity.current_user_name = "Sysop Name";
        state.identity.current_address = {2, 200, 300, 0, "fidonet"};
    }
    void TearDown() override {
        ui::close_pending_popup();
        // Runs before the members are destroyed, so the process has left tmp by the time its
        // destructor runs.
        EXPECT_TRUE(platform::change_directory(here));
    }
    std::uint16_t count() const {
        return msgbase::count_messages_quietly(tmp.path(), 1);
    }

    test_support::TempDir tmp{"writer-glue"};
    std::string here;
    app::ProgramState state;
    // Declared after state, which it is built from: members are initialised in the order of their
    // declaration.
    app::Environment env{state};
};

} // namespace

TEST_F(WriterGlueTest, what_the_external_editor_leaves_decides_the_posting) {
    struct Case {
        const char *editor;
        bool stored;
    };
    // The first command ends with 3 and is still stored, so the exit code does not decide. A
    // removed file, an empty one and one of only two bytes post nothing.
    const Case cases[] = {
        {"printf 'Written outside\\r\\n' >> MSGTMP; exit 3", true},
        {"rm -f MSGTMP", false},
        {": > MSGTMP", false},
        {"printf 'x\\n' > MSGTMP", false},
    };
    // A running total, since the cases share one base: it is 1 after the first case and stays 1
    // through the other three.
    std::uint16_t want = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.editor);
        state.settings.editor = k.editor;
        hl::push_keys({ui::key_f10, k.stored ? 'S' : ' '}); // the header form, then the prompt
        app::write_new_message(env);
        want = static_cast<std::uint16_t>(want + (k.stored ? 1 : 0));
        EXPECT_EQ(count(), want);
        EXPECT_FALSE(platform::file_exists("MSGTMP"));
        EXPECT_FALSE(hl::script_ran_dry());
    }
    state.base.current_message = 1;
    auto text = msgbase::read_text(state.base);
    ASSERT_TRUE(text);
    // The editor ended its line with CR LF, but the stored text has a bare CR on both sides of it,
    // so the line feed was dropped.
    EXPECT_NE(text->find("\rWritten outside\r"), std::string::npos);
    // The serial file lies beside the message files.
    EXPECT_TRUE(platform::file_exists(tmp.file(app::msgid_serial_file)));
}

TEST_F(WriterGlueTest, a_return_receipt_is_posted_through_the_same_prompt) {
    state.base.current_area_entry.attr = msgbase::area_net;
    msgbase::MessageHeader h;
    h.from = "Asker";
    h.to = "Sysop Name";
    h.subj = "Please confirm";
    h.orig_zone = 2, h.orig_net = 5, h.orig_node = 6;
    h.attr = msgbase::attr_rreq;
    ASSERT_GT(test_support::append_message(tmp.path(), 1, h, "Did it arrive?\r",
                                           platform::LocalTime{2026, 1, 1}),
              0);
    // The message was appended without going through state, so the count and the current message
    // are set by hand before the header is read.
    state.base.message_count = count();
    state.base.current_message = 1;
    ASSERT_TRUE(msgbase::read_header(state.base, false));
    state.settings.editor = "true"; // leaves the receipt's text as it is
    hl::push_keys({'y', 'S'});
    app::writer_return_receipt(&env);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(state.base.current_message, 1);
    // Posting the receipt leaves message 1 current and clears the request in its loaded header.
    EXPECT_FALSE(state.base.current_header.attr & msgbase::attr_rreq);
    state.base.current_message = 2;
    // The loaded header is still that of message 1; the receipt is message 2 and has to be read
    // before its addressee can be checked.
    ASSERT_TRUE(msgbase::read_header(state.base, false));
    EXPECT_EQ(state.base.current_header.to, "Asker");
    EXPECT_FALSE(hl::script_ran_dry());
}

TEST_F(WriterGlueTest, a_hook_writes_over_the_environment_it_is_given) {
    test_support::TempDir other_dir{"writer-glue-other"};
    app::ProgramState other;
    other.base.current_path = other_dir.path();
    other.base.current_area = 1;
    other.base.current_area_entry = msgbase::default_area_entry(1);
    other.identity = state.identity;
    // Both environments get a working editor, so a message posted through the wrong one would be
    // stored and show up in the counts below.
    other.settings.editor = state.settings.editor = "printf 'Written outside\\r\\n' >> MSGTMP";
    app::Environment other_env{other};
    (void)app::writer_context(env); // the fixture's environment was used last
    hl::push_keys({ui::key_f10, 'S'});
    app::writer_new_message(&other_env);
    EXPECT_EQ(msgbase::count_messages_quietly(other_dir.path(), 1), 1);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(hl::script_ran_dry());
}
