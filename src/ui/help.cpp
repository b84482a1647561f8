// The program-wide help index and current topic.
#include "ui/help.h"

#include "platform/files.h"

namespace ui {

HelpState &help_state() {
    static HelpState state;
    return state;
}

void load_help(const std::optional<std::string> &file_name) {
    HelpState &h = help_state();
    std::string name = file_name.value_or("");
    if (name == h.file_name)
        return;
    h.topics.clear();
    h.current = -1;
    h.file_name = name;
    if (name.empty())
        return;
    if (auto text = platform::read_whole_file(name))
        h.topics = help_parse_index(*text);
}

void set_help_topic(std::string_view key, int column, int row) {
    HelpState &h = help_state();
    std::string_view name = key.substr(0, help_name_length);
    h.current = -1;
    h.left = column;
    h.top = row;
    if (name.empty())
        return;
    for (std::size_t i = 0; i < h.topics.size(); ++i) {
        if (h.topics[i].name == name) {
            h.current = static_cast<int>(i);
            return;
        }
    }
}

const HelpTopic *current_help_topic() {
    const HelpState &h = help_state();
    if (h.current < 0 || h.current >= static_cast<int>(h.topics.size()))
        return nullptr;
    return &h.topics[static_cast<std::size_t>(h.current)];
}

} // namespace ui
