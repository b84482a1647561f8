// The real program in a terminal: the main menu's text editor line opens the mini
// editor on a file; typing with wrap, a block move and F2 must store the text as typed.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sixteen words of 7 and 8 letters: two grid lines when typed.
std::string two_lines_of_words() {
    std::string para;
    for (int i = 0; i < 16; ++i)
        para += (i ? " " : "") + std::string("word") + std::to_string(i) + "x";
    return para;
}

} // namespace

class EditorInTerminal : public test_support::DemoTerminal {};

TEST_F(EditorInTerminal, types_wraps_moves_a_block_and_saves) {
    ASSERT_TRUE(platform::write_whole_file(demo + "/notes.txt", "first\r\nsecond\r\n"));
    ASSERT_TRUE(start_brevora("Text Editor [SpaceBar]")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("File to edit:")) << t.screen();
    t.keys({"-l", "notes.txt"});
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Mini Text Editor")) << t.screen();
    ASSERT_TRUE(t.wait_for("second")) << t.screen();

    const std::string para = two_lines_of_words();
    t.keys({"C-End"});
    t.keys({"-l", para}); // 16 words of 7 or 8 letters: two lines
    ASSERT_TRUE(t.wait_for("word15x")) << t.screen();
    // The first line as a block, moved below the text.
    t.keys({"C-Home", "F5", "F6", "C-End", "F7"});
    t.keys({"F2"});
    ASSERT_TRUE(t.wait_for("Text Editor [SpaceBar]")) << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();

    // Words 0-9 take 7 cells and 10-15 eight: the line breaks before the word that would
    // reach the 78th column.
    const std::size_t cut = para.rfind(' ', 77);
    EXPECT_EQ(platform::read_whole_file(demo + "/notes.txt").value_or(""),
              "second\r\n" + para.substr(0, cut) + "\r\n" + para.substr(cut + 1) + "\r\nfirst\r\n");
}

TEST_F(EditorInTerminal, a_new_message_is_stored_as_typed) {
    ASSERT_TRUE(start_brevora("[W]rite message")) << t.screen();
    t.keys({"w"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    t.keys({"F10"}); // the prepared header as it stands
    ASSERT_TRUE(t.wait_for("Mini Text Editor")) << t.screen();
    const std::string para = two_lines_of_words();
    t.keys({"-l", "Top line"});
    t.keys({"Enter"});
    t.keys({"-l", para});
    ASSERT_TRUE(t.wait_for("word15x")) << t.screen();
    // "Top line" as a block, moved below the paragraph.
    t.keys({"C-Home", "F5", "F6", "C-End", "F7", "F2"});
    ASSERT_TRUE(t.wait_for("[S]ave, [A]bort")) << t.screen();
    t.keys({"s"});
    ASSERT_TRUE(t.wait_for("[W]rite message")) << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();

    msgbase::MessageBaseState base = test_support::stored_area(demo + "/", 1);
    base.current_message = base.message_count;
    ASSERT_TRUE(msgbase::read_header(base, false));
    EXPECT_EQ(base.current_header.to, "All");
    const auto text = msgbase::read_text(base);
    ASSERT_TRUE(text);
    // The wrapped paragraph is one line again; the moved line follows it.
    EXPECT_NE(text->find(para + "\rTop line\r"), std::string::npos) << *text;
    EXPECT_FALSE(platform::file_exists(demo + "/MSGTMP"));
}

TEST_F(EditorInTerminal, f1_after_alt_m_is_a_macro_key) {
    // 187 is F1 (scan code 59 | 128); "|" is Enter and *T the addressee with "_" for blanks.
    ASSERT_TRUE(platform::write_whole_file(demo + "/BREVMACR.DEF", "187 Hi|*T|\r\n"));
    ASSERT_TRUE(start_brevora("[W]rite message")) << t.screen();
    t.keys({"w"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Mini Text Editor")) << t.screen();
    t.keys({"M-m"});
    ASSERT_TRUE(t.wait_for("Press macro key")) << t.screen();
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for("Hi")) << t.screen();
    t.keys({"-l", "typed after"});
    t.keys({"F2"});
    ASSERT_TRUE(t.wait_for("[S]ave, [A]bort")) << t.screen();
    t.keys({"s"});
    ASSERT_TRUE(t.wait_for("[W]rite message")) << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();

    msgbase::MessageBaseState base = test_support::stored_area(demo + "/", 1);
    base.current_message = base.message_count;
    ASSERT_TRUE(msgbase::read_header(base, false));
    const auto text = msgbase::read_text(base);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\rHi\rAll\rtyped after\r"), std::string::npos) << *text;
}

TEST_F(EditorInTerminal, a_long_file_is_saved_whole_and_a_longer_one_never_cut) {
    // 1,000 lines of 62 characters: 64,000 bytes, as long as a message gets.
    std::string long_text;
    for (int i = 0; i < 1000; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%04d %057d\r\n", i, i);
        long_text += line;
    }
    // More lines than any message holds.
    const std::string longer(2 * 66000, '\n');
    struct Case {
        const char *file;
        const std::string &text;
        const char *after_load; // what the editor says once the file is in
        const char *after_save;
    };
    for (const Case &k : {Case{"long.txt", long_text, "0999", "Text Editor [SpaceBar]"},
                          Case{"longer.txt", longer, "read-only", "left as it was"}}) {
        SCOPED_TRACE(k.file);
        ASSERT_TRUE(platform::write_whole_file(demo + "/" + k.file, k.text));
        test_support::TmuxSession s{"long"};
        ASSERT_TRUE(s.start(platform::shell_quote(bin + "/brevora"), 80, 25, demo));
        ASSERT_TRUE(s.wait_for("Text Editor [SpaceBar]")) << s.screen();
        s.keys({"Space"});
        ASSERT_TRUE(s.wait_for("File to edit:")) << s.screen();
        s.keys({"-l", k.file});
        s.keys({"Enter"});
        if (k.text == long_text)
            s.keys({"C-End"});
        ASSERT_TRUE(s.wait_for(k.after_load)) << s.screen();
        if (k.text == longer)
            s.keys({"Space"});
        s.keys({"F2"});
        ASSERT_TRUE(s.wait_for(k.after_save)) << s.screen();
        if (k.text == longer) {
            s.keys({"Space"});
            ASSERT_TRUE(s.wait_for("Text Editor [SpaceBar]")) << s.screen();
        }
        s.keys({"q"});
        EXPECT_TRUE(s.wait_until_gone()) << s.screen();
        EXPECT_TRUE(platform::read_whole_file(demo + "/" + k.file) == k.text);
    }
}
