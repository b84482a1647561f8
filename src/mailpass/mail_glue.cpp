// Filling the mail settings from the program state. The passes write on the output road;
// in brevutil that prints plain text, without escapes or progress lines in a log.
#include "mailpass/mail_glue.h"
#include "mailpass/mail_log.h"

#include "config/config.h"
#include "config/console.h"
#include "mail/export.h"
#include "mail/import.h"

namespace app {
namespace {

// Connects the mail passes to the program state and runs one pass as a command. mail_settings_from
// copies the state into the settings a pass works on, and mail_settings_back returns the values to
// be kept. run_mail_command loads the configuration, completes a state of its own, and runs the
// import or export on the copied settings.
void no_wait(void *) {}

} // namespace

mail::MailSettings mail_settings_from(const ProgramState &state) {
    mail::MailSettings s;
    s.inbound = state.settings.inbound;
    s.outbound = state.settings.outbound;
    s.message_path = state.base.current_path;
    s.own_addresses = state.own_addresses;
    s.current_address = state.identity.current_address;
    s.netboard = state.settings.netboard;
    s.badarea = state.settings.badarea;
    s.compress = state.settings.compress;
    s.dupes = state.settings.dupes;
    // The setting is stored as a negative, so no_seen_by true gives seen_by false.
    s.seen_by = !state.settings.no_seen_by;
    s.packet_passwords = state.settings.packet_passwords;
    s.domail = state.settings.domail;
    s.areas = state.area_table.entries;
    s.areas_problem = state.area_table.problem;
    s.io = mail::console_mail_io();
    return s;
}

// Returns just the current address and netboard; changes a pass makes to other settings end with
// its copy.
void mail_settings_back(ProgramState &state, const mail::MailSettings &settings) {
    state.identity.current_address = settings.current_address;
    state.settings.netboard = settings.netboard;
}

int run_mail_command(const std::string &config_file, const std::string &application,
                     MailPasses passes) {
    Configuration config;
    if (load_configuration(config_file, application, config) != config_ok)
        return 3;
    ProgramState state;
    apply_configuration(state, std::move(config));
    // Must be set before the areas are loaded and the settings copied, since both use
    // current_path.
    if (!state.message_paths.empty())
        state.base.current_path = state.message_paths.front();
    if (!state.own_addresses.empty())
        state.identity.current_address = state.own_addresses.front();
    state.area_table = msgbase::load_areas(area_settings(state), state.base.current_path);
    mail::MailSettings s = mail_settings_from(state);
    // Replaces the console's key wait, so the command does not stop for a key.
    s.io.wait_key = no_wait;
    const MailLog log(state.settings.log_file,
                      passes == MailPasses::import_only ? "import" : "export");
    int problems = passes == MailPasses::import_only ? mail::import_mail(s) : mail::export_mail(s);
    console_out("\n");
    // The exit codes are 0 without problems, 1 with some, and 3 when the configuration did not
    // load.
    return problems == 0 ? 0 : 1;
}

} // namespace app
