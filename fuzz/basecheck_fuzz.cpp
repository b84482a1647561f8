// Damaged message base files for the check and its repair: the first two bytes give the
// header file's length, the header file follows, the text file is the rest. The check
// must read any bytes, and after a repair nothing it can mend is left.
#include "msgbase/base_check.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "platform/files.h"
#include "platform/output.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void quiet(void *, std::string_view) {}
void no_wait(void *) {}
void said(const std::string &) {}

const std::string &scratch() {
    static test_support::TempDir dir("basecheck-fuzz");
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool quieted = [] {
        platform::output_sink() = platform::silent_output_sink();
        platform::set_syncing(false);
        msgbase::reporter().error = quiet;
        msgbase::reporter().note = quiet;
        msgbase::reporter().wait = no_wait;
        msgbase::reporter().close_popup = no_wait;
        return true;
    }();
    (void)quieted;
    if (size < 2)
        return 0;
    std::size_t header_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    std::string_view bytes(reinterpret_cast<const char *>(data) + 2, size - 2);
    std::string headers(bytes.substr(0, header_size)), texts(bytes.substr(header_size));
    const std::string &dir = scratch();
    for (const auto &e : platform::dir_search(dir + "*"))
        (void)platform::file_delete(dir + e.name);
    if (!platform::write_whole_file(msgbase::header_file_name(dir, 1), headers) ||
        !platform::write_whole_file(msgbase::text_file_name(dir, 1), texts))
        return 0;
    auto found = msgbase::check_area(dir, 1);
    if (found.size() != msgbase::check_area_bytes(1, headers, texts, "h", "t").size())
        __builtin_trap();
    (void)msgbase::repair_findings(found, said);
    for (const auto &f : msgbase::check_area(dir, 1))
        if (f.repairable)
            __builtin_trap();
    if (platform::read_whole_file(msgbase::text_file_name(dir, 1)) != texts)
        __builtin_trap(); // a repair never changes a text
    return 0;
}
