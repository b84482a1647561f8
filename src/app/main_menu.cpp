// The main menu: 23 commands over the current area, address, name and path. Each command
// runs to completion and comes back; commands of subsystems not built yet answer with a
// note and leave the key that removes it as the next choice.
#include "app/main_menu.h"

#include "app/mail_pass.h"
#include "app/main_menu_reader.h"
#include "app/main_menu_scan.h"
#include "app/program_state.h"
#include "app/shell_out.h"
#include "msgbase/message_base.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace app {

namespace {

constexpr const char *hot_keys = "ACEGINOPRSTWQDL+K! MX#J";
constexpr int menu_lines = 23;
constexpr std::uint16_t last_area = 4095;

enum class Then { choose, redraw, rebuild, leave };

struct Menu {
    ProgramState &state;
    ui::PopupWindow *window = nullptr;
    int last_line = 1;
    std::string title;
};

std::string area_attribute_string(std::uint16_t attr) {
    std::string s = "[";
    for (int bit = 0; bit < 16; ++bit)
        s += (attr >> bit) & 1 ? 'X' : '-';
    return s + "]";
}

std::string line_text(const ProgramState &st, int line) {
    char buf[160];
    const msgbase::MessageBaseState &b = st.base;
    switch (line) {
    case 1:
        std::snprintf(buf, sizeof buf, "[A]rea change (#%u/%1.12s) (%u-%u) %s", b.current_area,
                      b.current_area_entry.name.c_str(), b.message_count ? 1u : 0u, b.message_count,
                      area_attribute_string(b.current_area_entry.attr).c_str());
        return buf;
    case 2: {
        const NetAddress &a = st.identity.current_address;
        std::snprintf(buf, sizeof buf, "[C]hange address (%u:%u/%01u.%01u@%-1.24s)", a.zone, a.net,
                      a.node, a.point, a.domain.c_str());
        return buf;
    }
    case 11:
        return "[T]oggle current name (" + st.identity.current_user_name + ")";
    case 18:
        std::snprintf(buf, sizeof buf, "[!]Change msg path (%.42s)",
                      b.current_path.empty() ? "DEFAULT DIR" : b.current_path.c_str());
        return buf;
    default:
        break;
    }
    static const char *const fixed[menu_lines + 1] = {
        "",
        "",
        "",
        "[E]dit headers",
        "[G]lobally read new messages",
        "[I]nformation",
        "[N]odelist review",
        "[O]rigin line edit",
        "[P]ersonal message check",
        "[R]ead messages",
        "[S]can messages",
        "",
        "[W]rite message",
        "[Q]uit/Save LMR pointers (or ESC)",
        "Quit/[D]on't save LMR pointers",
        "[L]MR Reload",
        "[+]Print messages",
        "[K]ill Junk",
        "",
        "Text Editor [SpaceBar]",
        "I[M]port mail",
        "E[X]port mail",
        "[#]Msg Area Maintenance",
        "[J]ump to DOS",
    };
    return fixed[line];
}

bool has_value(int line) {
    return line == 1 || line == 2 || line == 11 || line == 18;
}

void draw_lines(Menu &m) {
    ui::close_pending_popup();
    ui::window_gotoxy(m.window, 0, 0);
    for (int line = 1; line <= menu_lines; ++line) {
        const std::string text = line_text(m.state, line);
        const char *end = line < menu_lines ? "\n" : "";
        if (has_value(line))
            ui::window_printf(m.window, "%-65.65s%s", text.c_str(), end);
        else
            ui::window_printf(m.window, "%s%s", text.c_str(), end);
    }
}

void build(Menu &m) {
    ui::close_pending_popup();
    m.window = ui::create_window(6, 1, 25, 67);
    ui::set_frame_style(m.window, 1);
    m.title = std::string(" Brevora ") + BREVORA_VERSION + " message reader " +
              (m.state.mail_present ? " * " : "");
    ui::set_window_title(m.window, m.title.c_str());
    ui::set_window_attr(m.window, 4, 0x0F);
    ui::set_window_attr(m.window, 2, 0x78);
    ui::set_window_attr(m.window, 0, 0x02);
    ui::set_window_attr(m.window, 1, 0x0E);
    ui::show_window(m.window);
    draw_lines(m);
}

void close(Menu &m) {
    ui::close_window(m.window);
    m.window = nullptr;
}

// The note stays until the next key, which is then the next choice.
Then note_and_choose(const char *text) {
    ui::show_note(text);
    ui::wait_input_and_dismiss();
    return Then::choose;
}

bool area_missing(const Menu &m) {
    return m.state.base.current_area == 0;
}

bool messages_missing(const Menu &m) {
    return m.state.base.message_count == 0;
}

void save_pointers(ProgramState &st) {
    msgbase::save_lastread(st.lastread_table, st.base.current_path, st.settings.user_number);
}

void load_pointers(ProgramState &st) {
    msgbase::load_lastread(st.lastread_table, st.base.current_path, st.settings.user_number);
}

Then read_messages(Menu &m) {
    if (area_missing(m))
        return note_and_choose(" Select an area first ");
    if (messages_missing(m))
        return note_and_choose(" None here ");
    (void)msgbase::read_header(m.state.base, false);
    ui::close_pending_popup();
    close(m);
    run_reader(m.state, false, false);
    ui::close_pending_popup();
    (void)msgbase::read_header(m.state.base, false);
    return Then::rebuild;
}

Then scan(Menu &m, bool personal) {
    close(m);
    scan_all_areas(m.state, personal);
    return Then::rebuild;
}

Then mail(Menu &m, bool import) {
    close(m);
    (import ? run_mail_import : run_mail_export)(m.state, true);
    return Then::rebuild;
}

void reload_areas(ProgramState &st) {
    msgbase::release_areas(st.area_table);
    st.area_table = msgbase::load_areas(area_settings(st), st.base.current_path);
    st.base.current_area_entry = st.default_area;
    change_area(st, st.base.current_area);
    if (st.base.current_message > st.base.message_count)
        st.base.current_message = st.base.message_count;
}

Then companion_programs(Menu &m) {
    ui::show_titled(" Select function ", " [M]Edit or M[P]ost? (M/P) ");
    const int key = std::toupper(ui::wait_prompt_key(ui::pending_popup()));
    ui::close_pending_popup();
    if (key != 'M' && key != 'P')
        return Then::choose;
    save_pointers(m.state);
    if (key == 'M')
        ShellOut("MEDIT.EXE");
    else if (const auto batch = platform::find_on_path("RUNMPOST.BAT")) {
        (void)shell_out_batch(*batch, {});
    } else {
        ui::show_error(" Can't find RUNMPOST.BAT ");
        ui::wait_key_and_dismiss();
    }
    load_pointers(m.state);
    reload_areas(m.state);
    return Then::redraw;
}

Then not_yet(Menu &m, bool needs_area, bool needs_messages) {
    if (needs_area && area_missing(m))
        return note_and_choose(" Select an area first ");
    if (needs_messages && messages_missing(m))
        return note_and_choose(" None here ");
    return note_and_choose(" Not available yet ");
}

Then run_line(Menu &m, int line) {
    switch (line) {
    case 0:
    case 13:
        save_pointers(m.state);
        close(m);
        return Then::leave;
    case 14:
        close(m);
        return Then::leave;
    case 3:
    case 10:
        return not_yet(m, true, true);
    case 4:
        return scan(m, false);
    case 8:
        return scan(m, true);
    case 9:
        return read_messages(m);
    case 12:
        return not_yet(m, true, false);
    case 15:
        load_pointers(m.state);
        return Then::choose;
    case 16:
        return not_yet(m, false, true);
    case 20:
        return mail(m, true);
    case 21:
        return mail(m, false);
    case 22:
        return companion_programs(m);
    case 23:
        ShellOut("");
        return Then::choose;
    default: // 1, 2, 5, 6, 7, 11, 17, 18, 19: their dialogs come later
        return not_yet(m, false, false);
    }
}

Then area_key(Menu &m, int key) {
    std::uint16_t area = m.state.base.current_area;
    switch (key) {
    case ui::key_home:
        area = 1;
        break;
    case ui::key_page_up:
    case ui::key_right:
        area = area <= 1 ? last_area : static_cast<std::uint16_t>(area - 1);
        break;
    case ui::key_page_down:
    case ui::key_left:
        area = area >= last_area ? 1 : static_cast<std::uint16_t>(area + 1);
        break;
    default: // End
        area = last_area;
        break;
    }
    change_area(m.state, area);
    return Then::redraw;
}

Then run_key(Menu &m, int key) {
    if (key >= ui::key_alt_f1 && key <= ui::key_alt_f10) {
        const std::string &command =
            m.state.function_key_commands[static_cast<std::size_t>(key - ui::key_alt_f1)];
        if (!command.empty())
            ShellOut(command);
        return Then::choose;
    }
    if (key == ui::key_home || key == ui::key_end || key == ui::key_page_up ||
        key == ui::key_page_down || key == ui::key_left || key == ui::key_right)
        return area_key(m, key);
    ui::beep(); // F10
    return Then::choose;
}

} // namespace

void main_menu(ProgramState &state) {
    Menu m{state, nullptr, 1, {}};
    build(m);
    for (;;) {
        ui::set_help_topic("mainmenu  ", 18, 0);
        ui::set_cursor(0, ui::screen().height - 1);
        if (m.last_line < 1 || m.last_line > menu_lines)
            m.last_line = 1;
        m.last_line = ui::select_line(m.window, m.last_line, hot_keys);
        const int choice = m.last_line;
        const Then then = choice <= menu_lines ? run_line(m, choice) : run_key(m, choice);
        if (then == Then::leave)
            return;
        if (then == Then::rebuild) {
            if (m.window)
                close(m);
            build(m);
        } else if (then == Then::redraw) {
            draw_lines(m);
        }
    }
}

} // namespace app
