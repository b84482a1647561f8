// Filling the mail settings from the program state. The passes write to the console
// streams of app/; in brevutil those are the plain standard streams, without escapes.
#include "app/mail_glue.h"

#include "app/config.h"
#include "app/console.h"
#include "mail/export.h"
#include "mail/import.h"
#include "platform/cp437.h"

#include <cstdio>

namespace app {
namespace {

void console_text(std::string_view text) {
    console_out(text);
}

// Cron mail gets the progress lines without screen escapes, one per line. Packet fields
// (tags, domains) may hold any byte, so no other control reaches a terminal either, and
// the 8-bit text goes out as the UTF-8 of its code page 437 glyphs.
void plain_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        auto byte = static_cast<unsigned char>(c);
        if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !(text[i] >= '@' && text[i] <= '~'))
                ++i;
            continue;
        }
        if (c == '\r' || c == '\n' || c == '\t')
            out.push_back(c == '\r' ? '\n' : c);
        else if (byte >= 0x80)
            platform::append_utf8(out, platform::cp437_to_unicode(byte));
        else if (byte >= 0x20 && byte != 0x7f)
            out.push_back(c);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

// Fills mail settings from the program state, copies back what a pass changed, and runs a single
// import or export pass from a configuration file. The settings start with the console's input and
// output, and the command-line run swaps in a key wait that returns at once, so it cannot stop for
// a key.
void no_wait() {}

} // namespace

mail::MailSettings mail_settings_from(const ProgramState &state) {
    mail::MailSettings s;
    s.inbound = state.settings.inbound;
    s.outbound = state.settings.outbound;
    s.message_path = state.base.current_path;
    s.own_addresses = state.own_addresses;
    s.current_address = state.identity.current_address;
    s.netboard = state.settings.netboard;
    s.compress = state.settings.compress;
    s.domail = state.settings.domail;
    s.areas = state.area_table.entries;
    s.io = mail::console_mail_io();
    s.io.console = console_text;
    return s;
}

// A pass works on its own MailSettings, so a caller that goes on afterwards needs this step;
// run_mail_command ends instead and leaves it out.
void mail_settings_back(ProgramState &state, const mail::MailSettings &settings) {
    state.identity.current_address = settings.current_address;
    state.settings.netboard = settings.netboard;
}

int run_mail_command(const std::string &config_file, const std::string &application,
                     MailPasses passes) {
    console().out = plain_text;
    console().err = plain_text;
    Configuration config;
    if (load_configuration(config_file, application, config) != config_ok)
        return 3;
    ProgramState state;
    apply_configuration(state, std::move(config));
    if (!state.message_paths.empty())
        state.base.current_path = state.message_paths.front();
    if (!state.own_addresses.empty())
        state.identity.current_address = state.own_addresses.front();
    state.area_table = msgbase::load_areas(area_settings(state), state.base.current_path);
    mail::MailSettings s = mail_settings_from(state);
    s.io.console = plain_text;
    s.io.wait_key = no_wait;
    int problems = passes == MailPasses::import_only ? mail::import_mail(s) : mail::export_mail(s);
    plain_text("\n");
    return problems == 0 ? 0 : 1;
}

} // namespace app
