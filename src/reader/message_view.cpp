// The viewer's key loop. Keys that change or leave the message go back to the reader;
// the rest page, scroll, toggle and run commands inside the message.
#include "reader/message_view.h"

#include "reader/message_header_view.h"
#include "reader/message_loading.h"
#include "reader/text_prepare.h"
#include "reader/viewer_commands.h"
#include "ui/ansi_console.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <algorithm>

namespace reader {

namespace {

using namespace ui; // key codes

constexpr int ctrl(char c) {
    return c - 'A' + 1;
}

enum class Outcome { stay, laid_out, give_back };

struct Viewer {
    Session &s;
    std::uint16_t &highest;
    bool personal;
    ShownMessage m;
    bool urgent_pending = false;
    int result = 0;
};

// Keys the reader acts on, handed back as they are.
bool is_reader_key(int key) {
    static const int keys[] = {key_escape,
                               'Q',
                               'R',
                               'W',
                               144 /*Alt-Q*/,
                               158 /*Alt-A*/,
                               166 /*Alt-L*/,
                               key_left,
                               key_right,
                               ctrl('E'),
                               ctrl('K'),
                               ctrl('L'),
                               ctrl('R'),
                               key_ctrl_page_up,
                               key_ctrl_page_down};
    if (std::find(std::begin(keys), std::end(keys), key) != std::end(keys))
        return true;
    return (key >= '0' && key <= '9') || (key >= key_alt_1 && key <= 255) || key == key_alt_9 ||
           key == key_alt_0 || (key >= key_f2 && key <= key_f10) ||
           (key >= key_ctrl_f1 && key <= key_ctrl_f1 + 6);
}

bool is_thread_key(int key) {
    return key == ctrl('F') || key == ctrl('B') || key == 161 /*Alt-F*/ || key == 176 /*Alt-B*/;
}

int quick_skip() {
    if (!ui::key_waiting())
        return 0;
    const int key = ui::get_key();
    return key == key_ctrl_page_up || key == key_ctrl_page_down ? key : 0;
}

bool reload(Viewer &v) {
    v.m = ShownMessage{};
    if (!load_message(v.s, v.m, v.highest))
        return false;
    v.urgent_pending = !v.m.urgent.empty();
    show_first_page(v.s, v.m);
    return true;
}

Outcome give(Viewer &v, int key) {
    v.result = key;
    return Outcome::give_back;
}

Outcome not_yet() {
    not_available_yet();
    ui::wait_input_and_dismiss();
    return Outcome::stay;
}

Outcome shell(Viewer &v, const std::string &command) {
    if (!v.s.hooks.shell_out)
        return not_yet();
    v.s.hooks.shell_out(command);
    return Outcome::stay;
}

Outcome go_to(Viewer &v, std::uint16_t number, int key) {
    v.s.base->current_message = number;
    (void)msgbase::read_header(*v.s.base, false);
    return give(v, key);
}

Outcome print(Viewer &v) {
    if (!v.s.printer.ready || !v.s.printer.ready()) {
        ui::show_error(" Printer not ready ");
        ui::wait_input_and_dismiss();
        return Outcome::stay;
    }
    v.m.text.clear();
    ui::show_note(" Printing ");
    auto text = msgbase::read_text(*v.s.base);
    if (!text)
        return give(v, 0);
    if (!*v.s.show_control_lines)
        cut_seen_by(*text);
    remove_trailing_returns(*text);
    const bool printed = v.s.printer.print(printable_message(v.s, *text)) == 0;
    v.m.text = std::move(*text);
    v.m.pager.text = v.m.text;
    if (printed)
        ui::show_note(" Complete ");
    else
        ui::show_error(" Print spooler refused the job ");
    ui::wait_input_and_dismiss();
    return Outcome::stay;
}

Outcome page(Viewer &v, int key) {
    Pager &p = v.m.pager;
    switch (key) {
    case key_page_down:
        return pager_page_down(p) == PageResult::next_message ? give(v, key_ctrl_page_down)
                                                              : Outcome::laid_out;
    case key_page_up:
        return pager_page_up(p) == PageResult::previous_message ? give(v, key_ctrl_page_up)
                                                                : Outcome::laid_out;
    case key_down:
        if (v.m.ansi || pager_exhausted(p))
            return Outcome::stay;
        pager_line_down(p);
        return Outcome::laid_out;
    case key_up:
        if (v.m.ansi)
            return Outcome::stay;
        pager_line_up(p);
        return Outcome::laid_out;
    case key_home:
        if (v.m.ansi)
            return reload(v) ? Outcome::laid_out : give(v, 0);
        pager_home(p);
        return Outcome::laid_out;
    default: // End
        if (v.m.ansi || pager_exhausted(p))
            return Outcome::stay;
        pager_end(p);
        return Outcome::laid_out;
    }
}

// The keys that page have several names.
int paging_key(int key) {
    switch (key) {
    case key_enter:
    case 'N':
        return key_page_down;
    case '-':
    case 'P':
        return key_page_up;
    case ctrl('X'):
        return key_down;
    case 'H':
        return key_home;
    case 'E':
        return key_end;
    default:
        return key;
    }
}

Outcome command(Viewer &v, int key);

Outcome menu_bar(Viewer &v) {
    if (!v.s.hooks.menu_bar)
        return not_yet();
    const int key = v.s.hooks.menu_bar(v.s.function_keys);
    return key == 0 ? Outcome::stay : command(v, key);
}

Outcome toggles_and_pointers(Viewer &v, int key) {
    Session &s = v.s;
    switch (key) {
    case 160: // Alt-D
        toggle_deleted_view(s);
        return Outcome::stay;
    case ctrl('O'):
        toggle_default_origin(s);
        return Outcome::stay;
    case ctrl('W'):
        toggle_wrapping(s);
        return Outcome::stay;
    case ctrl('T'):
        *s.show_control_lines = !*s.show_control_lines;
        return reload(v) ? Outcome::laid_out : give(v, 0);
    case ctrl('Q'):
        s.thread_anchor = 0;
        show_header(s, true);
        return Outcome::stay;
    case ctrl('A'):
        msgbase::load_lastread(*s.lastread, s.base->current_path, s.user_number);
        return Outcome::stay;
    case ctrl('S'):
        msgbase::save_lastread(*s.lastread, s.base->current_path, s.user_number);
        return Outcome::stay;
    case 173: // Alt-X
        msgbase::save_lastread(*s.lastread, s.base->current_path, s.user_number);
        ui::console_write("\x1b[2J");
        if (s.hooks.exit_program)
            s.hooks.exit_program(0);
        return give(v, key_escape);
    default:
        return not_yet(); // Alt-O, Alt-T, Alt-C, Alt-N, Ctrl-N
    }
}

Outcome command(Viewer &v, int key) {
    key = paging_key(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
    switch (key) {
    case ' ':
        return Outcome::stay;
    case key_page_down:
    case key_page_up:
    case key_down:
    case key_up:
    case key_home:
    case key_end:
        return page(v, key);
    case key_ctrl_home:
        return go_to(v, 1, key);
    case key_ctrl_end:
        return go_to(v, v.s.base->message_count, key);
    case ctrl('D'):
        delete_or_undelete(v.s);
        show_flags_line(v.s);
        return Outcome::stay;
    case 'V':
        view_assoc_file(v.s);
        return Outcome::stay;
    case '+':
        return print(v);
    case 160:
    case ctrl('O'):
    case ctrl('W'):
    case ctrl('T'):
    case ctrl('Q'):
    case ctrl('A'):
    case ctrl('S'):
    case 173:
    case 152: // Alt-O
    case 148: // Alt-T
    case 174: // Alt-C
    case 177: // Alt-N
    case ctrl('N'):
        return toggles_and_pointers(v, key);
    case 164: // Alt-J
        return shell(v, "");
    case '/':
        return menu_bar(v);
    case '<':
    case '>':
        return v.personal ? Outcome::stay : give(v, key);
    default:
        break;
    }
    if (key >= key_alt_f1 && key <= key_alt_f10) {
        const std::size_t slot = static_cast<std::size_t>(key - key_alt_f1);
        if (slot < v.s.function_keys.size() && !v.s.function_keys[slot].empty())
            return shell(v, v.s.function_keys[slot]);
        return Outcome::stay;
    }
    if (is_thread_key(key)) {
        if (v.s.thread_anchor == 0)
            v.s.thread_anchor = v.s.base->current_message;
        return give(v, key);
    }
    if (is_reader_key(key))
        return give(v, key);
    ui::beep();
    return Outcome::stay;
}

void show_pending_notices(Viewer &v) {
    if (v.urgent_pending) {
        ui::show_titled(" URGENT! ", v.m.urgent);
        v.urgent_pending = false;
    } else if (!v.s.pending_note.empty()) {
        ui::show_note(v.s.pending_note);
    }
    v.s.pending_note.clear();
}

// A key, or the key a mouse press stands for.
int next_input() {
    for (;;) {
        ui::set_help_topic("readkeys  ", 10, 2);
        if (!ui::mouse_present())
            return ui::get_key();
        // A list, form or menu bar may have held the pointer to its window.
        ui::confine_pointer_to_screen();
        const ui::KeyOrPress in = ui::wait_key_or_press();
        if (!in.press)
            return in.key;
        const ui::MousePress &p = *in.press;
        const PressMeaning meaning =
            viewer_press_key(p.button, p.column, p.row, screen_width(), screen_height(),
                             ui::read_char_at(p.column, p.row));
        if (meaning.help_topic) {
            ui::set_help_topic(meaning.help_topic, 10, 2);
            if (ui::help_hook().function)
                ui::help_hook().function();
            continue;
        }
        if (meaning.key)
            return meaning.key;
    }
}

// Leaving a message that asks for a receipt, unless the viewer itself moved elsewhere.
void offer_receipt(const Viewer &v) {
    if (v.result == key_ctrl_home || v.result == key_ctrl_end || !v.s.hooks.return_receipt)
        return;
    if (v.s.base->current_header.attr & msgbase::attr_rreq)
        v.s.hooks.return_receipt();
}

} // namespace

int view_message(Session &s, std::uint16_t &highest_read, bool personal) {
    if (const int key = quick_skip())
        return key;
    Viewer v{s, highest_read, personal, {}, false, 0};
    if (!load_message(s, v.m, highest_read))
        return 0;
    if (const int key = quick_skip())
        return key;
    v.urgent_pending = !v.m.urgent.empty();
    show_first_page(s, v.m);
    after_layout(s, v.m);
    for (;;) {
        show_position_of(s, v.m);
        show_pending_notices(v);
        const int key = next_input();
        ui::close_pending_popup();
        const Outcome o = command(v, key);
        if (o == Outcome::give_back) {
            offer_receipt(v);
            return v.result;
        }
        if (o == Outcome::laid_out)
            after_layout(s, v.m);
    }
}

} // namespace reader
