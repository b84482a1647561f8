// Record changes take a lock on the records, since the BBS and the tosser may be
// changing other records of the same file meanwhile.
#include "msgbase/area_scan.h"

#include "msgbase/compression.h"
#include "msgbase/file_access.h"
#include "msgbase/message_base.h"

#include <algorithm>
#include <cstring>

namespace msgbase {
namespace {

constexpr std::size_t text_block = 64 * 1024;

// Reads `want` bytes at offset into the block under a shared lock: the whole block when no
// writer holds part of it, else the text alone, waiting for its own bytes only.
void read_block(AreaScan &scan, std::uint32_t offset, std::size_t len) {
    platform::File &f = scan.text_file.get();
    std::size_t want = std::max(text_block, len);
    bool locked = platform::file_read_lock_wait(f, offset, want, 0);
    if (!locked) {
        want = len;
        locked = platform::file_read_lock_wait(f, offset, want, reader_lock_wait_ms);
    }
    scan.texts.resize(want);
    long got = locked ? platform::file_pread(f, scan.texts.data(), want, offset) : -1;
    if (locked)
        platform::file_unlock(f, offset, want);
    scan.texts.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    scan.texts_first = offset;
}

// The stored bytes of a text: len bytes at offset, from the block read ahead. Safe against
// other writers: a text is complete before its header appears and is changed in place only
// under a lock the block's read respects, so what the block holds is a text as stored.
std::optional<std::string_view> read_stored(AreaScan &scan, std::uint32_t offset, std::size_t len) {
    std::uint64_t end = std::uint64_t{offset} + len;
    if (offset < scan.texts_first || end > scan.texts_first + scan.texts.size())
        read_block(scan, offset, len);
    std::size_t from = static_cast<std::size_t>(offset - scan.texts_first);
    if (from >= scan.texts.size())
        return std::nullopt;
    return std::string_view(scan.texts).substr(from, len);
}

} // namespace

AreaScanOpen area_scan_open(AreaScan &scan, const std::string &path, std::uint16_t area) {
    auto header = platform::file_open_owned(
        header_file_name(path, area), platform::Access::read_write, platform::Share::deny_none);
    if (!header.ok())
        return header.error == platform::OpenError::not_found ? AreaScanOpen::missing
                                                              : AreaScanOpen::failed;
    auto text = platform::file_open_owned(text_file_name(path, area), platform::Access::read,
                                          platform::Share::deny_none);
    if (!text.ok())
        return AreaScanOpen::failed;
    auto headers = platform::file_open_owned(header_file_name(path, area), platform::Access::read,
                                             platform::Share::deny_none);
    if (!headers.ok())
        return AreaScanOpen::failed;
    scan = AreaScan{};
    scan.headers.file = std::move(headers.file);
    scan.header_file = std::move(header.file);
    scan.text_file = std::move(text.file);
    return AreaScanOpen::ok;
}

bool area_scan_close(AreaScan &scan) {
    bool ok = scan.header_file.close();
    header_scan_close(scan.headers);
    (void)scan.text_file.close(); // only read
    return ok;
}

bool area_scan_sync(AreaScan &scan) {
    return platform::file_data_sync(scan.header_file.get());
}

std::uint32_t area_scan_count(AreaScan &scan) {
    auto size = platform::file_handle_size(scan.header_file.get());
    return size ? static_cast<std::uint32_t>(*size / header_record_size) : 0;
}

std::optional<MessageHeader> area_scan_read(AreaScan &scan, std::uint32_t index) {
    // Message numbers are 16 bits: records past the last one are nobody's.
    if (index >= 0xffff)
        return std::nullopt;
    MessageHeader h;
    if (!header_scan_read(scan.headers, static_cast<std::uint16_t>(index + 1), h))
        return std::nullopt;
    return h;
}

bool area_scan_change(AreaScan &scan, std::uint32_t first,
                      std::span<const HeaderChange *const> changes) {
    if (changes.empty())
        return true;
    // The block the header scan read ahead takes the records as written, so the scan
    // goes on from it; any other write of ours meanwhile still drops it.
    HeaderScan &h = scan.headers;
    const bool block_current = h.ahead_count != 0 && h.ahead_generation == header_writes();
    std::vector<unsigned char> written;
    if (change_records(scan.header_file.get(), first, changes, nullptr, &written) !=
        RecordChange::ok)
        return false;
    if (!block_current)
        return true;
    const std::uint64_t block_first = h.ahead_first - 1u, block_end = block_first + h.ahead_count;
    const std::uint64_t from = std::max<std::uint64_t>(first, block_first);
    const std::uint64_t to = std::min<std::uint64_t>(first + changes.size(), block_end);
    if (from < to)
        std::memcpy(h.ahead.data() + (from - block_first) * header_record_size,
                    written.data() + (from - first) * header_record_size,
                    (to - from) * header_record_size);
    h.ahead_generation = header_writes();
    return true;
}

std::optional<std::string> area_scan_text(AreaScan &scan, const MessageHeader &h) {
    std::size_t len = h.text_length;
    if (len == 0)
        return std::nullopt;
    auto stored = read_stored(scan, h.text_offset, len);
    if (!stored)
        return std::nullopt;
    if (h.attr2 & attr2_packed) {
        auto plain = decompress_text(*stored);
        if (!plain)
            return std::nullopt;
        return std::string(plain->data.get(), plain->size);
    }
    // The last byte counted by text_length is left out, so a length of 6 yields at most 5
    // characters, and a length of 1 yields none.
    std::string_view text = stored->substr(0, std::min(stored->size(), len - 1));
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

} // namespace msgbase
