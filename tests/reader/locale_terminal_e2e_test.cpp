// The real program on terminals whose locale is an 8-bit set (KOI8-R, Latin-1): what it
// sends is recorded byte for byte, since such a terminal shows those bytes as its own
// letters. Text and frames must go out in that set, never as UTF-8.
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "support/demo_terminal.h"
#include "support/generated_locales.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// A KOI8-R and a Latin-1 message after the pointer of area 1, the first with a subject
// in UTF-8.
void add_messages(const std::string &dir) {
    const std::uint16_t before = msgbase::count_messages_quietly(dir, 1);
    struct Stored {
        const char *subject;
        std::string text;
    };
    const Stored stored[] = {
        {"\xd0\x9e\xd1\x82\xd0\xb2\xd0\xb5\xd1\x82 UTF", // Ответ
         "\x01"
         "CHRS: KOI8-R 2\r\xf0\xd2\xc9\xd7\xc5\xd4 KOI8\r"},
        {"Latin", "\x01"
                  "CHRS: LATIN-1 2\rGr\xfc\xdf"
                  "e Latin\r"},
    };
    for (const Stored &s : stored) {
        msgbase::MessageHeader h;
        h.from = "Olga Petrova";
        h.to = "All";
        h.subj = s.subject;
        h.date = "24 Dec 26  10:00:00";
        ASSERT_GT(test_support::append_message(dir, 1, h, s.text, {2026, 12, 24, 10, 0, 0}), 0);
    }
    msgbase::LastReadTable table;
    ASSERT_TRUE(msgbase::lastread_create(table, 50));
    msgbase::load_lastread(table, dir, 1);
    msgbase::lastread_set(table, 1, before);
    ASSERT_TRUE(msgbase::save_lastread(table, dir, 1));
}

// A UTF-8 box character (E2 94..96 xx) or Cyrillic letter (D0 or D1, then a continuation
// byte): what an 8-bit terminal must never get.
bool has_utf8_box_or_cyrillic(const std::string &s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]),
                   next = static_cast<unsigned char>(s[i + 1]);
        if (b == 0xE2 && next >= 0x94 && next <= 0x96)
            return true;
        if ((b == 0xD0 || b == 0xD1) && next >= 0x80 && next <= 0xBF)
            return true;
    }
    return false;
}

// Bytes beyond ASCII as \xNN, for a failure message.
std::string printable(const std::string &s) {
    std::string out;
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F) {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

} // namespace

class LocaleTerminal : public test_support::DemoTerminal {
  protected:
    // Starts brevora under the locale and records everything it sends from the main menu on.
    void start_under(const char *locale) {
        const std::optional<std::string> dir = test_support::generated_locale_dir();
        if (!dir)
            GTEST_SKIP() << test_support::no_localedef;
        add_messages(demo + "/");
        ASSERT_TRUE(start_brevora("[R]ead messages", test_support::locale_env(*dir, locale)))
            << t.screen();
        ASSERT_EQ(t.run({"pipe-pane", "-t", "brv", "-o", "cat >> " + platform::shell_quote(sent)}),
                  0);
    }
    // Waits up to five seconds for bytes in what was sent.
    [[nodiscard]] bool sent_holds(const std::string &bytes) const {
        for (int i = 0; i < 100; ++i) {
            if (platform::read_whole_file(sent).value_or("").find(bytes) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    [[nodiscard]] std::string all_sent() const {
        return platform::read_whole_file(sent).value_or("");
    }

    const std::string sent = scratch.file("sent");
};

TEST_F(LocaleTerminal, a_koi8r_terminal_gets_letters_and_frames_in_koi8r) {
    start_under(test_support::koi8r_locale);
    if (IsSkipped())
        return;
    t.keys({"r"});
    EXPECT_TRUE(sent_holds("\xf0\xd2\xc9\xd7\xc5\xd4 KOI8")) << printable(all_sent()); // Привет
    t.keys({"M-l"});
    ASSERT_TRUE(t.wait_for("Listing Area#1")) << t.screen();
    EXPECT_TRUE(sent_holds("\xa0\xa0\xa0")) << printable(all_sent()); // ═══ of the frame
    EXPECT_TRUE(sent_holds("\xef\xd4\xd7\xc5\xd4 UTF"))
        << printable(all_sent()); // the subject, Ответ
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone("Listing Area#1")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
    EXPECT_FALSE(has_utf8_box_or_cyrillic(all_sent())) << printable(all_sent());
}

TEST_F(LocaleTerminal, a_latin1_terminal_gets_its_letters_and_line_drawing_frames) {
    start_under(test_support::latin1_locale);
    if (IsSkipped())
        return;
    t.keys({"r"});
    t.keys({"Right"});
    EXPECT_TRUE(sent_holds("Gr\xfc\xdf"
                           "e Latin"))
        << printable(all_sent());
    t.keys({"M-l"});
    ASSERT_TRUE(t.wait_for("Listing Area#1")) << t.screen();
    // The line-drawing set, by ISO 2022 designation or by shift-out.
    EXPECT_TRUE(sent_holds("\x0e") || sent_holds("\x1b(0")) << printable(all_sent());
    EXPECT_TRUE(sent_holds("????? UTF")) << printable(all_sent());
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone("Listing Area#1")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();
    EXPECT_FALSE(has_utf8_box_or_cyrillic(all_sent())) << printable(all_sent());
}
