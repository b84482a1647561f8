// The real program in a terminal: message fields and file names put into the commands it
// runs (FKEY in the reader, the main menu, the header editor and the mini editor,
// SPAWNVIEW, TEXTEDITOR) reach them as text, in every quoting the command puts around them,
// and never run.
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Each field tries another way out of the quotes around it.
const std::string hostile_from = "a'$(touch P1)`touch P2`";
const std::string hostile_to = "\"; touch P3; \"";
const std::string hostile_file = "x'$(touch P4)\"`touch P5`";

// One command with the field unquoted, in '...', in "...", in backquotes and in $(...).
std::string every_quoting(const char *escape, const std::string &out) {
    const std::string e = escape;
    return "printf '%s|' " + e + " '" + e + "' \"" + e + "\" \"`printf %s " + e +
           "`\" \"$(printf %s " + e + ")\" > " + out;
}

std::string five_times(const std::string &value) {
    std::string out;
    for (int i = 0; i < 5; ++i)
        out += value + "|";
    return out;
}

std::string file_text(const std::string &file) {
    (void)test_support::eventually([&] { return platform::file_exists(file); });
    return platform::read_whole_file(file).value_or("(none)");
}

} // namespace

class CommandFieldsInTerminal : public test_support::DemoTerminal {
  protected:
    void expect_nothing_ran() const {
        for (int n = 1; n <= 5; ++n)
            EXPECT_FALSE(platform::file_exists(demo + "/P" + std::to_string(n))) << "P" << n;
    }
};

TEST_F(CommandFieldsInTerminal, function_keys_get_the_fields_as_text_everywhere) {
    test_support::TestMessage m;
    m.from = hostile_from;
    m.to = hostile_to;
    m.text = "\x01"
             "ASSOC: ./" +
             hostile_file + "\rAttached\r";
    ASSERT_TRUE(test_support::append_test_message(demo + "/", 1, m));
    ASSERT_TRUE(platform::write_whole_file(demo + "/" + hostile_file, "attached file\n"));
    ASSERT_TRUE(add_config("FKEY 3 " + every_quoting("*f", "reader.out") + "\n" + "FKEY 4 " +
                           every_quoting("*t", "menu.out") + "\n" + "FKEY 5 " +
                           every_quoting("*f", "header.out") + "\n" + "FKEY 6 " +
                           every_quoting("*t", "editor.out") + "\n" +
                           "SPAWNVIEW printf %s > view.out\n"));

    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("in Area #1")) << t.screen();
    t.keys({"C-End"});
    ASSERT_TRUE(t.wait_for("Attached")) << t.screen();
    t.keys({"M-F3"});
    EXPECT_EQ(file_text(demo + "/reader.out"), five_times(hostile_from));
    ASSERT_TRUE(t.wait_for("Attached")) << t.screen();
    t.keys({"V"});
    EXPECT_EQ(file_text(demo + "/view.out"), "./" + hostile_file);
    ASSERT_TRUE(t.wait_for("Attached")) << t.screen();

    t.keys({"F7"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    t.keys({"M-F5"});
    EXPECT_EQ(file_text(demo + "/header.out"), five_times(hostile_from));
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Attached")) << t.screen();

    // The reply's addressee is the hostile sender.
    t.keys({"R"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Mini Text Editor")) << t.screen();
    t.keys({"M-F6"});
    EXPECT_EQ(file_text(demo + "/editor.out"), five_times(hostile_from));
    t.keys({"C-a"});
    ASSERT_TRUE(t.wait_for("Abort entry")) << t.screen();
    t.keys({"y"});
    ASSERT_TRUE(t.wait_for("in Area #1")) << t.screen();

    t.keys({"q"});
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"M-F4"}); // the message last read is the main menu's current one
    EXPECT_EQ(file_text(demo + "/menu.out"), five_times(hostile_to));
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();
    expect_nothing_ran();
}

TEST_F(CommandFieldsInTerminal, a_typed_file_name_reaches_the_text_editor_as_text) {
    ASSERT_TRUE(add_config("TEXTEDITOR printf %s > edit.out\n"));
    ASSERT_TRUE(start_brevora("Text Editor [SpaceBar]")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("File to edit:")) << t.screen();
    t.keys({"-l", hostile_file});
    t.keys({"F10"});
    EXPECT_EQ(file_text(demo + "/edit.out"), hostile_file);
    ASSERT_TRUE(t.wait_for("Text Editor [SpaceBar]")) << t.screen();
    t.keys({"q"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();
    expect_nothing_ran();
}
