// The one-line answer runs a one-field form; the yes/no question reads keys or clicks on
// the letters of its text.
#include "writer/macro_prompts.h"

#include "platform/ascii.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/window.h"

#include <algorithm>
#include <vector>

namespace writer {

// Asks for a line of text or a yes or no in a small popup window. answer_or_die runs a form over a
// local buffer and returns its text only when the form ends with F10, so a cancel, a window that
// did not open and a blank answer all look alike to the caller. yes_no loops until one of its four
// keys arrives and sets the help topic before and after.
std::string answer_or_die(std::string_view prompt, int width, std::string_view start, char kind,
                          const platform::Charset *set) {
    width = std::clamp(width, 1, 76);
    prompt = prompt.substr(0, std::min<std::size_t>(prompt.size(), 76));
    const std::size_t w = static_cast<std::size_t>(width);
    // Room for the letters in UTF-8 and a blank per position besides.
    std::vector<char> answer(5 * w + 1, '\0');
    std::fill_n(answer.begin(), w, ' ');
    std::copy_n(start.begin(), std::min(start.size(), w), answer.begin());
    const std::string mask(w, '_');
    const std::string shown = " " + std::string(prompt);

    const int longer = std::max(static_cast<int>(prompt.size()), width);
    // Short prompts get 18 columns so that the title fits; otherwise 30 characters give a box of
    // 34 starting at column 23, centred on 80 columns.
    const int box = longer <= 13 ? 18 : longer + 4;
    ui::OwnedWindow owned = ui::open_window((76 - longer) / 2, 11, 4, box);
    ui::PopupWindow *win = owned.get();
    if (!win)
        return {};
    ui::set_window_title(win, " Answer or Die ");
    ui::show_window(win);
    ui::window_gotoxy(win, 0, 0);
    ui::window_puts(win, shown);
    int key = 0;
    if (ui::FormField *f = ui::add_field(win, 1, 1, mask.c_str(), answer.data(), kind)) {
        f->charset = set;
        // A letter takes up to 4 bytes in UTF-8: a width of 10 allows 40 bytes in a buffer of 51.
        f->capacity = 4 * w;
        ui::draw_fields(win);
        key = ui::run_form(win);
    }
    owned.reset();
    if (key != ui::key_f10)
        return {};
    std::string text(answer.data());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

int yes_no(std::string_view prompt) {
    ui::set_help_topic("yesnohelp ", 28, 5);
    const int width = std::min(std::max(26, static_cast<int>(prompt.size()) + 4), 80);
    ui::OwnedWindow owned = ui::open_window(28, 11, 4, width);
    ui::PopupWindow *win = owned.get();
    // If the window does not open, the answer is Escape, never a yes.
    int key = ui::key_escape;
    if (win) {
        ui::set_window_title(win, " Yes or No ");
        ui::show_window(win);
        ui::window_gotoxy(win, 0, 0);
        ui::window_puts(win, prompt);
        for (;;) {
            key = ui::wait_prompt_key(win);
            // The range test comes first because the cast to char would mangle larger key codes.
            if (key >= 'a' && key <= 'z')
                key = platform::ascii_upper(static_cast<char>(key));
            if (key == ui::key_enter || key == ui::key_escape || key == 'N' || key == 'Y')
                break;
        }
        owned.reset();
    }
    ui::set_help_topic("edithelp  ", 2, 2);
    return key;
}

} // namespace writer
