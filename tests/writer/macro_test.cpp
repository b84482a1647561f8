// The *-escapes of command and macro texts, and BREVMACR.DEF lookups.
#include "writer/macro.h"

#include "platform/files.h"
#include "platform/terminal_headless.h"
#include "support/temp_dir.h"
#include "ui/headless_screen.h"

#include <gtest/gtest.h>

using namespace writer;

namespace {

// The names and the date hold blanks, so a test can tell a field inserted as it stands from one
// whose blanks became underscores.
msgbase::MessageBaseState sample_base() {
    msgbase::MessageBaseState b;
    b.current_message = 12;
    b.current_area = 3;
    b.current_path = "/bbs/msg/";
    b.current_area_entry.name = "Net Mail";
    b.current_header.from = "Alpha Beta";
    b.current_header.to = "Gamma Delta";
    b.current_header.date = "24 Dec 26  10:00:00";
    return b;
}

} // namespace

TEST(ExpandCommand, replaces_every_escape_as_typed) {
    const msgbase::MessageBaseState b = sample_base();
    struct Case {
        const char *text;
        const char *want;
    };
    // *f, *t, *d and *N insert the field as it stands, while *F, *T, *D and *A put an underscore
    // for each blank: the two blanks in the date become two underscores.
    for (const Case &c : {
             Case{"*# *a", "12 3"},
             Case{"*N|*A", "Net Mail|Net_Mail"},
             Case{"*P", "/bbs/msg/"},
             Case{"*f *F", "Alpha Beta Alpha_Beta"},
             Case{"*t *T", "Gamma Delta Gamma_Delta"},
             Case{"*d *D", "24 Dec 26  10:00:00 24_Dec_26__10:00:00"},
             Case{"a*xb", "a*xb"},        // no escape: copied
             Case{"**T", "*Gamma_Delta"}, // the first asterisk stays, the second escapes
             Case{"end*", "end*"},
         })
        EXPECT_EQ(expand_command(c.text, b), c.want) << c.text;
}

// Text fields are not pasted into the line. Each becomes a quoted variable reference and its text
// goes into c.values, so the shell does not read "; touch PWNED" as a second command. Inside '*t'
// the reference closes the single quotes and reopens them after itself. The numbers 12 and 3 go in
// directly.
TEST(ExpandCommand, commands_get_message_fields_as_values_of_their_own) {
    msgbase::MessageBaseState b = sample_base();
    b.current_header.from = "x; touch PWNED";
    b.current_header.to = "it's";
    const platform::ShellCommand c = expand_shell_command("view *# *f '*t' *a", b);
    EXPECT_EQ(c.line, "view 12 \"${BREVORA_1}\" ''\"${BREVORA_2}\"'' 3");
    ASSERT_EQ(c.values.size(), 2u);
    EXPECT_EQ(c.values[0].second, "x; touch PWNED");
    EXPECT_EQ(c.values[1].second, "it's");
}

TEST(ExpandCommand, cuts_the_source_and_the_typed_result) {
    msgbase::MessageBaseState b = sample_base();
    b.current_header.from = std::string(35, 'f');
    EXPECT_EQ(expand_command(std::string(300, 'a'), b).size(), 255u);
    std::string many;
    // The source is only 40 characters, below the 255 limit, but would expand to 20 * 35 = 700.
    // This reaches the separate limit on the result, which cuts at 363, inside the eleventh name.
    for (int i = 0; i < 20; ++i)
        many += "*f";
    EXPECT_EQ(expand_command(many, b).size(), 363u);
}

class Macros : public ui_test::HeadlessScreen {
  protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        // The old folder is noted before the change, because the tests name BREVMACR.DEF without a
        // path and TearDown must find its way back.
        home = platform::current_directory();
        ASSERT_TRUE(platform::change_directory(dir.path()));
    }
    void TearDown() override {
        (void)platform::change_directory(home);
        HeadlessScreen::TearDown();
    }
    // Destroyed only after TearDown, when the process has already left the folder.
    test_support::TempDir dir{"macro"};
    std::string home;
    msgbase::MessageBaseState base = sample_base();
};

TEST_F(Macros, the_first_line_for_the_key_fills_the_typeahead) {
    ASSERT_TRUE(platform::write_whole_file("BREVMACR.DEF",
                                           "65\r\n  187 Hi|*T|\r\n187 second\r\n200 a b\n"));
    std::string typeahead = "old";
    // Two lines carry key 187. The first wins despite its leading blanks, each | becomes a
    // carriage return, and the result replaces "old" rather than following it.
    EXPECT_EQ(run_macro(187, base, typeahead), 1);
    EXPECT_EQ(typeahead, "Hi\rGamma_Delta\r");
    EXPECT_EQ(run_macro(65, base, typeahead), 1); // a line without a blank is its own text
    EXPECT_EQ(typeahead, "65");
    EXPECT_EQ(run_macro(200, base, typeahead), 1);
    EXPECT_EQ(typeahead, "a b");
    // No line has key 66: the result is 0 and the typeahead keeps its last text.
    EXPECT_EQ(run_macro(66, base, typeahead), 0);
    EXPECT_EQ(typeahead, "a b");
    // Key codes compare as 16-bit numbers.
    EXPECT_EQ(run_macro(65 + 65536, base, typeahead), 1);
}

TEST_F(Macros, a_missing_file_is_reported) {
    // Queued beforehand because the error pop-up waits for a key; the new temporary folder holds
    // no BREVMACR.DEF.
    platform::headless::push_key(' ');
    std::string typeahead;
    EXPECT_EQ(run_macro(187, base, typeahead), -1);
    EXPECT_EQ(platform::headless::pending_input(), 0u); // the error waited for the key
}
