// The real program on a UTF-8 terminal inside tmux: messages in their own character sets
// appear as their Unicode text, a long UTF-8 line wraps by characters, a reply to a CP866
// message quotes it in CP866 when CHARSET says so, an area of its own set shows its texts
// in it, and no stored byte changes.
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "msgbase/new_message.h"
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Pairs the stored bytes of a message with the row the reader must show for them, and drives the
// real program over such messages. Each test appends messages behind the last-read pointer of a
// demo area, so that "r" opens the first of them, then starts the program under a chosen locale
// and waits for the expected rows before sending the next key. Where stored bytes are compared,
// that happens after the program has quit, so that anything written on the way out counts too.
struct Sample {
    std::string text;  // as stored
    std::string shown; // what the screen must show
};

std::string chrs(const char *id) {
    // Byte 1 stands in a literal of its own because a hex escape takes in every hex digit that
    // follows, and the C of "CHRS" is one.
    return std::string("\x01") + "CHRS: " + id + "\r";
}

// A line of 30 six-letter Cyrillic words, numbered, with one blank between them.
std::string long_utf8_line() {
    std::string line;
    for (int i = 1; i <= 30; ++i) {
        char n[4];
        // Padding to two digits keeps each word at six characters, 01 as well as 30, so the wrap
        // positions can be worked out.
        std::snprintf(n, sizeof n, "%02d", i);
        line += std::string("Жжжж") + n + (i < 30 ? " " : "");
    }
    return line;
}

const std::vector<Sample> &samples() {
    // The order matters, since one test picks entries 0 and 4 by index. Byte 9B in the LATIN-1
    // entry is a terminal control in that set; it is expected as code page 437's ¢, which leaves
    // the "2J" after it plain text.
    static const std::vector<Sample> s = {
        {chrs("CP866 2") + "\x8f\xe0\xa8\xa2\xa5\xe2 \xa8\xa7 CP866\r", "Привет из CP866"},
        {"\x01"
         "CODEPAGE: 866\r\x8c\xa8\xe0 \x8d\r",
         "Мир Н"},
        {chrs("CP1251 2") + "\xcf\xf0\xe8\xe2\xe5\xf2 CP1251\r", "Привет CP1251"},
        {chrs("KOI8-R 2") + "\xf0\xd2\xc9\xd7\xc5\xd4 KOI8\r", "Привет KOI8"},
        {chrs("LATIN-1 2") + "Gr\xfc\xdf" + "e \x9b" + "2J Latin\r", "Grüße ¢2J Latin"},
        {chrs("CP850 2") + "\x82t\xd0 CP850\r", "étð CP850"},
        {chrs("UTF-8 4") + "Grüße, Привет, € UTF\r" + long_utf8_line() + "\r",
         "Grüße, Привет, € UTF"},
        {chrs("IBMPC 2") + "\x82\xb0 IBMPC\r", "é░ IBMPC"},
        {chrs("ASCII 1") + "Plain ASCII\r", "Plain ASCII"},
        {"\x82\xb0\x8f no CHRS\r", "é░Å no CHRS"},
    };
    return s;
}

std::string file_hash(const std::string &name) {
    // A file that cannot be read hashes like an empty one.
    return std::to_string(std::hash<std::string>{}(platform::read_whole_file(name).value_or("")));
}

msgbase::MessageHeader header(const char *from) {
    msgbase::MessageHeader h;
    h.from = from;
    h.to = "All";
    h.subj = "Character sets";
    h.date = "24 Dec 26  10:00:00";
    h.orig_zone = 2, h.orig_net = 250, h.orig_node = 2;
    return h;
}

// Appends the texts to an area and puts its pointer before the first of them.
void add_after_pointer(const std::string &dir, std::uint16_t area,
                       const std::vector<std::string> &texts) {
    const std::uint16_t before = msgbase::count_messages_quietly(dir, area);
    for (const std::string &t : texts) {
        msgbase::MessageHeader h = header("Olga Petrova");
        ASSERT_GT(test_support::append_message(dir, area, h, t, {2026, 12, 24, 10, 0, 0}), 0);
    }
    msgbase::LastReadTable table;
    ASSERT_TRUE(msgbase::lastread_create(table, 50));
    msgbase::load_lastread(table, dir, 1);
    msgbase::lastread_set(table, area, before);
    ASSERT_TRUE(msgbase::save_lastread(table, dir, 1));
}

const std::string utf8_env = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 ";

} // namespace

class CharsetInTerminal : public test_support::DemoTerminal {};

TEST_F(CharsetInTerminal, each_set_shows_as_its_unicode_text_and_no_byte_changes) {
    std::vector<std::string> texts;
    for (const Sample &s : samples())
        texts.push_back(s.text);
    add_after_pointer(demo + "/", 1, texts);
    const std::string stored = msgbase::text_file_name(demo + "/", 1);
    const std::string hash_before = file_hash(stored);

    ASSERT_TRUE(start_brevora("[R]ead messages", utf8_env)) << t.screen();
    t.keys({"r"});
    for (std::size_t i = 0; i < samples().size(); ++i) {
        if (i > 0)
            t.keys({"Right"});
        ASSERT_TRUE(t.wait_for("\n" + samples()[i].shown + "\n")) << i << "\n" << t.screen();
        if (samples()[i].text.find("UTF-8") != std::string::npos) {
            // 80 characters to a row: eleven words of seven, cut before the twelfth.
            EXPECT_TRUE(t.wait_for("Жжжж11\nЖжжж12")) << t.screen();
            // The second row holds words 12 to 22. Counted in bytes, a word and its blank would
            // take eleven, and the first row would already end after seven words.
            EXPECT_TRUE(t.wait_for("Жжжж22\nЖжжж23")) << t.screen();
        }
    }
    EXPECT_TRUE(quit_from_reader()) << t.screen();
    EXPECT_EQ(file_hash(stored), hash_before);
}

TEST_F(CharsetInTerminal, a_terminal_without_unicode_shows_question_marks) {
    add_after_pointer(demo + "/", 1, {samples()[0].text, samples()[4].text});
    ASSERT_TRUE(start_brevora("[R]ead messages", "env LANG=C LC_ALL=C ")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("\n?????? ?? CP866\n")) << t.screen();
    t.keys({"Right"}); // letters code page 437 has are still shown
    ASSERT_TRUE(t.wait_for("\nGrüße ¢2J Latin\n")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
}

TEST_F(CharsetInTerminal, a_reply_to_a_cp866_message_quotes_it_in_cp866) {
    // An editor in a UTF-8 terminal writes UTF-8: "Ответ".
    ASSERT_TRUE(platform::write_whole_file(
        demo + "/edit.sh",
        "printf '\\320\\236\\321\\202\\320\\262\\320\\265\\321\\202\\r\\n' >> MSGTMP\n"));
    ASSERT_TRUE(add_config("EDITOR sh edit.sh\nCHARSET CP866\n"));
    const std::string parent = chrs("CP866 2") + "\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\r";
    add_after_pointer(demo + "/", 3, {parent});
    const std::uint16_t parent_number = msgbase::count_messages_quietly(demo + "/", 3);
    const std::string stored = msgbase::text_file_name(demo + "/", 3);
    const std::string parent_before = test_support::stored_text(demo + "/", 3, parent_number);

    ASSERT_TRUE(start_brevora("[R]ead messages", utf8_env)) << t.screen();
    t.keys({"PageDown"});
    t.keys({"PageDown"}); // area 3, an echo area
    ASSERT_TRUE(t.wait_for("#3/FidoNet chat)")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("\nПривет Н\n")) << t.screen();
    ASSERT_TRUE(reply_as_prepared("in Area #3")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    const std::uint16_t reply = msgbase::count_messages_quietly(demo + "/", 3);
    ASSERT_EQ(reply, parent_number + 1);
    const std::string text = test_support::stored_text(demo + "/", 3, reply);
    EXPECT_NE(text.find("\r\x01"
                        "CHRS: CP866 2\r"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r OP>\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\r"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\x8e\xe2\xa2\xa5\xe2\r"), std::string::npos) << text;
    EXPECT_EQ(test_support::stored_text(demo + "/", 3, parent_number), parent_before);
    EXPECT_EQ(parent_before, parent);
}

// An echo that is all CP866 without CHRS lines: AREACHARSET shows it in Cyrillic, keeps its
// "Н" (byte 141) on disk, and a reply in it is written in CP866 and says so; the same text
// in another area stays code page 437.
TEST_F(CharsetInTerminal, a_text_without_chrs_in_a_cp866_area_shows_in_cyrillic) {
    // An editor in a UTF-8 terminal writes UTF-8: "Ответ".
    ASSERT_TRUE(platform::write_whole_file(
        demo + "/edit.sh",
        "printf '\\320\\236\\321\\202\\320\\262\\320\\265\\321\\202\\r\\n' >> MSGTMP\n"));
    ASSERT_TRUE(add_config("EDITOR sh edit.sh\nAREACHARSET 3 CP866\n"));
    const std::string parent = "\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\r";
    add_after_pointer(demo + "/", 1, {"\x8f\xe0\xa8 no CHRS\r"});
    add_after_pointer(demo + "/", 3, {parent});
    const std::uint16_t parent_number = msgbase::count_messages_quietly(demo + "/", 3);

    ASSERT_TRUE(start_brevora("[R]ead messages", utf8_env)) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("\nÅα¿ no CHRS\n")) << t.screen();
    t.keys({"q"});
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"PageDown"});
    t.keys({"PageDown"}); // area 3, an echo area
    ASSERT_TRUE(t.wait_for("#3/FidoNet chat)")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("\nПривет Н\n")) << t.screen();
    ASSERT_TRUE(reply_as_prepared("in Area #3")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    const std::uint16_t reply = msgbase::count_messages_quietly(demo + "/", 3);
    ASSERT_EQ(reply, parent_number + 1);
    const std::string text = test_support::stored_text(demo + "/", 3, reply);
    EXPECT_NE(text.find("\r\x01"
                        "CHRS: CP866 2\r"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r OP>\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\r"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\x8e\xe2\xa2\xa5\xe2\r"), std::string::npos) << text;
    EXPECT_EQ(test_support::stored_text(demo + "/", 3, parent_number), parent);
}

// Wide letters take two cells each on the terminal: a row holds 40 of them, and the line
// wraps there rather than after 80 letters.
TEST_F(CharsetInTerminal, a_line_of_wide_letters_wraps_at_forty) {
    std::string wide;
    for (int i = 0; i < 50; ++i)
        wide += "漢";
    add_after_pointer(demo + "/", 1, {chrs("UTF-8 4") + "Wide:\r" + wide + "\r"});
    ASSERT_TRUE(start_brevora("[R]ead messages", utf8_env)) << t.screen();
    t.keys({"r"});
    EXPECT_TRUE(t.wait_for("Wide:\n" + wide.substr(0, 40 * 3) + "\n" + wide.substr(40 * 3) + "\n"))
        << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
}
