// Pull-down menus: a bar of titles across the top of the screen, each opening a
// list of items; choosing an item gives its code. The reader's menu hands back
// the key code its command has on the keyboard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct MenuEntry {
    std::string title; // at most 9 characters are shown
    std::vector<std::string> items;
    std::vector<int> codes; // one per item
};

using MenuDefinition = std::vector<MenuEntry>;

// Window layout of the bar and its lists.
[[nodiscard]] int menu_title_column(int index);                  // inside column, from 0
[[nodiscard]] int menu_list_left(int index, int width);          // screen column of a list
[[nodiscard]] int menu_title_at(int entries, int inside_column); // -1 when none

// The code of the chosen item, or 0 when the user leaves with Escape.
[[nodiscard]] int run_menu_bar(const char *title, const MenuDefinition &menu);

// Codes of the reader's menu that are no key: the menu runs them itself.
inline constexpr int menu_code_complaint = 256;
inline constexpr int menu_code_edit_nodelist = 257;
inline constexpr int menu_code_echo_breakdown = 258;

// What reader_menu runs for its own codes; app/ fills them in.
struct ReaderMenuHooks {
    void (*edit_nodelist)() = nullptr;
    void (*echo_breakdown)() = nullptr;
    // Ends the program with the exit code; last_words were written to the console and
    // should stay visible after the terminal is given back. When unset, the standard exit.
    void (*end_program)(int exit_code, const char *last_words) = nullptr;
};
[[nodiscard]] ReaderMenuHooks &reader_menu_hooks();

// " Unused " for an empty command, else the command (without a leading
// "COMMAND.COM /C ") cut to 13 characters between blanks.
[[nodiscard]] std::string spawn_label(std::string_view command);
[[nodiscard]] MenuDefinition
reader_menu_definition(const std::vector<std::string> &function_key_commands);

// Runs the reader's menu; a key code for the reader, or 0.
[[nodiscard]] int reader_menu(const std::vector<std::string> &function_key_commands);

} // namespace ui
