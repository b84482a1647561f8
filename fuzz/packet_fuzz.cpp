// Packets from the mailer are outside input: any bytes must import without a crash or a
// read outside the packet. Each input is tossed into a scratch message base.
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

mail::MailSettings &settings() {
    static mail::MailSettings s = [] {
        mail::MailSettings m = mailfuzz::quiet_settings(mailfuzz::scratch_dir("packet-fuzz"));
        m.areas = {{"NET", msgbase::area_net, 0, 1, 0, 0},
                   {"ECHO", msgbase::area_echo | msgbase::area_comp_ok, 0, 2, 0, 0}};
        msgbase::reporter().error = mailfuzz::quiet_report;
        platform::output_sink() = platform::silent_output_sink();
        return m;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    mail::MailSettings &s = settings();
    std::string packet = s.inbound + "fuzz.pkt";
    if (!platform::write_whole_file(packet,
                                    std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    mail::ImportRun run(s);
    (void)mail::import_packet(run, packet);
    mail::import_finish_delete(run);
    mail::import_close_area(run);
    (void)platform::file_delete(packet);
    for (std::uint16_t area : {1, 2}) {
        (void)platform::file_delete(msgbase::header_file_name(s.message_path, area));
        (void)platform::file_delete(msgbase::text_file_name(s.message_path, area));
    }
    return 0;
}
