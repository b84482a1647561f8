// The one-line pop-up messages and the pending pop-up they leave on the screen.
#include "ui/popup.h"

#include "ui/popup_state.h"

#include "platform/output.h"

#include <algorithm>
#include <string>

namespace ui {
namespace {

struct PopupLook {
    const char *title;
    int column;
    int rows_from_bottom;
    int min_width;
    int background;
    int foreground;
    int title_foreground; // with extra below
    int title_extra;
};

constexpr PopupLook error_look{" ERROR! ", 50, 3, 10, 4, 14, 14, 128};
constexpr PopupLook note_look{" NOTE: ", 65, 4, 9, 3, 0, 0, 8};
constexpr PopupLook titled_look{"", 65, 4, 0, 2, 0, 0, 8};

std::string &titled_title() {
    static std::string t;
    return t;
}

std::string trimmed(std::string_view s) {
    auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return "";
    auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

// Non-terminal mode: the pop-up as one line.
void print_line(const PopupLook &look, const char *title, std::string_view text) {
    std::string line = trimmed(title);
    std::string body = trimmed(text);
    if (!line.empty() && !body.empty())
        line += ' ';
    line += body;
    line += '\n';
    auto stream = &look == &error_look ? platform::OutputStream::err : platform::OutputStream::out;
    platform::output(stream, line);
}

void show_popup(const PopupLook &look, const char *title, std::string_view text, int width) {
    close_pending_popup();
    if (!screen_interactive()) {
        print_line(look, title, text);
        return;
    }
    PopupWindow *w = create_window(look.column, screen().height - look.rows_from_bottom, 3,
                                   std::max(width, look.min_width));
    if (!w)
        return;
    set_window_colours(w, slot_all, look.background, look.foreground, 0);
    set_window_colours(w, slot_title, look.background, look.title_foreground, look.title_extra);
    set_frame_style(w, 5);
    set_window_title(w, title);
    show_window(w);
    for (char c : text)
        window_putc(w, static_cast<std::uint8_t>(c));
    // Stays up after we return, by design: the next pop-up or close_pending_popup closes it.
    pending_popup_slot() = w;
    screen_refresh(); // notes often stand while the program works
}

int text_width(std::string_view text) {
    return static_cast<int>(text.size()) + 2;
}

} // namespace

PopupWindow *&pending_popup_slot() {
    static PopupWindow *pending = nullptr;
    return pending;
}

PopupWindow *pending_popup() {
    return pending_popup_slot();
}

void show_error(std::string_view text) {
    show_popup(error_look, error_look.title, text, text_width(text));
}

void show_note(std::string_view text) {
    show_popup(note_look, note_look.title, text, text_width(text));
}

void show_titled(std::string_view title, std::string_view text) {
    // The window references its title; this copy outlives it until the next pop-up.
    close_pending_popup();
    titled_title() = std::string(title);
    int width = static_cast<int>(std::max(title.size(), text.size())) + 2;
    show_popup(titled_look, titled_title().c_str(), text, width);
}

void close_pending_popup() {
    PopupWindow *w = pending_popup_slot();
    pending_popup_slot() = nullptr;
    if (w)
        close_window(w);
}

} // namespace ui
