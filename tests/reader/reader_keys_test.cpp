// The reader key table as a whole: no line is dead, every key the viewer hands back has a
// command in the loop, and the menu bar it builds offers each item with its key.
#include "reader/reader_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace reader;
using namespace ui; // key codes

// Checks the reader's key table through its lookup functions, without running the viewer or the
// loop. The first test walks the rows of reader_keys() and compares them with what
// find_reader_key() answers. The second builds the menu bar from a list of Spawn commands and
// checks its codes, their order and that each can be looked up. The third maps status line symbols
// to keys.
TEST(ReaderKeys, every_key_has_one_command_and_handed_back_keys_reach_the_loop) {
    // Holds the keys of the rows that have a command of their own. Rows that only add a menu place
    // are left out, so a key such as F7, offered under both Msgs and Post, does not count as a
    // duplicate.
    std::set<int> with_command;
    for (const ReaderKey &k : reader_keys()) {
        if (!k.in_viewer && !k.in_reader) {
            // A second menu place of a command: the key must have that command.
            EXPECT_NE(find_reader_key(k.key), nullptr) << key_name(k.key);
            // With no handler and no menu place the row would do nothing at all.
            EXPECT_NE(k.bar, MenuBar::none) << key_name(k.key);
            continue;
        }
        EXPECT_TRUE(with_command.insert(k.key).second) << "a later line is dead: " << k.key;
        // These five viewer actions end with the key returned to the loop, so a row that uses one
        // and has no in_reader handler would swallow the key.
        const bool hands_back = k.in_viewer == hand_back || k.in_viewer == start_thread ||
                                k.in_viewer == area_step || k.in_viewer == first_message ||
                                k.in_viewer == last_message;
        if (hands_back) {
            EXPECT_NE(k.in_reader, nullptr) << "handed back to nothing: " << key_name(k.key);
        }
        EXPECT_FALSE(k.key >= 'a' && k.key <= 'z') << "letters are looked up in upper case";
    }
    EXPECT_EQ(find_reader_key(key_insert), nullptr); // beeps
}

TEST(ReaderKeys, the_menu_offers_each_item_with_its_key) {
    // The second command is empty and slots 4 to 10 have none, yet the Spawn list still has ten
    // items with the codes Alt-F1 to Alt-F10; only the labels differ.
    const std::vector<std::string> commands = {"COMMAND.COM /C dir", "", "tin"};
    const ui::MenuDefinition menu = reader_menu_definition(commands);
    struct Bar {
        const char *title;
        std::vector<int> codes;
    };
    const std::vector<int> spawn = {
        function_key(1, Modifier::alt), function_key(2, Modifier::alt),
        function_key(3, Modifier::alt), function_key(4, Modifier::alt),
        function_key(5, Modifier::alt), function_key(6, Modifier::alt),
        function_key(7, Modifier::alt), function_key(8, Modifier::alt),
        function_key(9, Modifier::alt), function_key(10, Modifier::alt)};
    // The order counts: the vectors are compared element by element, and the position of a code is
    // the position of its item in the list.
    const Bar want[] = {
        {" Msgs ",
         {key_alt_l,
          key_f9,
          key_ctrl_page_down,
          key_ctrl_page_up,
          key_ctrl_f,
          key_ctrl_b,
          key_f6,
          key_ctrl_l,
          key_ctrl_d,
          key_ctrl_n,
          key_f7,
          key_ctrl_e,
          '+',
          key_f10,
          key_f2,
          key_ctrl_home,
          key_ctrl_end,
          'V',
          key_ctrl_f6,
          key_alt_h,
          'M',
          key_alt_m}},
        {" Areas ", {key_alt_a, key_f8, '>', '<'}},
        {" Post ",
         {'R', key_f3, key_f7, 'W', key_ctrl_r, alt_letter_key('K'), alt_letter_key('E')}},
        {" Spawn ", spawn},
        {" Save Pos ",
         {key_alt_0, alt_digit_key('1'), alt_digit_key('2'), alt_digit_key('3'), alt_digit_key('4'),
          alt_digit_key('5'), alt_digit_key('6'), alt_digit_key('7'), key_alt_8, key_alt_9}},
        {" Rstr Pos ", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        {" Misc ",
         {key_escape, key_ctrl_w, key_ctrl_o, key_alt_o, key_ctrl_t, key_ctrl_s, key_ctrl_a,
          key_ctrl_k, key_alt_t, key_alt_d, key_alt_c, key_alt_n, key_alt_j, key_alt_x,
          command_echo_breakdown, command_edit_nodelist, command_complaint}},
    };
    // Fatal, because the loop uses the menu's size to index want.
    ASSERT_EQ(menu.size(), std::size(want));
    for (std::size_t b = 0; b < menu.size(); ++b) {
        EXPECT_EQ(menu[b].title, want[b].title);
        EXPECT_EQ(menu[b].codes, want[b].codes) << want[b].title;
        // Item i answers with code i, so the two lists must be equally long.
        ASSERT_EQ(menu[b].items.size(), menu[b].codes.size());
        for (int code : menu[b].codes)
            EXPECT_NE(find_reader_key(code), nullptr) << want[b].title << " " << code;
    }
    EXPECT_EQ(menu[0].items[0], " Point & Shoot (aL) ");
    EXPECT_EQ(menu[2].items[2], " Edit Hdr (F7) ");
    EXPECT_EQ(menu[3].items[0], " dir ");
    EXPECT_EQ(menu[3].items[1], " Unused ");
    EXPECT_EQ(menu[3].items[2], " tin ");
    EXPECT_EQ(menu[4].items[9], "Pos 9");
    EXPECT_EQ(menu[6].items[16], " Send complaint to author ");
}

TEST(ReaderKeys, status_line_symbols_stand_for_their_keys) {
    const std::map<std::uint8_t, int> want = {{0x10, key_page_down},
                                              {0x11, key_page_up},
                                              {0x12, key_alt_b},
                                              {0x13, key_f6},
                                              {0x18, key_up},
                                              {0x19, key_down},
                                              {0x1A, key_ctrl_page_down},
                                              {0x1B, key_ctrl_page_up},
                                              {0x1D, key_alt_f},
                                              {0xAD, key_ctrl_l},
                                              {0xED, key_ctrl_d},
                                              {0xF2, key_ctrl_f},
                                              {0xF3, key_ctrl_b},
                                              {0xF7, key_ctrl_f6},
                                              {0xFB, key_alt_l}};
    // The symbol is printed as an int since a std::uint8_t would come out as a character.
    for (const auto &[glyph, key] : want)
        EXPECT_EQ(key_for_glyph(glyph), key) << int(glyph);
    // 0 means that no key belongs to the symbol.
    EXPECT_EQ(key_for_glyph(0), 0);
    EXPECT_EQ(key_for_glyph('Q'), 0);
}
