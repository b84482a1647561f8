// A run is at most a few hundred records, so the BBS or the tosser waiting for one of them
// waits for a short write, not for the whole area.
#include "msgbase/header_runs.h"

#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"

#include <algorithm>
#include <vector>

namespace msgbase {
namespace {

constexpr std::size_t most_run_records = 512;

// The length of the run of consecutive numbers from `at`, at most most_run_records.
std::size_t run_length(std::span<const std::uint16_t> numbers, std::size_t at) {
    std::size_t n = 1;
    while (at + n < numbers.size() && n < most_run_records &&
           numbers[at + n] == numbers[at + n - 1] + 1)
        ++n;
    return n;
}

} // namespace

HeadersChanged change_headers(const std::string &path, std::uint16_t area,
                              std::span<const std::uint16_t> numbers, const HeaderChange &change,
                              RunProgress progress) {
    HeadersChanged result;
    if (numbers.empty())
        return result;
    static constexpr OpenTexts texts{" Awaiting access... ", " Got tired of waiting... ",
                                     " Cannot open message file... ", true, true};
    auto f = open_waiting(header_file_name(path, area), platform::Access::read_write,
                          platform::Share::deny_none, platform::open_existing, 3, texts);
    if (!f) {
        result.failed = true;
        return result;
    }
    const std::vector<const HeaderChange *> same(most_run_records, &change);
    const auto size = platform::file_handle_size(f->get());
    const std::uint64_t stored = size ? *size / header_record_size : 0;
    for (std::size_t at = 0; at < numbers.size();) {
        const std::uint16_t first = numbers[at];
        if (first == 0 || first > stored)
            break; // ascending: the rest lie past the end too
        const std::size_t n = std::min<std::size_t>(run_length(numbers, at), stored - first + 1);
        std::size_t altered = 0;
        const RecordChange got = change_records(f->get(), first - 1u, std::span(same.data(), n),
                                                nullptr, nullptr, &altered);
        if (got != RecordChange::ok) {
            report_error(got == RecordChange::locked ? texts.denied_error : " Seek error! ");
            report_wait();
            result.failed = true;
            return result;
        }
        result.done += n;
        result.altered += altered;
        at += n;
        if (progress.after_run &&
            !progress.after_run(progress.context, result.done, numbers.size())) {
            result.stopped = at < numbers.size();
            break;
        }
    }
    if (!f->close()) {
        report_error(" Seek error! ");
        report_wait();
        result.failed = true;
    }
    return result;
}

} // namespace msgbase
