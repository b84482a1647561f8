// Filling the utilities' inputs from the program state.
#include "app/tools_glue.h"

#include "app/environment.h"
#include "app/main_menu_reader.h"
#include "reader/search_messages.h"
#include "reader/session.h"
#include "state/program_state.h"
#include "tools/information.h"
#include "tools/kill_junk.h"
#include "tools/message_out.h"
#include "tools/print_messages.h"
#include "writer/macro_prompts.h"

namespace app {
namespace {

bool printer_ready(void *) {
    const reader::Printer p = reader::system_printer();
    return p.ready(p.context);
}

int print_job(void *, std::string_view text) {
    const reader::Printer p = reader::system_printer();
    return p.print(p.context, text);
}

std::string answer(void *, std::string_view prompt, int width, std::string_view start, char kind) {
    return writer::answer_or_die(prompt, width, start, kind);
}

int yes_no(void *, std::string_view prompt) {
    return writer::yes_no(prompt);
}

// The search runs on a cursor of its own, so the current message stays where it is.
std::uint16_t search_for_print(void *context, std::uint16_t from, bool again) {
    Environment &env = environment_of(context);
    msgbase::MessageBaseState at = env.state.base;
    at.current_message = from;
    reader::Session s = reader_session(env);
    s.base = &at;
    return reader::search_messages(s, again, false);
}

} // namespace

void configure_printing(tools::PrintSettings &p, const Settings &c) {
    p.page_length = c.page_length;
    p.top_margin = c.top_margin;
    p.bottom_margin = c.bottom_margin;
    p.left_margin = c.left_margin;
    p.text_width = c.text_width;
    p.before_header = c.before_header;
    p.after_header = c.after_header;
    p.after_text = c.after_text;
    p.after_printing = c.after_printing;
    p.export_name = c.export_name;
}

void run_information(const ProgramState &state) {
    tools::InformationSources s;
    s.lines = state.settings.lines;
    s.current_path = state.base.current_path;
    s.nodelist_nodes = state.nodelist_index.count;
    s.nodelist_dir = state.settings.nodelist;
    s.area = state.base.current_area_entry;
    s.user_names = state.user_names;
    s.own_addresses = state.own_addresses;
    s.function_keys.assign(state.function_key_commands.begin(), state.function_key_commands.end());
    // A pointer into the program state, not a copy: the table must stay in place while the pages
    // are shown.
    s.areas = &state.area_table;
    tools::show_information(s);
}

void run_kill_junk(Environment &env) {
    ProgramState &state = env.state;
    msgbase::AreaSettings settings = area_settings(state);
    tools::JunkBase b{state.base, state.area_table, settings, state.identity};
    tools::kill_junk(b, env.kept_junk);
}

void run_print_messages(Environment &env) {
    ProgramState &state = env.state;
    tools::MessageOut m{state.base, state.toggles.show_control_lines, env.print};
    tools::print_messages_dialog(m, state.lastread_table,
                                 {&env, printer_ready, print_job, search_for_print});
}

tools::BreakdownServices breakdown_services(Environment &env) {
    return {&env, answer, yes_no, printer_ready, print_job};
}

void echo_breakdown_hook(void *context) {
    Environment &env = environment_of(context);
    tools::echo_breakdown(env.state.base, breakdown_services(env));
}

} // namespace app
