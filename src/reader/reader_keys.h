// The reader key table: every way into a reader command (a key, a menu item, a symbol of
// the mouse status line) on one line with what the viewer and the reader loop do with it.
// A new command is one line in reader_keys.cpp plus its handler: a ViewerAction (viewer.h)
// for a command that stays in the message, or hand_back and a ReaderAction (reader_loop.h)
// for one that moves on; a command of another folder goes through a Session hook.
#pragma once

#include "reader/reader_loop.h"
#include "reader/viewer.h"
#include "ui/key_codes.h"
#include "ui/menu.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// Menu items that are no key: the viewer runs them itself.
inline constexpr int command_complaint = 256;
inline constexpr int command_edit_nodelist = 257;
inline constexpr int command_echo_breakdown = 258;

// The titles of the reader's menu bar, in their order on the bar.
enum class MenuBar : std::uint8_t { none, msgs, areas, post, spawn, save_pos, restore_pos, misc };

struct ReaderKey {
    int key; // a key code, or one of the command codes above
    // What the viewer does; null: it hands the key to the reader loop.
    ViewerAction in_viewer;
    // What the reader loop does with the key handed back; null when the viewer keeps it.
    ReaderAction in_reader;
    // Current while the command starts; null keeps the reader's own topic.
    const char *help_topic = nullptr;
    MenuBar bar = MenuBar::none;
    const char *item = nullptr; // the menu item's text; null on Spawn: the FKEY command
    std::uint8_t glyph = 0;     // a click on this symbol of the status line stands for it
    bool keeps_thread = false;  // the key does not stop following a thread
};

[[nodiscard]] std::span<const ReaderKey> reader_keys();
// The line that acts on the key (letters in upper case), or null: the viewer beeps.
[[nodiscard]] const ReaderKey *find_reader_key(int key);
// What the user knows the key's command as: its menu item without the blanks around it,
// or the key's name.
[[nodiscard]] std::string command_label(int key);
// The key a click on a status-line symbol stands for, or 0.
[[nodiscard]] int key_for_glyph(std::uint8_t glyph);

// " Unused " for an empty command, else the command (without a leading
// "COMMAND.COM /C ") cut to 13 characters between blanks.
[[nodiscard]] std::string spawn_label(std::string_view command);
// The menu bar built from the table; the Spawn items show the FKEY commands.
[[nodiscard]] ui::MenuDefinition
reader_menu_definition(const std::vector<std::string> &function_key_commands);
inline constexpr const char *reader_menu_title = " You rang? ";

} // namespace reader
