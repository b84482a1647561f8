// Pull-down menus: a bar of titles across the top of the screen, each opening a
// list of items; choosing an item gives its code. The menus themselves are defined by
// their callers (the reader's from its key table).
#pragma once

#include <string>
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

} // namespace ui
