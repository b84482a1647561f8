// The console interpreter: text, teletype controls and the ANSI.SYS sequences, drawn
// into the virtual screen; plain text without a terminal.
#include "headless_screen.h"
#include "platform/output.h"

using namespace ui;
using ui_test::row;

namespace {

class Console : public ui_test::HeadlessScreen {};

TEST_F(Console, sequences_place_text_where_ansi_sys_would) {
    struct Case {
        const char *input;
        int row;
        std::string want;
    };
    // Sequences count rows and columns from 1, the screen from 0: \x1b[3;5H puts the text in row 2
    // after four blanks. Rows are compared without their trailing blanks, so an erased end of line
    // leaves just "ab".
    const Case cases[] = {
        {"hello", 0, "hello"},
        {"ab\rc", 0, "cb"},
        {"ab\ncd", 1, "cd"},
        {"a\tb", 0, "a       b"},
        {"abc\b\bX", 0, "aXc"},
        {"\x1b[3;5Hxy", 2, "    xy"},
        {"\x1b[3;5fxy", 2, "    xy"},
        {"\x1b[HA", 0, "A"},
        {"\x1b[5;5H\x1b[2Aup", 2, "    up"},
        {"\x1b[2;2H\x1b[Bdn", 2, " dn"},
        {"\x1b[3Cr", 0, "   r"},
        {"abcdef\x1b[3Dx", 0, "abcxef"},
        // The last cell written moves the cursor on and scrolls, as the BIOS does.
        {"\x1b[99;99Hz", 23, std::string(79, ' ') + "z"},
        {"abcdef\x1b[1;3H\x1b[K", 0, "ab"},
        {"abcdef\x1b[1;3H\x1b[1K", 0, "   def"},
        {"abcdef\x1b[2K", 0, ""},
        {"top\x1b[2Jx", 0, "x"}, // clears and homes
        {"ab\x1b[s\x1b[3;1Hzz\x1b[uc", 0, "abc"},
        {"ab\x1b"
         "7\x1b[3;1Hzz\x1b"
         "8c",
         0, "abc"},
        {"\x1b[?7hok\x1b[=7l", 0, "ok"}, // modes are swallowed
        {"a\x1b[6nb", 0, "ab"},          // and reports never answered
        {"\x01\x02", 0, "☺☻"},
    };
    for (const auto &c : cases) {
        // The cursor, the colours and a saved position carry over from one write to the next, so
        // each case needs a new screen.
        ui_test::start_screen();
        console_write(c.input);
        EXPECT_EQ(row(c.row), c.want) << "input: " << c.input;
    }
}

TEST_F(Console, colours_follow_sgr) {
    struct Case {
        const char *sgr;
        std::uint8_t attr;
    };
    // The low four bits are the text colour, with 8 for bright, the next three the background and
    // the top bit blinking. Red is 1 in the sequence but 4 on the screen, so 1;5;31 gives 80 + 08
    // + 04 = 8C. Reverse swaps the two colours: 04 becomes 40.
    const Case cases[] = {
        {"", 0x07},
        {"\x1b[31m", 0x04},
        {"\x1b[1;31m", 0x0C},
        {"\x1b[0;1;5;31m", 0x8C},
        {"\x1b[44;33m", 0x16},
        {"\x1b[1;37;41m", 0x4F},
        {"\x1b[7m", 0x70},
        {"\x1b[31;7m", 0x40},
        {"\x1b[1;31m\x1b[0m", 0x07},
        {"\x1b[0;2;37m", 0x07},
        {"\x1b[32m\x1b[m", 0x07},
        {"\x1b[1;36m\x1b[22m", 0x03},
        {"\x1b[5m\x1b[25m", 0x07},
        {"\x1b[36;8m", 0x00},
    };
    for (const auto &c : cases) {
        ui_test::start_screen();
        // The sequence draws nothing itself, so an X is written to carry its colours into the
        // first cell.
        console_write(std::string(c.sgr) + "X");
        // The loop variable has to be a reference, since the case number is its distance from the
        // start of the array.
        EXPECT_EQ(screen_cell(0, 0).attr, c.attr) << "sgr case " << (&c - cases);
    }
}

TEST_F(Console, erasing_uses_the_current_background) {
    console_write("\x1b[44m\x1b[2J");
    // The default light grey text, 7, stays on the blue background, 1.
    EXPECT_EQ(screen_cell(40, 12).attr, 0x17);
    console_write("\x1b[41m\x1b[K");
    // Clearing has put the cursor in the top row, so the red erase reaches only that row, and the
    // next one keeps its blue.
    EXPECT_EQ(screen_cell(79, 0).attr, 0x47);
    EXPECT_EQ(screen_cell(79, 1).attr, 0x17);
}

TEST_F(Console, long_lines_wrap_and_the_bottom_line_scrolls) {
    // 85 characters fill the 80 columns and leave five for the next row.
    console_write(std::string(85, 'a'));
    EXPECT_EQ(row(0), std::string(80, 'a'));
    EXPECT_EQ(row(1), "aaaaa");
    ui_test::start_screen();
    for (int i = 0; i < 30; ++i)
        console_printf("line %d\n", i);
    EXPECT_EQ(row(0), "line 6");
    EXPECT_EQ(row(23), "line 29");
    EXPECT_EQ(row(24), "");
    int col = -1, r = -1;
    get_cursor(col, r);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(r, 24);
}

TEST_F(Console, a_sequence_may_arrive_in_pieces) {
    // An unfinished sequence is kept between calls, even in the middle of a number: the 3 and the
    // 1 still make 31.
    console_write("\x1b[");
    console_write("1;3");
    console_write("1mR");
    EXPECT_EQ(screen_cell(0, 0).ch, 'R');
    EXPECT_EQ(screen_cell(0, 0).attr, 0x0C);
}

TEST_F(Console, absurd_parameters_are_held_to_the_screen) {
    console_write("\x1b[99999999;99999999H\x1b[99999999A\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;"
                  "15;16;17;18;19;20;31mq");
    // The position is held to the bottom right corner and the move up to the top row, so q lands
    // in column 79 of row 0. The 21 parameters that follow must neither spill over nor show as
    // text.
    EXPECT_EQ(screen_cell(79, 0).ch, 'q');
}

TEST_F(Console, keeps_the_program_text_attribute) {
    screen().text_attribute = 0x1F;
    console_write("\x1b[31mx");
    // The console keeps its colours apart from the attribute the program draws with, so console
    // output does not change the look of the windows.
    EXPECT_EQ(screen().text_attribute, 0x1F);
}

TEST_F(Console, is_plain_text_without_a_terminal) {
    // Opening the screen again in batch mode replaces the terminal that the fixture has set up.
    ui::screen_open(platform::headless::start_batch());
    console_write("\x1b[2J\x1b[0mLoading help...\n\x1b[0;1;5;31mMail\x1b[0m \x82\n");
    console_write("to stderr\x1b[K\n", OutputStream::err);
    // Sequences vanish and the byte \x82 comes out as é. Each stream is collected on its own.
    EXPECT_EQ(platform::headless::plain_output(OutputStream::out), "Loading help...\nMail é\n");
    EXPECT_EQ(platform::headless::plain_output(OutputStream::err), "to stderr\n");
}

// brevora without a terminal prints what brevutil prints for the same pass.
TEST_F(Console, without_a_terminal_prints_the_bytes_of_the_plain_road_less_progress) {
    ui::screen_open(platform::headless::start_batch());
    console_write("\x1b[2J\nImporting mail...");
    console_write("\x1b[KPkt area \x1b]0;X (#1) -=> Msg area 2 (#1)\r");
    console_write("\n\x1b[1;31mImported 1 msgs to area #2 F\x82\x7f.\x1b[0m\n");
    // The text between the erase and the carriage return is progress, and nothing of it may
    // remain. The \x7f is dropped as well, while \x82 goes through the same conversion on both
    // sides.
    EXPECT_EQ(platform::headless::plain_output(OutputStream::out),
              platform::plain_text("\nImporting mail...\nImported 1 msgs to area #2 F\x82.\n"));
}

} // namespace
