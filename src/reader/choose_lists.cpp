// The three choices share one window; on a screen too short for every entry the light
// bar scrolls through them, so each entry can be reached and the one lit is the one taken.
#include "reader/choose_lists.h"

#include "reader/session.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/select_line.h"

#include <cstdio>

namespace reader {

namespace {

// Offers a configured list in a light-bar window and puts the chosen entry in use. The three
// public functions turn their entries into text lines, and light_bar_choice returns an index into
// the same order, or -1, which leaves the current value alone. Changing the message path does more
// than replace a value: it also exchanges the last-read pointers, area table and counts that
// belong to the directory.
struct Choice {
    int width;
    const char *title;
    const char *help_topic;
};

// The index of the entry chosen, or -1 on Escape.
int light_bar_choice(const std::vector<std::string> &lines, const Choice &c) {
    const int count = static_cast<int>(lines.size());
    if (count <= 0)
        return -1;
    // Two rows more than the entries, for the frame.
    ui::OwnedWindow owned = ui::open_window(6, 0, count + 2, c.width);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return -1;
    ui::set_frame_style(w, 1);
    ui::set_window_attr(w, 0, 0x70);
    ui::set_window_title(w, c.title);
    ui::close_pending_popup();
    ui::set_help_topic(c.help_topic, 65, 13);
    ui::show_window(w);
    ui::clear_window(w);
    int line = 1;
    for (;;) {
        line = ui::select_line_of(w, lines, line, nullptr);
        if (line >= 0 && line <= count)
            break;
        ui::beep();
        line = 1;
    }
    return line - 1;
}

} // namespace

void choose_message_path(PathChoice &c) {
    if (c.paths.empty()) {
        ui::show_error(" No directories from which to select! ");
        ui::wait_key_and_dismiss();
        return;
    }
    std::vector<std::string> lines;
    for (const std::string &p : c.paths)
        lines.push_back(p.empty() ? "DEFAULT DIR" : p);
    const int i = light_bar_choice(lines, {80, " Select default msg path ", "paths     "});
    if (i < 0)
        return;
    msgbase::MessageBaseState &b = c.base;
    (void)msgbase::save_lastread(c.lastread, b.current_path, c.user_number); // a failure was shown
    // The old pointers are saved before this line and the new ones loaded after it, since both
    // calls go by b.current_path; saving later would write them into the wrong directory.
    b.current_path = c.paths[static_cast<std::size_t>(i)];
    msgbase::load_lastread(c.lastread, b.current_path, c.user_number);
    msgbase::release_areas(c.areas);
    c.areas = msgbase::load_areas(c.settings, b.current_path);
    // Starts from the default entry, so that select_area does not work on top of the old
    // directory's settings.
    b.current_area_entry = c.default_area;
    (void)msgbase::select_area(c.areas, c.settings, b.current_area, b.current_area_entry,
                               c.identity);
    b.message_count = msgbase::count_messages(b.current_path, b.current_area);
    // Message 50 becomes 20 if the new area holds 20, and 0 if it is empty.
    b.current_message = std::min(b.current_message, b.message_count);
}

void choose_user_name(const std::vector<std::string> &names, std::string &current) {
    const int i = light_bar_choice(names, {40, " Select default name ", "names     "});
    if (i >= 0)
        current = names[static_cast<std::size_t>(i)];
}

void choose_address(const std::vector<msgbase::NetAddress> &addresses,
                    msgbase::NetAddress &current) {
    std::vector<std::string> lines;
    for (const msgbase::NetAddress &a : addresses) {
        // A long domain is cut at 79 characters for display only; the address taken comes whole
        // from the list by its index.
        char line[80];
        std::snprintf(line, sizeof line, "%u:%u/%01u.%01u@%s", a.zone, a.net, a.node, a.point,
                      a.domain.c_str());
        lines.push_back(line);
    }
    const int i = light_bar_choice(lines, {70, " Select default address ", "addresses "});
    if (i >= 0)
        current = addresses[static_cast<std::size_t>(i)];
}

} // namespace reader
