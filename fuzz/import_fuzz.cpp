// The whole import of one packet from the mailer, as a cron run does it: the pass lock,
// the resume file, the areas, compression, the packet's removal; then every stored text
// is read back as the reader does, with its cleaning and in-place rewrite.
#include "mail/import.h"
#include "mail_fuzz.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "platform/files.h"

#include "platform/output.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace mailfuzz;

const std::string &scratch_dir() {
    return mailfuzz::scratch_dir("import-fuzz");
}

mail::MailSettings fresh_settings() {
    mail::MailSettings m = quiet_settings(scratch_dir());
    m.domail = 2;
    m.areas = {{"NET", msgbase::area_net, 0, 1, 0, 0},
               {"ECHO", msgbase::area_echo | msgbase::area_comp_ok, 0, 2, 0, 0},
               {"ANSI", msgbase::area_echo | msgbase::area_ansi, 0, 3, 0, 0}};
    return m;
}

void read_back(std::uint16_t area) {
    msgbase::MessageBaseState state;
    state.current_path = scratch_dir();
    state.current_area = area;
    state.current_area_entry = msgbase::default_area_entry(area);
    state.message_count = msgbase::count_messages_quietly(state.current_path, area);
    for (std::uint16_t n = 1; n <= state.message_count && n != 0; ++n) {
        state.current_message = n;
        if (msgbase::read_header(state, false))
            (void)msgbase::read_text(state);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool quieted = [] {
        platform::output_sink() = platform::silent_output_sink();
        msgbase::reporter().error = quiet_report;
        msgbase::reporter().note = quiet_report;
        msgbase::reporter().wait = no_report_wait;
        msgbase::reporter().close_popup = no_report_wait;
        return true;
    }();
    (void)quieted;
    const std::string &dir = scratch_dir();
    for (const auto &e : platform::dir_search(dir + "*"))
        (void)platform::file_delete(dir + e.name);
    std::string packet = dir + "0000fuzz.pkt";
    if (!platform::write_whole_file(packet,
                                    std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    mail::MailSettings s = fresh_settings();
    (void)mail::import_mail(s);
    for (std::uint16_t area : {1, 2, 3})
        read_back(area);
    return 0;
}
