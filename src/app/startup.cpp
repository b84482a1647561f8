// Start-up in its fixed order, the mail pass by DOMAIL, the main menu and the end.
#include "app/startup.h"

#include "app/shell_out.h"
#include "app/start_checks.h"
#include "app/tools_glue.h"
#include "config/console.h"
#include "msgbase/area_table.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "platform/clock.h"
#include "ui/keys.h"

namespace app {
namespace {

constexpr const char *version_text = "MBrv 1.17";
constexpr const char *clear_screen = "\x1b[2J";

void begin(ProgramState &state, const StartupHooks &hooks) {
    (void)hooks.open_screen(hooks.context); // colour or monochrome changes nothing after this
    console_err("\x1b[2J\x1b[0mLoading help...\n");
    hooks.install_break(hooks.context);
    hooks.load_help(hooks.context);
    console_out(std::string("Version ") + version_text);
    state.identity.current_address = NetAddress{};
}

// How start-up ends. A failure that does not wait for a key leaves its line for after
// the terminal is given back: written into the screen, it would vanish with it.
struct Ending {
    int code = exit_normal;
    const char *line = nullptr;
};

// The configuration and what start-up does right after it: mouse, last-read table,
// start area and nodelist index. Code 0 to go on.
Ending configure(const std::vector<std::string> &args, ProgramState &state,
                 const StartupHooks &hooks) {
    ConfigRequest request = config_request_from_arguments(args);
    Configuration config;
    if (load_configuration(request.file, request.application, config) != config_ok) {
        hooks.wait_key(hooks.context);
        return {exit_config_failed};
    }
    apply_configuration(state, std::move(config));
    swap_settings() = swap_settings_from(state.settings);
    ui::set_quiet(state.quiet);
    const Settings &s = state.settings;
    state.base.current_area = s.start;
    if (!s.no_mouse)
        state.mouse_present = hooks.detect_mouse(hooks.context);
    if (s.total_areas > 0 && !msgbase::lastread_create(state.lastread_table, s.total_areas))
        return {exit_no_lastread_memory, "\nOut of memory for LMRs\n"};
    select_start_area(state);
    if (!s.no_nodelist)
        nodelist::load_nodelist_index(state.nodelist_index, s.nodelist);
    return {};
}

// A configured size beyond any terminal would only exhaust memory for the screen cells.
constexpr std::uint16_t max_screen_side = 1000;

std::uint16_t screen_side(std::uint16_t configured, std::uint16_t detected) {
    if (configured == 0)
        return detected;
    return configured > max_screen_side ? max_screen_side : configured;
}

void size_screen(ProgramState &state, const StartupHooks &hooks) {
    ScreenSize detected = hooks.screen_size(hooks.context);
    state.screen_width = screen_side(state.settings.width, detected.columns);
    state.screen_height = screen_side(state.settings.height, detected.rows);
    hooks.set_screen_size(hooks.context, ScreenSize{state.screen_width, state.screen_height});
    if (state.settings.width == 0 && state.settings.height == 0 && hooks.follow_terminal_size)
        hooks.follow_terminal_size(hooks.context,
                                   ScreenSize{state.screen_width, state.screen_height});
}

void check_inbound(ProgramState &state) {
    if (state.settings.inbound.empty() || !inbound_has_mail(state.settings.inbound))
        return;
    console_out("\n   \x1b[0;1;5;31m   Mail present in inbound directory.\x1b[0m\n");
    platform::clock().sleep_one_second();
    state.mail_present = true;
}

// Area 0 is no area: counting it would only leave a note about it.
void count_current_area(ProgramState &state) {
    msgbase::MessageBaseState &base = state.base;
    base.message_count =
        base.current_area == 0 ? 0 : msgbase::count_messages(base.current_path, base.current_area);
}

void take_identity(ProgramState &state) {
    if (!state.own_addresses.empty())
        state.identity.current_address = state.own_addresses.front();
    state.destination_domain = state.identity.current_address.domain;
    if (state.default_origin.empty())
        state.default_origin = "UNKNOWN MORB";
    state.base.current_path = state.message_paths.empty() ? "" : state.message_paths.front();
    state.identity.current_user_name = state.user_names.front();
}

void open_areas(ProgramState &state) {
    msgbase::MessageBaseState &base = state.base;
    count_current_area(state);
    if (state.mouse_present)
        console_err("\nMouse detected.");
    msgbase::load_lastread(state.lastread_table, base.current_path, state.settings.user_number);
    console_err("\nLoading areas...");
    msgbase::AreaSettings areas = area_settings(state);
    state.area_table = msgbase::load_areas(areas, base.current_path);
    state.default_area = msgbase::AreaEntry{"Unknown", 0, 0, 0, 0, 0};
    base.current_area_entry = state.default_area;
    (void)msgbase::select_area(state.area_table, areas, base.current_area, base.current_area_entry,
                               state.identity);
}

// DOMAIL: 1 import, 3 export, 5 both; one more (2, 4, 6) skips the pauses. Returns
// whether a pass ran unattended.
bool run_mail_pass(ProgramState &state, const StartupHooks &hooks) {
    std::uint8_t mode = state.settings.domail;
    if (mode < 1 || mode > 6)
        return false;
    bool pause = mode % 2 == 1;
    int pass = (mode + 1) / 2; // 1 import, 2 export, 3 both
    if (pass != 2)
        hooks.import_mail(hooks.context, state, pause);
    if (pass != 1)
        hooks.export_mail(hooks.context, state, pause);
    return !pause;
}

Ending run_steps(const std::vector<std::string> &args, ProgramState &state,
                 const StartupHooks &hooks) {
    if (hooks.terminal_problem)
        if (const char *line = hooks.terminal_problem(hooks.context))
            return {exit_unusable_terminal, line};
    begin(state, hooks);
    if (Ending e = configure(args, state, hooks); e.code != 0)
        return e;
    size_screen(state, hooks);
    // Nothing has been read or written but the configuration yet.
    if (hooks.screen_size_problem)
        if (const char *line = hooks.screen_size_problem(
                hooks.context, ScreenSize{state.screen_width, state.screen_height}))
            return {exit_unusable_terminal, line};
    if (state.user_names.empty() || state.settings.user_number == 0)
        return {exit_missing_identity, "\nName and/or user # missing in config file!\n"};
    check_inbound(state);
    take_identity(state);
    open_areas(state);
    // The unattended modes are for a mail run from a scheduler: the program ends after it.
    if (run_mail_pass(state, hooks))
        return {};
    count_current_area(state);
    if (!allocate_line_table(state)) {
        console_err("\nScrew it, not enough memory.\n");
        hooks.wait_key(hooks.context);
        return {exit_no_line_table};
    }
    console_err("\n");
    hooks.close_pending_popup(hooks.context);
    console_out(clear_screen);
    hooks.main_menu(hooks.context, state);
    console_out(clear_screen);
    if (state.lastread_unsaved)
        return {exit_lastread_unsaved, "\nLASTREAD.BBS could not be written: last-read pointers "
                                       "not saved\n"};
    return {};
}

} // namespace

int run_brevora(const std::vector<std::string> &args, ProgramState &state,
                const StartupHooks &hooks) {
    Ending e = run_steps(args, state, hooks);
    hooks.close_screen(hooks.context);
    if (e.line)
        console_out(e.line);
    return e.code;
}

} // namespace app
