// The main menu: 23 commands over the current area, address, name and path, one table
// line each. Each command runs to completion and comes back.
#include "app/main_menu.h"

#include "app/editor_glue.h"
#include "app/mail_pass.h"
#include "app/main_menu_reader.h"
#include "app/main_menu_scan.h"
#include "app/menu_lists.h"
#include "app/nodelist_glue.h"
#include "app/shell_out.h"
#include "app/tools_glue.h"
#include "app/writer_glue.h"
#include "msgbase/message_base.h"
#include "nodelist_ui/lookup.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "state/program_state.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/select_line.h"
#include "ui/window.h"
#include "writer/macro.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace app {

namespace {

// Draws a window of command lines, waits for a choice and runs the command behind it until one
// says to leave. One table gives each line its key, text, handler and preconditions, and the hot
// keys, the drawn texts and the dispatch all follow its order. The loop in main_menu gets a line
// number or a key code from the light bar, passes it to run_line or run_key, and the Then they
// return decides how much of the screen is made again. Handlers share the program state and the
// window through Menu; those that close the window return rebuild or leave.
constexpr std::uint16_t last_area = 4095;

// What main_menu does after a command: choose goes straight back to the light bar, redraw writes
// the lines again in the open window, rebuild closes a window still open and builds a new one, and
// leave returns to the caller.
enum class Then { choose, redraw, rebuild, leave };

struct Menu {
    ProgramState &state;
    Environment &env;
    ui::OwnedWindow window;
    int last_line = 1;
    std::string title;
    std::string hot_keys;
    int running = 0; // the line whose command runs
};

// Bit 0 is written first, so the string reads from the low bit to the high one: 0x0005 gives an X,
// a dash, an X and 13 dashes between the brackets.
std::string area_attribute_string(std::uint16_t attr) {
    std::string s = "[";
    for (int bit = 0; bit < 16; ++bit)
        s += (attr >> bit) & 1 ? 'X' : '-';
    return s + "]";
}

std::string area_text(const ProgramState &st) {
    char buf[160];
    const msgbase::MessageBaseState &b = st.base;
    // The name is cut to 12 characters to keep the line short. The range reads 1-N, or 0-0 when
    // the area has no messages.
    std::snprintf(buf, sizeof buf, "[A]rea change (#%u/%1.12s) (%u-%u) %s", b.current_area,
                  b.current_area_entry.name.c_str(), b.message_count ? 1u : 0u, b.message_count,
                  area_attribute_string(b.current_area_entry.attr).c_str());
    return buf;
}

std::string address_text(const ProgramState &st) {
    char buf[160];
    const NetAddress &a = st.identity.current_address;
    // At most 24 characters of the domain are shown, though the address may hold 36.
    std::snprintf(buf, sizeof buf, "[C]hange address (%u:%u/%01u.%01u@%-1.24s)", a.zone, a.net,
                  a.node, a.point, a.domain.c_str());
    return buf;
}

std::string name_text(const ProgramState &st) {
    return "[T]oggle current name (" + st.identity.current_user_name + ")";
}

std::string path_text(const ProgramState &st) {
    char buf[160];
    const msgbase::MessageBaseState &b = st.base;
    std::snprintf(buf, sizeof buf, "[!]Change msg path (%.42s)",
                  b.current_path.empty() ? "DEFAULT DIR" : b.current_path.c_str());
    return buf;
}

void close(Menu &m) {
    m.window.reset();
}

// The note stays until the next key, which is then the next choice.
Then note_and_choose(const char *text) {
    ui::show_note(text);
    ui::wait_input_and_dismiss();
    return Then::choose;
}

// A failure has been shown and waited for.
bool save_pointers(ProgramState &st) {
    return msgbase::save_lastread(st.lastread_table, st.base.current_path, st.settings.user_number);
}

void load_pointers(ProgramState &st) {
    msgbase::load_lastread(st.lastread_table, st.base.current_path, st.settings.user_number);
}

Then quit_saving(Menu &m) {
    // A failed save does not hold the user in the menu; it sets the flag and the program leaves
    // all the same.
    if (!save_pointers(m.state))
        m.state.lastread_unsaved = true; // the program's exit code says so

    close(m);
    return Then::leave;
}

// Writes no pointers, so what changed since the last save stays in memory only.
Then quit_without_saving(Menu &m) {
    close(m);
    return Then::leave;
}

Then read_messages(Menu &m) {
    (void)msgbase::read_header(m.state.base, false);
    ui::close_pending_popup();
    close(m);
    // Neither personal nor tour: a plain read of the current area, where the scans pass tour as
    // true.
    run_reader(m.env, false, false);
    ui::close_pending_popup();
    (void)msgbase::read_header(m.state.base, false);
    ui::clear_screen(); // the menu goes on an empty screen, not around the reader's
    return Then::rebuild;
}

Then global_scan(Menu &m) {
    close(m);
    // The scan puts the area and message back itself, so only the screen has to be made again
    // afterwards.
    scan_all_areas(m.env, false);
    ui::clear_screen();
    return Then::rebuild;
}

Then personal_scan(Menu &m) {
    close(m);
    scan_all_areas(m.env, true);
    ui::clear_screen();
    return Then::rebuild;
}

// The count as the files have it: an import, or another program, stores messages in the
// current area behind the count taken when the area was entered.
void recount(ProgramState &st) {
    msgbase::MessageBaseState &b = st.base;
    // Area 0 stands for no area and has no files to count, so its count is 0.
    b.message_count =
        b.current_area == 0 ? 0 : msgbase::count_messages_quietly(b.current_path, b.current_area);
    // If the files now hold fewer messages, the position moves back to the last one: message 40
    // with a count of 25 becomes 25, and with a count of 0 it becomes 0.
    if (b.current_message > b.message_count)
        b.current_message = b.message_count;
}

Then import_mail(Menu &m) {
    close(m);
    run_mail_import(m.state, true);
    recount(m.state);
    return Then::rebuild;
}

Then export_mail(Menu &m) {
    close(m);
    run_mail_export(m.state, true);
    return Then::rebuild;
}

void reload_areas(ProgramState &st) {
    msgbase::release_areas(st.area_table);
    st.area_table = msgbase::load_areas(area_settings(st), st.base.current_path);
    // Reset before change_area, so the selection in the new table starts from the default entry
    // and not from what the released table gave.
    st.base.current_area_entry = st.default_area;
    change_area(st, st.base.current_area);
    // change_area counts the messages but leaves current_message alone, so a position past the new
    // count is pulled back here.
    if (st.base.current_message > st.base.message_count)
        st.base.current_message = st.base.message_count;
}

// The pointers are saved before the other program runs and loaded after it, so it finds the
// current ones on disk and its own changes are taken over; the area table is read again for the
// same reason. A key other than M or P returns before anything is saved.
Then companion_programs(Menu &m) {
    ui::show_titled(" Select function ", " [M]Edit or M[P]ost? (M/P) ");
    const int key = ui::upper_key(ui::wait_prompt_key(ui::pending_popup()));
    ui::close_pending_popup();
    if (key != 'M' && key != 'P')
        return Then::choose;
    (void)save_pointers(m.state);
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

Then command_shell(Menu &) {
    ShellOut("");
    return Then::choose;
}

Then edit_headers(Menu &m) {
    close(m);
    static_cast<void>(edit_current_header(m.env, writer::HeaderEditMode::stored));
    return Then::rebuild;
}

Then nodelist_review(Menu &m) {
    nodelist::scan_nodelist(m.env.nodelist);
    return Then::choose;
}

// The preparation runs with the menu still open, so when it returns false the current header is
// read again and the menu simply goes on. Only when it returns true is the window closed and the
// message posted.
Then write_message(Menu &m) {
    if (!prepare_menu_message(m.env)) {
        (void)msgbase::read_header(m.state.base, false);
        return Then::choose;
    }
    close(m);
    post_menu_message(m.env);
    (void)msgbase::read_header(m.state.base, false);
    return Then::rebuild;
}

// A line whose work is one call on the state, then a fixed way back to the menu.
template <auto work, Then then> Then call(Menu &m) {
    // Both work and the way back are template arguments, so each instance is a plain function with
    // the signature of MenuLine::run and can stand in the table.
    work(m.state);
    return then;
}

// The same for work that needs the whole environment.
template <auto work, Then then> Then call_env(Menu &m) {
    work(m.env);
    return then;
}

// One of text and value_text is set on each line and the other is null. run_line tests the two
// needs flags before it calls run, so a handler that sets them can count on an area other than 0
// and on at least one message.
struct MenuLine {
    char hot_key;
    const char *text;                                     // a fixed line, or
    std::string (*value_text)(const ProgramState &state); // a line showing a value
    Then (*run)(Menu &m);
    bool needs_area;
    bool needs_messages;
};

// The lines in menu order; a line's number is its place here, from 1.
const MenuLine menu_lines[] = {
    {'A', nullptr, area_text, call<menu_area_list, Then::rebuild>, false, false},
    {'C', nullptr, address_text, call<menu_choose_address, Then::redraw>, false, false},
    {'E', "[E]dit headers", nullptr, edit_headers, true, true},
    {'G', "[G]lobally read new messages", nullptr, global_scan, false, false},
    {'I', "[I]nformation", nullptr, call<run_information, Then::redraw>, false, false},
    {'N', "[N]odelist review", nullptr, nodelist_review, false, false},
    {'O', "[O]rigin line edit", nullptr, call<write_default_origin, Then::choose>, false, false},
    {'P', "[P]ersonal message check", nullptr, personal_scan, false, false},
    {'R', "[R]ead messages", nullptr, read_messages, true, true},
    {'S', "[S]can messages", nullptr, call<menu_message_scanner, Then::choose>, true, true},
    {'T', nullptr, name_text, call<menu_choose_user_name, Then::redraw>, false, false},
    {'W', "[W]rite message", nullptr, write_message, true, false},
    {'Q', "[Q]uit/Save LMR pointers (or ESC)", nullptr, quit_saving, false, false},
    {'D', "Quit/[D]on't save LMR pointers", nullptr, quit_without_saving, false, false},
    {'L', "[L]MR Reload", nullptr, call<load_pointers, Then::choose>, false, false},
    {'+', "[+]Print messages", nullptr, call_env<run_print_messages, Then::redraw>, false, true},
    {'K', "[K]ill Junk", nullptr, call_env<run_kill_junk, Then::redraw>, false, false},
    {'!', nullptr, path_text, call<menu_choose_path, Then::redraw>, false, false},
    {' ', "Text Editor [SpaceBar]", nullptr, call_env<edit_text_file, Then::redraw>, false, false},
    {'M', "I[M]port mail", nullptr, import_mail, false, false},
    {'X', "E[X]port mail", nullptr, export_mail, false, false},
    {'#', "[#]Msg Area Maintenance", nullptr, companion_programs, false, false},
    {'J', "[J]ump to DOS", nullptr, command_shell, false, false},
};

// main_menu takes a choice up to this number as a table line and a greater one as a key code.
constexpr int line_count = static_cast<int>(std::size(menu_lines));

// Character n belongs to line n, so the order must stay that of the table, and a new line needs a
// key that no other line has.
std::string all_hot_keys() {
    std::string keys;
    for (const MenuLine &l : menu_lines)
        keys += l.hot_key;
    return keys;
}

// Built afresh at each call, so the lines with a value show the state as it is now.
std::vector<std::string> line_texts(const ProgramState &state) {
    std::vector<std::string> texts;
    for (const MenuLine &l : menu_lines)
        texts.push_back(l.value_text ? l.value_text(state) : l.text);
    return texts;
}

// The lines that fit; on a screen too short for all, the light bar scrolls them.
void draw_lines(Menu &m) {
    ui::close_pending_popup();
    ui::window_gotoxy(m.window.get(), 0, 0);
    // Two rows go to the frame: a height of 25 leaves 23, just enough for the 23 lines. Without a
    // window the count is 0 and the loop writes nothing.
    const int rows = m.window ? m.window->height - 2 : 0;
    const std::vector<std::string> texts = line_texts(m.state);
    for (int n = 1; n <= line_count && n <= rows; ++n) {
        // The last line written gets no newline, which would take the cursor past the bottom row.
        const char *end = n < line_count && n < rows ? "\n" : "";
        // Padding and cutting to 65 columns makes a redraw cover the old text completely, even
        // when the new value is shorter.
        ui::window_printf(m.window.get(), "%-65.65s%s",
                          texts[static_cast<std::size_t>(n - 1)].c_str(), end);
    }
}

void build(Menu &m) {
    ui::close_pending_popup();
    m.window = ui::open_window(6, 1, 25, 67);
    ui::set_frame_style(m.window.get(), 1);
    // draw_lines does not touch the title, so the star follows mail_present only when the window
    // is built.
    m.title = std::string(" Brevora ") + BREVORA_VERSION + " message reader " +
              (m.state.mail_present ? " * " : "");
    ui::set_window_title(m.window.get(), m.title.c_str());
    ui::set_window_attr(m.window.get(), ui::slot_all, 0x0F);
    ui::set_window_attr(m.window.get(), ui::slot_highlight, 0x78);
    ui::set_window_attr(m.window.get(), ui::slot_frame, 0x02);
    ui::set_window_attr(m.window.get(), ui::slot_title, 0x0E);
    ui::show_window(m.window.get());
    draw_lines(m);
}

Then run_line(Menu &m, int n) {
    if (n == 0) // Escape
        return quit_saving(m);
    const MenuLine &l = menu_lines[n - 1];
    m.running = n;
    if (l.needs_area && m.state.base.current_area == 0)
        return note_and_choose(" Select an area first ");
    // Counted again before the test, so messages stored since the area was entered are seen. A
    // line that sets only this flag is still refused in area 0, where the count becomes 0.
    if (l.needs_messages)
        recount(m.state);
    if (l.needs_messages && m.state.base.message_count == 0)
        return note_and_choose(" None here ");
    return l.run(m);
}

Then area_key(Menu &m, int key) {
    // The areas form a ring from 1 to 4095: one step down from 1 gives 4095 and one step up from
    // 4095 gives 1. From area 0 a step down gives 4095 and a step up gives 1.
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
    // run_key passes on six keys and five are handled above, so only End is left.
    default: // End
        area = last_area;
        break;
    }
    change_area(m.state, area);
    return Then::redraw;
}

Then run_key(Menu &m, int key) {
    if (key >= ui::key_alt_f1 && key <= ui::key_alt_f10) {
        // Alt-F1 gives index 0 and Alt-F10 index 9. A key with an empty command does nothing,
        // without a beep.
        const std::string &command =
            m.state.function_key_commands[static_cast<std::size_t>(key - ui::key_alt_f1)];
        if (!command.empty())
            ShellOut(writer::expand_shell_command(command, m.state.base));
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
    // Lives as long as the menu, so every reader run gets pointers to the same search, marks and
    // kept junk.
    Environment env(state);
    configure_printing(env.print, state.settings);
    Menu m{state, env, {}, 1, {}, all_hot_keys()};
    build(m);
    unsigned laid_out = ui::screen_size_serial();
    for (;;) {
        if (laid_out != ui::screen_size_serial()) { // the terminal changed size meanwhile
            laid_out = ui::screen_size_serial();
            if (m.window)
                close(m);
            ui::clear_screen();
            ui::reset_clock();
            build(m);
        }
        ui::set_help_topic("mainmenu  ", 18, 0);
        ui::set_cursor(0, ui::screen().height - 1);
        if (m.last_line < 1 || m.last_line > line_count)
            m.last_line = 1;
        int choice = 0;
        {
            // A resize during the wait comes back as key_resized, and the top of the loop then
            // lays the menu out anew. The scope ends before the command runs, so it covers this
            // wait alone.
            const ui::ResizeKeyScope follow_size(laid_out);
            choice = ui::select_line_of(m.window.get(), line_texts(state), m.last_line,
                                        m.hot_keys.c_str());
        }
        // Tested before last_line is stored, so the light bar is still on the same line after a
        // resize.
        if (choice == ui::key_resized)
            continue;
        m.last_line = choice;
        const Then then = choice <= line_count ? run_line(m, choice) : run_key(m, choice);
        if (then == Then::leave)
            return;
        if (then == Then::rebuild) {
            // Some commands, such as the area list, return rebuild with the window still open;
            // others have closed it already.
            if (m.window)
                close(m);
            build(m);
        } else if (then == Then::redraw) {
            draw_lines(m);
        }
    }
}

} // namespace app
