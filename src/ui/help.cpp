// The program-wide help index, the current topic, and the help window.
#include "ui/help.h"

#include "platform/files.h"
#include "ui/input_queue.h"
#include "ui/keys.h"

namespace ui {

HelpState &help_state() {
    static HelpState state;
    return state;
}

void load_help(const std::optional<std::string> &file_name) {
    HelpState &h = help_state();
    std::string name = file_name.value_or("");
    // Without a file the hot key is still taken, so F1 does nothing rather than reach
    // the screen as a key.
    if (h.loaded && name == h.file_name)
        return;
    h.loaded = true;
    help_hook().function = show_help;
    help_hook().hot_key = key_f1;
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

namespace {

// Until a key is waiting (it stays for get_key) or a button is pressed (that
// press is used up). Pending pop-ups stay: they lie under the help window.
void wait_key_or_any_press() {
    while (screen_interactive()) {
        const platform::InputEvent *e = input::head();
        if (e && e->kind == platform::InputKind::key)
            return;
        if (e && e->kind == platform::InputKind::mouse_press) {
            input::pop();
            return;
        }
        update_clock();
        input::pump(input::idle_wait_ms);
    }
}

void write_topic(PopupWindow *w, const std::vector<std::string> &lines) {
    for (const auto &line : lines) {
        for (char ch : line)
            window_putc(w, static_cast<std::uint8_t>(ch));
    }
    window_puts(w, " <<Continue>>");
}

} // namespace

void show_help() {
    const HelpState &h = help_state();
    const HelpTopic *topic = current_help_topic();
    if (!topic || h.file_name.empty())
        return;
    auto text = platform::read_whole_file(h.file_name);
    if (!text)
        return;
    int cursor_col = 0, cursor_row = 0;
    get_cursor(cursor_col, cursor_row);
    set_cursor(0, screen().height);
    if (OwnedWindow owned = open_window(h.left, h.top, topic->rows, topic->width)) {
        PopupWindow *w = owned.get();
        set_window_title(w, " Help! ");
        set_window_attr(w, slot_all, 0x70);
        set_frame_style(w, 5);
        show_window(w);
        write_topic(w, help_topic_lines(*text, *topic));
        wait_key_or_any_press();
    }
    set_cursor(cursor_col, cursor_row);
}

} // namespace ui
