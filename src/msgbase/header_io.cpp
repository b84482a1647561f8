// Reading and rewriting single header records, and the header reads of scans. Readers
// take a brief shared lock on the record so they never see one half written: Linux reads
// ignore the writers' locks, unlike the DOS file server.
#include <algorithm>
#include <cstring>

#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "platform/output.h"

namespace msgbase {
namespace {

using platform::Access;
using platform::Share;

std::uint64_t record_offset(std::uint16_t number) {
    return std::uint64_t{number - 1u} * header_record_size;
}

enum class RecordRead { ok, short_read, locked, failed };

RecordRead read_record_bytes(platform::File &f, std::uint16_t number, unsigned char *record) {
    std::uint64_t at = record_offset(number);
    if (!platform::file_read_lock_wait(f, at, header_record_size, reader_lock_wait_ms))
        return RecordRead::locked;
    long n = platform::file_pread(f, record, header_record_size, at);
    platform::file_unlock(f, at, header_record_size);
    ++header_reads();
    if (n < 0)
        return RecordRead::failed;
    if (n < static_cast<long>(header_record_size))
        return RecordRead::short_read;
    return RecordRead::ok;
}

RecordRead read_record(platform::File &f, std::uint16_t number, MessageHeader &out) {
    HeaderRecord record{};
    RecordRead got = read_record_bytes(f, number, record.data());
    if (got == RecordRead::ok)
        header_decode_into(record.data(), out);
    return got;
}

void report_seek_error(const platform::File &f) {
    platform::output_error_line("\nSEEK ERROR " + platform::system_error_text(f.error));
}

MessageHeader &target(MessageBaseState &state, bool into_scratch) {
    return into_scratch ? state.scratch_header : state.current_header;
}

// A scan that stops soon reads little; a long one reads ever larger blocks.
constexpr std::uint16_t first_ahead_records = 64;
constexpr std::uint16_t most_ahead_records = 1024;

bool holds(const HeaderScan &scan, std::uint16_t number) {
    return scan.ahead_count > 0 && number >= scan.ahead_first &&
           number - scan.ahead_first < scan.ahead_count;
}

// Reads up to a block of whole records from `number` on (or up to it, backwards) under one
// shared lock, never past the records the file holds now (a writer may be appending there).
void read_ahead(HeaderScan &scan, std::uint16_t number, bool backwards) {
    scan.ahead_first = scan.ahead_count = 0;
    auto size = platform::file_handle_size(scan.file.get());
    std::uint64_t records = size ? *size / header_record_size : 0;
    if (records < number)
        return;
    scan.ahead_size = scan.ahead_size == 0
                          ? first_ahead_records
                          : std::min<std::uint16_t>(most_ahead_records, scan.ahead_size * 2);
    std::uint16_t first = number;
    if (backwards)
        first =
            static_cast<std::uint16_t>(number > scan.ahead_size ? number - scan.ahead_size + 1 : 1);
    std::uint64_t count = std::min<std::uint64_t>(scan.ahead_size, records - first + 1);
    std::uint64_t at = record_offset(first), len = count * header_record_size;
    scan.ahead.resize(len);
    platform::File &f = scan.file.get();
    if (!platform::file_read_lock_wait(f, at, len, reader_lock_wait_ms))
        return;
    long n = platform::file_pread(f, scan.ahead.data(), len, at);
    platform::file_unlock(f, at, len);
    ++header_reads();
    if (n < static_cast<long>(header_record_size))
        return;
    scan.ahead_first = first;
    scan.ahead_count =
        static_cast<std::uint16_t>(static_cast<std::uint64_t>(n) / header_record_size);
    scan.ahead_generation = header_writes();
}

} // namespace

bool read_header(MessageBaseState &state, bool into_scratch) {
    if (state.message_count == 0)
        return false;
    if (state.current_message == 0 || state.current_message > state.message_count)
        state.current_message = 1;
    auto r = platform::file_open_owned(header_file_name(state.current_path, state.current_area),
                                       Access::read, Share::deny_none);
    if (!r.ok()) {
        bool denied = r.error == platform::OpenError::access_denied;
        reporter().error(denied ? "Access temporarily denied." : "Can't open msg datafile");
        return false;
    }
    RecordRead got = read_record(r.file.get(), state.current_message, target(state, into_scratch));
    if (got == RecordRead::failed)
        report_seek_error(r.file.get());
    else if (got == RecordRead::locked)
        reporter().error("Access temporarily denied.");
    return got == RecordRead::ok;
}

bool write_header(MessageBaseState &state) {
    std::uint16_t n = state.current_message;
    if (n == 0 || n > state.message_count)
        return false;
    // Every failure stays until a key: a header change the user made is not stored.
    static constexpr OpenTexts texts{" Awaiting access... ", " Got tired of waiting... ",
                                     " Cannot open message file... ", true, true};
    auto f = open_waiting(header_file_name(state.current_path, state.current_area),
                          Access::read_write, Share::deny_none, platform::open_existing, 3, texts);
    if (!f)
        return false;
    std::uint64_t at = record_offset(n);
    if (!platform::file_lock_wait(f->get(), at, header_record_size, writer_lock_wait_ms)) {
        reporter().error(texts.denied_error);
        reporter().wait();
        return false;
    }
    ++header_writes();
    HeaderRecord record = header_encode(state.current_header);
    long written = platform::file_pwrite(f->get(), record.data(), record.size(), at);
    platform::file_unlock(f->get(), at, header_record_size);
    bool ok = written == static_cast<long>(record.size()) && f->close();
    if (!ok) {
        reporter().error(" Seek error! ");
        reporter().wait();
    }
    return ok;
}

std::optional<HeaderScan> header_scan_open(const std::string &path, std::uint16_t area) {
    static constexpr OpenTexts texts{" Awaiting access ", " Can't get access ",
                                     " Can't open datafile "};
    auto f = open_waiting(header_file_name(path, area), Access::read, Share::deny_none,
                          platform::open_existing, 3, texts);
    if (!f)
        return std::nullopt;
    HeaderScan scan;
    scan.file = std::move(*f);
    return scan;
}

const unsigned char *header_scan_record(HeaderScan &scan, std::uint16_t number) {
    if (number == 0)
        return nullptr;
    if (scan.ahead_generation != header_writes())
        scan.ahead_first = scan.ahead_count = 0;
    bool forward = number == scan.last_read + 1u;
    bool backward = scan.last_read != 0 && number + 1u == scan.last_read;
    scan.last_read = number;
    if (!holds(scan, number) && (forward || backward))
        read_ahead(scan, number, backward);
    if (holds(scan, number))
        return scan.ahead.data() +
               static_cast<std::size_t>(number - scan.ahead_first) * header_record_size;
    RecordRead got = read_record_bytes(scan.file.get(), number, scan.single.data());
    if (got == RecordRead::failed)
        report_seek_error(scan.file.get());
    return got == RecordRead::ok ? scan.single.data() : nullptr;
}

bool header_scan_read(HeaderScan &scan, std::uint16_t number, MessageHeader &out) {
    const unsigned char *record = header_scan_record(scan, number);
    if (!record)
        return false;
    header_decode_into(record, out);
    return true;
}

void header_scan_close(HeaderScan &scan) {
    (void)scan.file.close(); // only read
}

} // namespace msgbase
