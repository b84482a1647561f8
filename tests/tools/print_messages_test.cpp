// The range print: the order of a reversed range, Packed messages left out, the last-read
// pointer, the headers-only listing and the printer's readiness.
#include "tools/print_messages.h"

#include "platform/files.h"
#include "tools_base.h"
#include "tools_screen.h"

#include "support/stored_message.h"
#include <gtest/gtest.h>

using namespace tools;
using tools_test::keys;
using tools_test::script;

namespace {

// Stands in for the printer check and reports a printer that is not ready.
bool ready(void *) {
    return false;
}

class PrintTest : public tools_test::ToolsScreen {
  protected:
    tools_test::Base b;
    PrintSettings print;
    MessageOut out{b.base, false, print};
    msgbase::LastReadTable lastread;
    void SetUp() override {
        tools_test::ToolsScreen::SetUp();
        ASSERT_TRUE(msgbase::lastread_create(lastread, 10));
        b.add_area(1, "Local");
        for (int i = 1; i <= 12; ++i)
            b.add(1, "Anna", "Bert", "Subject " + std::to_string(i), "Text\r");
        b.select(1, 5);
        // Message 6 is flagged as packed through a copy of the state, so b.base itself stays on
        // message 5, the position a later test expects to find again.
        msgbase::MessageBaseState packed = b.base;
        packed.current_message = 6;
        ASSERT_TRUE(msgbase::read_header(packed, false));
        packed.current_header.attr2 |= msgbase::attr2_packed;
        ASSERT_TRUE(test_support::store_current_header(packed));
    }
};

TEST_F(PrintTest, a_reversed_range_prints_in_order_without_packed_messages) {
    print.target = b.dir.file("PRINT.TXT");
    // The digits fill two fields of five places, 00009 and 00003. Typing into the last place moves
    // on to the next field, so no Tab stands between them.
    keys({'0', '0', '0', '0', '9', '0', '0', '0', '0', '3', ui::key_f10, 'x'});
    print_messages_dialog(out, lastread, {});
    std::string printed = platform::read_whole_file(print.target).value_or("");
    // All twelve numbers are checked, so a message printed outside 3 to 9 fails the test just as a
    // missing one does. Number 6 is the packed message.
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(printed.find("Message #" + std::to_string(n) + ":") != std::string::npos,
                  n >= 3 && n <= 9 && n != 6)
            << n;
    EXPECT_LT(printed.find("Message #3:"), printed.find("Message #9:"));
    // The job ends with a form feed, so the last page is ended as well.
    EXPECT_TRUE(printed.ends_with("\f"));
    // The pointer must reach at least the highest message printed, while the current message stays
    // where it was.
    EXPECT_GE(msgbase::lastread_get(lastread, 1), 9);
    EXPECT_EQ(b.base.current_message, 5);
    EXPECT_NE(script().screens.back().find("Complete"), std::string::npos);
}

// Messages 4, 7 and 11 match; the search goes on after the message it is given.
std::uint16_t fake_search(void *, std::uint16_t from, bool) {
    // From 4 this gives 7, and from 11 it gives 11 back: the same number returned means that
    // nothing more was found. The strict comparison keeps a search from finding its own starting
    // message again.
    for (std::uint16_t m : {4, 7, 11})
        if (m > from)
            return m;
    return from;
}

TEST_F(PrintTest, with_search_only_the_matches_in_the_range_are_printed) {
    print.target = b.dir.file("FOUND.TXT");
    std::vector<int> k(13, ui::key_down); // from the first field to the Search box
    k.insert(k.end(), {'x', ui::key_f10, 'x'});
    // The keys are built in a vector, which keys() does not take, so the script is reset and
    // filled by hand in the same way.
    script() = tools_test::Script{};
    script().keys.assign(k.begin(), k.end());
    b.select(1, 2);
    print_messages_dialog(out, lastread, {nullptr, nullptr, nullptr, fake_search});
    std::string printed = platform::read_whole_file(print.target).value_or("");
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(printed.find("Message #" + std::to_string(n) + ":") != std::string::npos,
                  n == 4 || n == 7 || n == 11)
            << n << printed;
}

TEST_F(PrintTest, headers_only_lists_each_message_in_four_lines) {
    print.target = b.dir.file("HEADERS.TXT");
    std::vector<int> k(14, ui::key_down); // from the first field to the Headers Only box
    k.insert(k.end(), {'x', ui::key_f10, 'x'});
    script() = tools_test::Script{};
    script().keys.assign(k.begin(), k.end());
    print_messages_dialog(out, lastread, {});
    std::string printed = platform::read_whole_file(print.target).value_or("");
    // The listing replaces the full header block, so not even its first words may appear.
    EXPECT_EQ(printed.find("Board #"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\r\nFm: Anna                              To: Bert"),
              std::string::npos);
    // The last message is listed, while packed message 6 is left out of this listing too.
    EXPECT_NE(printed.find("Subj: Subject 12\r\n"), std::string::npos);
    EXPECT_EQ(printed.find("Subject 6\r\n"), std::string::npos);
}

TEST_F(PrintTest, nothing_is_printed_when_the_printer_is_not_ready) {
    keys({ui::key_f10, 'x'});
    // The second service is the readiness check; the others stay null.
    print_messages_dialog(out, lastread, {nullptr, ready, nullptr});
    // The first screen is the form and the second the error, with nothing shown after it.
    ASSERT_EQ(script().screens.size(), 2u);
    EXPECT_NE(script().screens[1].find("Printer not ready"), std::string::npos);
    // Messages that were not printed must not count as read.
    EXPECT_EQ(msgbase::lastread_get(lastread, 1), 0);
}

TEST(HeaderListing, breaks_the_page_when_four_lines_do_not_fit) {
    const PrintSettings print;
    msgbase::MessageHeader h;
    h.from = "Anna";
    std::uint8_t lines = 0;
    std::string first = header_listing(print, h, lines);
    // Six empty lines of top margin and the blank line that opens each entry make seven line ends
    // before "Fm:". The counter then stands at 6 + 4 = 10.
    EXPECT_TRUE(first.starts_with("\r\n\r\n\r\n\r\n\r\n\r\n\r\nFm: Anna")) << first;
    EXPECT_EQ(lines, 10);
    // 57 lines and 4 more make 61, past the 60 above the bottom margin, so the entry starts a new
    // page.
    lines = 57;
    EXPECT_TRUE(header_listing(print, h, lines).starts_with("\f\r\n\r\n"));
    // The shown form can be edited in a field: the escape character appears as ~ and the line feed
    // as `. Reading it back must give exactly the bytes that were shown.
    EXPECT_EQ(printer_string_typed(printer_string_shown("\x1b"
                                                        "E\n")),
              "\x1b"
              "E\n");
    EXPECT_EQ(printer_string_shown("\x1b"
                                   "E\n"),
              "~E`");
}

} // namespace
