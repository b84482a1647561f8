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

// Numbers count from 1, so record 3 starts at 2 * header_record_size. Callers rule out 0 first,
// because 0 - 1u would wrap to a huge offset.
std::uint64_t record_offset(std::uint16_t number) {
    return std::uint64_t{number - 1u} * header_record_size;
}

// The outcomes stay apart because callers treat them differently: a short read, meaning the file
// ends before the record does, stays silent, while a failed read is reported with the system's
// error text.
enum class RecordRead { ok, short_read, locked, failed };

RecordRead read_record_bytes(platform::File &f, std::uint16_t number, unsigned char *record) {
    std::uint64_t at = record_offset(number);
    // The lock covers exactly the range write_header locks, so a rewrite in progress is waited out
    // instead of being read half done.
    if (!platform::file_read_lock_wait(f, at, header_record_size, reader_lock_wait_ms))
        return RecordRead::locked;
    long n = platform::file_pread(f, record, header_record_size, at);
    platform::file_unlock(f, at, header_record_size);
    // Counted even when the read failed or came up short, which at worst makes read-ahead text
    // look stale too early.
    ++header_reads();
    if (n < 0)
        return RecordRead::failed;
    if (n < static_cast<long>(header_record_size))
        return RecordRead::short_read;
    return RecordRead::ok;
}

RecordRead read_record(platform::File &f, std::uint16_t number, MessageHeader &out) {
    // Decoding goes through a local buffer, so `out` keeps its old contents unless a whole record
    // was read.
    HeaderRecord record{};
    RecordRead got = read_record_bytes(f, number, record.data());
    if (got == RecordRead::ok)
        header_decode_into(record.data(), out);
    return got;
}

void report_seek_error(const platform::File &f) {
    platform::output_error_line("\nSEEK ERROR " + platform::system_error_text(f.error));
}

// The scratch header allows a look at a record without disturbing current_header, which is what
// write_header stores.
MessageHeader &target(MessageBaseState &state, bool into_scratch) {
    return into_scratch ? state.scratch_header : state.current_header;
}

// A scan that stops soon reads little; a long one reads ever larger blocks.
constexpr std::uint16_t first_ahead_records = 64;
constexpr std::uint16_t most_ahead_records = 1024;

// With ahead_first 65 and ahead_count 64 the block holds records 65 to 128. The lower bound is
// tested first so that the difference is never negative.
bool holds(const HeaderScan &scan, std::uint16_t number) {
    return scan.ahead_count > 0 && number >= scan.ahead_first &&
           number - scan.ahead_first < scan.ahead_count;
}

// Reads up to a block of whole records from `number` on (or up to it, backwards) under one
// shared lock, never past the records the file holds now (a writer may be appending there).
void read_ahead(HeaderScan &scan, std::uint16_t number, bool backwards) {
    // Emptied before anything can fail: on each early return below, holds() is then false and
    // header_scan_record falls back to reading the single record.
    scan.ahead_first = scan.ahead_count = 0;
    auto size = platform::file_handle_size(scan.file.get());
    // The division drops a torn record at the end. An unknown size counts as no records, which
    // ends the read-ahead on the next test.
    std::uint64_t records = size ? *size / header_record_size : 0;
    if (records < number)
        return;
    // Successive blocks ask for 64, 128, 256, 512 and then 1024 records; the size grows even if
    // the read below fails.
    scan.ahead_size = scan.ahead_size == 0
                          ? first_ahead_records
                          : std::min<std::uint16_t>(most_ahead_records, scan.ahead_size * 2);
    std::uint16_t first = number;
    // Going backwards the block ends at `number`: for record 200 and a size of 64 it starts at
    // 137. Near the start of the file it begins at record 1 and may reach past `number`.
    if (backwards)
        first =
            static_cast<std::uint16_t>(number > scan.ahead_size ? number - scan.ahead_size + 1 : 1);
    // In a file of 100 records, a block of 128 wanted from record 65 is cut to 36. The subtraction
    // cannot wrap, since first <= number <= records.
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
    // The file may have shrunk since its size was taken, so only the whole records that really
    // arrived count.
    scan.ahead_count =
        static_cast<std::uint16_t>(static_cast<std::uint64_t>(n) / header_record_size);
    scan.ahead_generation = header_writes();
}

} // namespace

bool header_read(const std::string &path, std::uint16_t area, std::uint16_t number,
                 MessageHeader &out) {
    auto r =
        platform::file_open_owned(header_file_name(path, area), Access::read, Share::deny_none);
    if (!r.ok()) {
        bool denied = r.error == platform::OpenError::access_denied;
        report_error(denied ? "Access temporarily denied." : "Can't open msg datafile");
        return false;
    }
    RecordRead got = read_record(r.file.get(), number, out);
    if (got == RecordRead::failed)
        report_seek_error(r.file.get());
    else if (got == RecordRead::locked)
        report_error("Access temporarily denied.");
    return got == RecordRead::ok;
}

bool read_header(MessageBaseState &state, bool into_scratch) {
    if (state.message_count == 0)
        return false;
    if (state.current_message == 0 || state.current_message > state.message_count)
        state.current_message = 1;
    return header_read(state.current_path, state.current_area, state.current_message,
                       target(state, into_scratch));
}

namespace {

// Applies the change; whether it altered the record. Bits alone can alter only the two
// attribute words, so only those are compared for them.
bool apply_and_tell(const HeaderChange &c, unsigned char *record) {
    if (c.fields != 0) {
        HeaderRecord before;
        std::memcpy(before.data(), record, header_record_size);
        header_change_apply(c, record);
        return std::memcmp(before.data(), record, header_record_size) != 0;
    }
    unsigned char attr[2], attr2[2];
    std::memcpy(attr, record + field_offset::attr, 2);
    std::memcpy(attr2, record + field_offset::attr2, 2);
    header_change_apply(c, record);
    return std::memcmp(attr, record + field_offset::attr, 2) != 0 ||
           std::memcmp(attr2, record + field_offset::attr2, 2) != 0;
}

} // namespace

RecordChange change_records(platform::File &f, std::uint64_t first,
                            std::span<const HeaderChange *const> changes, MessageHeader *last,
                            std::vector<unsigned char> *written, std::size_t *changed) {
    if (changes.empty())
        return RecordChange::ok;
    if (header_before_change)
        header_before_change();
    const std::uint64_t at = first * header_record_size;
    const std::size_t len = changes.size() * header_record_size;
    if (!platform::file_lock_wait(f, at, len, writer_lock_wait_ms))
        return RecordChange::locked;
    std::vector<unsigned char> records(len);
    long n = platform::file_pread(f, records.data(), len, at);
    ++header_reads();
    RecordChange result = RecordChange::ok;
    if (n != static_cast<long>(len)) {
        result = RecordChange::short_read;
    } else {
        std::size_t altered = 0;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            unsigned char *record = records.data() + i * header_record_size;
            if (changed)
                altered += apply_and_tell(*changes[i], record);
            else
                header_change_apply(*changes[i], record);
        }
        if (changed)
            *changed = altered;
        ++header_writes();
        if (platform::file_pwrite(f, records.data(), len, at) != static_cast<long>(len))
            result = RecordChange::write_failed;
        else if (last)
            header_decode_into(records.data() + len - header_record_size, *last);
    }
    platform::file_unlock(f, at, len);
    if (written && result == RecordChange::ok)
        *written = std::move(records);
    return result;
}

std::optional<MessageHeader> change_header(const std::string &path, std::uint16_t area,
                                           std::uint16_t number, const HeaderChange &change) {
    if (number == 0)
        return std::nullopt;
    // Every failure stays until a key: a header change the user made is not stored.
    static constexpr OpenTexts texts{" Awaiting access... ", " Got tired of waiting... ",
                                     " Cannot open message file... ", true, true};
    auto f = open_waiting(header_file_name(path, area), Access::read_write, Share::deny_none,
                          platform::open_existing, 3, texts);
    if (!f)
        return std::nullopt;
    MessageHeader stored;
    const HeaderChange *one[] = {&change};
    RecordChange got = change_records(f->get(), number - 1u, one, &stored);
    if (got == RecordChange::locked) {
        report_error(texts.denied_error);
        report_wait();
        return std::nullopt;
    }
    if (!f->close() || got != RecordChange::ok) {
        report_error(" Seek error! ");
        report_wait();
        return std::nullopt;
    }
    return stored;
}

bool change_current_header(MessageBaseState &state, const HeaderChange &change) {
    std::uint16_t n = state.current_message;
    if (n == 0 || n > state.message_count)
        return false;
    auto stored = change_header(state.current_path, state.current_area, n, change);
    if (!stored)
        return false;
    state.current_header = std::move(*stored);
    return true;
}

// The file stays open for the whole scan, but records are locked only during each read, so writers
// can work in between.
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
    // Safe against other writers: they change records only under the record lock, which
    // the block's read waited for, and every change of ours reads its record again under
    // the write lock, so a block can at worst show a record as it was a moment ago. It is
    // dropped once this program wrote a header; each new block is read against the file's
    // size then, so records a packer removed are never served past the block.
    if (scan.ahead_count != 0 && scan.ahead_generation != header_writes())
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

// On false, `out` is left as it was.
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
