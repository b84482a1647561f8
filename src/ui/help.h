// Context help: the index of brevora.hlp, the topic each screen makes current,
// and the help window that F1 opens from inside get_key.
#pragma once

#include "ui/help_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct HelpState {
    bool loaded = false;   // load_help has run
    std::string file_name; // the file the index was built from; empty: no help
    std::vector<HelpTopic> topics;
    int current = -1; // index into topics, or -1 for none
    int left = 0;     // where the current topic's window opens
    int top = 0;
};

[[nodiscard]] HelpState &help_state();

// Builds the index from the named file and installs show_help on F1. No name
// means no help file was found; the same name twice is loaded only once.
void load_help(const std::optional<std::string> &file_name);

// Makes current the topic named by the first 8 characters of key (exact
// match), or none; column and row place its window.
void set_help_topic(std::string_view key, int column, int row);

[[nodiscard]] const HelpTopic *current_help_topic();

// Shows the current topic and waits for a key or click, leaving the key for
// get_key to return.
void show_help();

} // namespace ui
