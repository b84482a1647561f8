// The reader key table. Lines are in menu order, bar by bar, then the keys the menu does
// not show. The first line with a handler for a key decides what it does; a line without
// handlers only places the key's command in one more menu.
#include "reader/reader_keys.h"

#include "reader/address_book_keys.h"
#include "reader/marked.h"
#include "reader/search_keys.h"
#include "reader/thread_tree.h"

#include <algorithm>
#include <cctype>

namespace reader {

namespace {

using namespace ui; // key codes
using enum MenuBar;

// Ties every reader key to its handlers, help topic, menu place and status-line symbol in one
// table, and answers lookups on it. find_reader_key serves the viewer and the reader loop,
// key_for_glyph turns a clicked symbol into its key, and command_label names a key for notes.
// reader_menu_definition builds the menu bar from the same lines, so a menu choice yields the code
// that the keyboard would. The table is constant and the functions keep no state; what changes is
// the list of function key commands, which the caller passes in.
constexpr int alt_f(int n) {
    return function_key(n, Modifier::alt);
}

// Status-line symbols (code page 437) that a click turns into their key.
constexpr std::uint8_t glyph_triangle_right = 0x10, glyph_triangle_left = 0x11,
                       glyph_double_arrow = 0x12, glyph_double_bang = 0x13, glyph_up = 0x18,
                       glyph_down = 0x19, glyph_right = 0x1A, glyph_left = 0x1B,
                       glyph_left_right = 0x1D, glyph_inverted_bang = 0xAD, glyph_phi = 0xED,
                       glyph_greater_equal = 0xF2, glyph_less_equal = 0xF3,
                       glyph_approximately = 0xF7, glyph_root = 0xFB;

// key, in the viewer, in the reader loop, help topic, menu bar, menu item, status-line
// symbol, keeps a followed thread.
const ReaderKey table[] = {
    {key_alt_l, hand_back, open_message_list, "messlist  ", msgs, " Point & Shoot (aL) ",
     glyph_root},
    {key_f9, hand_back, ask_message_number, "messages  ", msgs, " Enter New # (F9) "},
    {key_ctrl_page_down, hand_back, go_next, nullptr, msgs, " Next (^PGDN) ", glyph_right},
    {key_ctrl_page_up, hand_back, go_previous, nullptr, msgs, " Previous (^PGUP) ", glyph_left},
    {key_ctrl_f, start_thread, follow_by_link, nullptr, msgs, " Thread Forward (^F) ",
     glyph_greater_equal, true},
    {key_ctrl_b, start_thread, follow_by_link, nullptr, msgs, " Thread Back (^B) ",
     glyph_less_equal, true},
    {key_f6, hand_back, new_search, nullptr, msgs, " Selective (F6) ", glyph_double_bang},
    {key_ctrl_l, hand_back, next_match, nullptr, msgs, " Next Match (^L) ", glyph_inverted_bang},
    {key_ctrl_d, delete_message, nullptr, nullptr, msgs, " Delete (^D) ", glyph_phi},
    {key_ctrl_n, show_origin_node_info, nullptr, nullptr, msgs, " Node Info. (^N) "},
    {key_f7, hand_back, edit_message_header, nullptr, msgs, " Edit Hdr (F7) "},
    {key_ctrl_e, hand_back, export_message, nullptr, msgs, " Export Msg (^E) "},
    {'+', print_message, nullptr, nullptr, msgs, " Print Msgs (+) "},
    {key_f10, hand_back, move_current_message, nullptr, msgs, " Move/Forward (F10) "},
    {key_f2, hand_back, open_scanner, nullptr, msgs, " Scan Msgs (F2) "},
    {key_ctrl_home, first_message, show_again, nullptr, msgs, " First Msg (^HOME) "},
    {key_ctrl_end, last_message, show_again, nullptr, msgs, " Last Msg (^END) "},
    {'V', view_assoc, nullptr, nullptr, msgs, " View Assoc File (V) "},
    {key_ctrl_f6, hand_back, previous_match, nullptr, msgs, " Reverse Search (^F6) ",
     glyph_approximately},
    {key_alt_h, hand_back, open_thread_tree, "threadtree", msgs, " Thread Tree (aH) "},
    {'M', toggle_mark, nullptr, nullptr, msgs, " Mark/Unmark Msg (M) "},
    {key_alt_m, hand_back, open_marked_window, "marked    ", msgs, " Marked Msgs (aM) "},

    {key_alt_a, hand_back, open_area_list, "arealist  ", areas, " Point & Shoot (aA) "},
    {key_f8, hand_back, ask_area, "areas     ", areas, " Enter New # (F8) "},
    {'>', area_step, next_area, nullptr, areas, " Next (>)"},
    {'<', area_step, previous_area, nullptr, areas, " Previous (<) "},

    {'R', hand_back, write_reply, nullptr, post, " Reply (R) "},
    {key_f3, hand_back, write_edited_text, nullptr, post, " Edit Text (F3) "},
    {key_f7, nullptr, nullptr, nullptr, post, " Edit Hdr (F7) "},
    {'W', hand_back, write_new_message, nullptr, post, " New Msg (W) "},
    {key_ctrl_r, hand_back, net_reply, nullptr, post, " Net Reply To Echo Msg (^R) "},
    {alt_letter_key('K'), add_sender_to_book, nullptr, nullptr, post,
     " Sender To Address Book (aK) "},
    {alt_letter_key('E'), open_address_book, nullptr, "bookedit  ", post,
     " Edit Address Book (aE) "},

    {alt_f(1), run_function_key, nullptr, nullptr, spawn},
    {alt_f(2), run_function_key, nullptr, nullptr, spawn},
    {alt_f(3), run_function_key, nullptr, nullptr, spawn},
    {alt_f(4), run_function_key, nullptr, nullptr, spawn},
    {alt_f(5), run_function_key, nullptr, nullptr, spawn},
    {alt_f(6), run_function_key, nullptr, nullptr, spawn},
    {alt_f(7), run_function_key, nullptr, nullptr, spawn},
    {alt_f(8), run_function_key, nullptr, nullptr, spawn},
    {alt_f(9), run_function_key, nullptr, nullptr, spawn},
    {alt_f(10), run_function_key, nullptr, nullptr, spawn},

    {alt_digit_key('0'), hand_back, store_bookmark, nullptr, save_pos, "Pos 0"},
    {alt_digit_key('1'), hand_back, store_bookmark, nullptr, save_pos, "Pos 1"},
    {alt_digit_key('2'), hand_back, store_bookmark, nullptr, save_pos, "Pos 2"},
    {alt_digit_key('3'), hand_back, store_bookmark, nullptr, save_pos, "Pos 3"},
    {alt_digit_key('4'), hand_back, store_bookmark, nullptr, save_pos, "Pos 4"},
    {alt_digit_key('5'), hand_back, store_bookmark, nullptr, save_pos, "Pos 5"},
    {alt_digit_key('6'), hand_back, store_bookmark, nullptr, save_pos, "Pos 6"},
    {alt_digit_key('7'), hand_back, store_bookmark, nullptr, save_pos, "Pos 7"},
    {alt_digit_key('8'), hand_back, store_bookmark, nullptr, save_pos, "Pos 8"},
    {alt_digit_key('9'), hand_back, store_bookmark, nullptr, save_pos, "Pos 9"},

    {'0', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 0"},
    {'1', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 1"},
    {'2', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 2"},
    {'3', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 3"},
    {'4', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 4"},
    {'5', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 5"},
    {'6', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 6"},
    {'7', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 7"},
    {'8', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 8"},
    {'9', hand_back, go_to_bookmark, nullptr, restore_pos, "Pos 9"},

    {key_escape, hand_back, leave_area, nullptr, misc, " Quit/Cont (ESC) "},
    {key_ctrl_w, toggle_wrap, nullptr, nullptr, misc, " Toggle Wrap (^W) "},
    {key_ctrl_o, toggle_origin, nullptr, nullptr, misc, " Toggle Origin (^O) "},
    {key_alt_o, edit_default_origin, nullptr, nullptr, misc, " Edit Default Origin (aO) "},
    {key_ctrl_t, toggle_control_lines, nullptr, nullptr, misc, " Toggle Kludge Lines (^T) "},
    {key_ctrl_s, save_pointers, nullptr, nullptr, misc, " Save LMRs (^S) "},
    {key_ctrl_a, load_pointers, nullptr, nullptr, misc, " Load LMRs (^A) "},
    {key_ctrl_k, hand_back, kill_junk, nullptr, misc, " Kill Junk (^K) "},
    {key_alt_t, pick_user_name, nullptr, "names     ", misc, " Toggle Current Name (aT) "},
    {key_alt_d, toggle_deleted, nullptr, nullptr, misc, " Toggle Delete View (aD) "},
    {key_alt_c, pick_address, nullptr, "addresses ", misc, " Change Address (aC) "},
    {key_alt_n, review_nodelist, nullptr, nullptr, misc, " NodeList Review (aN) "},
    {key_alt_j, command_shell, nullptr, nullptr, misc, " DOS Shell (aJ) "},
    {key_alt_x, exit_now, nullptr, nullptr, misc, " Exit NOW (aX) "},
    {command_echo_breakdown, echo_breakdown, nullptr, nullptr, misc, " Breakdown Echo "},
    {command_edit_nodelist, edit_nodelist, nullptr, nullptr, misc, " Edit nodelist entry "},
    {command_complaint, send_complaint, nullptr, nullptr, misc, " Send complaint to author "},

    {key_space, do_nothing, nullptr},
    {key_page_down, page_down, nullptr, nullptr, none, nullptr, glyph_triangle_right},
    {key_enter, page_down, nullptr},
    {'N', page_down, nullptr},
    {key_page_up, page_up, nullptr, nullptr, none, nullptr, glyph_triangle_left},
    {'-', page_up, nullptr},
    {'P', page_up, nullptr},
    {key_down, line_down, nullptr, nullptr, none, nullptr, glyph_down},
    {key_ctrl_x, line_down, nullptr},
    {key_up, line_up, nullptr, nullptr, none, nullptr, glyph_up},
    {key_home, to_top, nullptr},
    {'H', to_top, nullptr},
    {key_end, to_end, nullptr},
    {'E', to_end, nullptr},
    {key_ctrl_q, stop_thread, nullptr},
    {'/', open_menu_bar, nullptr},
    {key_alt_f, start_thread, follow_by_subject, nullptr, none, nullptr, glyph_left_right, true},
    {key_alt_b, start_thread, follow_by_subject, nullptr, none, nullptr, glyph_double_arrow, true},
    {key_alt_q, hand_back, back_to_thread_start, nullptr, none, nullptr, 0, true},
    {'Q', hand_back, leave_area, nullptr},
    {key_f5, hand_back, write_reply, nullptr},
    {key_f4, hand_back, write_new_message, nullptr},
    {key_right, hand_back, go_next, nullptr},
    {key_left, hand_back, go_previous, nullptr},
    {key_ctrl_f1, hand_back, step_colour, nullptr},
    {key_ctrl_f2, hand_back, step_colour, nullptr},
    {key_ctrl_f3, hand_back, step_colour, nullptr},
    {key_ctrl_f4, hand_back, step_colour, nullptr},
    {key_ctrl_f5, hand_back, step_colour, nullptr},
    {key_ctrl_f7, hand_back, step_colour, nullptr},
};

// The size test comes first, because std::equal reads as many characters of text as prefix has. An
// empty prefix matches every text.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts matter for code page characters above 127: a negative char passed to
               // toupper is undefined behaviour.
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

// Every title has a blank on both sides, like the items in most menus. A value of MenuBar added
// later needs a case here, or its menu gets an empty title.
const char *bar_title(MenuBar bar) {
    switch (bar) {
    case msgs:
        return " Msgs ";
    case areas:
        return " Areas ";
    case post:
        return " Post ";
    case spawn:
        return " Spawn ";
    case save_pos:
        return " Save Pos ";
    case restore_pos:
        return " Rstr Pos ";
    case misc:
        return " Misc ";
    // Lines of this bar are keys without a menu entry. reader_menu_definition does not ask for its
    // title, so the empty string is only a fallback.
    case none:
        break;
    }
    return "";
}

} // namespace

// The span refers to the static table, so it stays valid for the whole run and needs no copy.
std::span<const ReaderKey> reader_keys() {
    return table;
}

// Lines without handlers are passed over. F7 stands in the table twice, under Msgs with its
// handlers and under Post without any, and the first is found wherever the second stands. The
// pointer refers to the static table and is null for an unknown key, which callers must test.
// Letters must come in upper case, as run_viewer_key makes them.
const ReaderKey *find_reader_key(int key) {
    for (const ReaderKey &k : table)
        if (k.key == key && (k.in_viewer || k.in_reader))
            return &k;
    return nullptr;
}

// Takes the first line that has an item text, whether or not it has handlers, and returns that
// text without its outer blanks: for F9, " Enter New # (F9) " becomes "Enter New # (F9)".
std::string command_label(int key) {
    for (const ReaderKey &k : table) {
        // A line without an item does not end the search, since a later line for the same key may
        // have one.
        if (k.key != key || !k.item)
            continue;
        std::string_view item = k.item;
        // Blanks inside the text stay. The empty test keeps front() from being called on an item
        // made of blanks alone.
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        return std::string(item);
    }
    // Keys without any item text, such as Alt-F1 to Alt-F10 or Enter, are named by the key itself.
    return key_name(key);
}

// For example, a click on 0x1A, the right arrow, gives Ctrl-PgDn. The first line with the symbol
// wins, so a symbol should stand on one line only.
int key_for_glyph(std::uint8_t glyph) {
    // A glyph of 0 in the table means no symbol, as on the Alt-Q line. Without the test for 0, a
    // click on a zero character would be taken for the first such line.
    for (const ReaderKey &k : table)
        if (glyph != 0 && k.glyph == glyph)
            return k.key;
    // No key has the code 0 here, so the caller can take it as no command.
    return 0;
}

std::string spawn_label(std::string_view command) {
    // Must agree with run_function_key, which does nothing for an empty command.
    if (command.empty())
        return " Unused ";
    constexpr std::string_view shell_prefix = "COMMAND.COM /C";
    // The prefix has 14 characters, and one more goes for the blank behind it. The minimum covers
    // a command that is just the prefix: removing 15 from 14 characters would be undefined
    // behaviour, so 14 are removed and the label is blank.
    if (starts_with_ignoring_case(command, shell_prefix))
        command.remove_prefix(std::min(command.size(), shell_prefix.size() + 1));
    // substr stops at the end of a shorter command, so the label has at most 15 characters, blanks
    // included.
    return " " + std::string(command.substr(0, 13)) + " ";
}

// Built anew for each call, because the Spawn items depend on the commands set at that moment.
ui::MenuDefinition reader_menu_definition(const std::vector<std::string> &function_key_commands) {
    ui::MenuDefinition menu;
    // This list sets the order of the bars, and the order of the table sets the order of the items
    // within each. The bar none is absent, which keeps its keys out of the menu.
    for (MenuBar bar : {msgs, areas, post, spawn, save_pos, restore_pos, misc}) {
        ui::MenuEntry e{bar_title(bar), {}, {}};
        for (const ReaderKey &k : table) {
            if (k.bar != bar)
                continue;
            // Only the Spawn lines have no item text; theirs comes from the user's command.
            if (k.item) {
                e.items.emplace_back(k.item);
            } else {
                // The number of items so far is the command's index: Alt-F1 is the first line of
                // its bar and gets slot 0, Alt-F10 gets slot 9. run_function_key works out the
                // same slot from the key code, so the Spawn lines must stay complete and in order,
                // with no other item among them, or a label would stand for another command.
                const std::size_t slot = e.items.size();
                // The command list may be shorter than ten entries; slots beyond its end get an
                // empty command and so the label for an unused key.
                e.items.push_back(spawn_label(slot < function_key_commands.size()
                                                  ? std::string_view(function_key_commands[slot])
                                                  : std::string_view()));
            }
            // One code goes in for every item, so both lists have the same length and position i
            // in one belongs to position i in the other. The codes need not be keys on the
            // keyboard: command_complaint and its neighbours are reached through this list.
            e.codes.push_back(k.key);
        }
        menu.push_back(std::move(e));
    }
    return menu;
}

} // namespace reader
