// The batch runs take the same region locks as a new message stored by the reader: the
// text region from the file's end (at least 65,535 bytes), then the header region.
#include "msgbase/batch_append.h"

#include "msgbase/compression.h"
#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "platform/parallel.h"

#include <algorithm>

namespace msgbase {
namespace {

// A run is written once its texts reach 1,048,576 bytes or it holds 2048 headers, whichever comes
// first. With texts averaging under 512 bytes, NUL included, the header limit comes first.
constexpr std::size_t flush_text_bytes = 1 << 20;
constexpr std::size_t flush_headers = 2048;
constexpr std::size_t max_stored_text = 65536; // a run ends past flush_text_bytes
constexpr std::uint64_t least_text_lock = 65535;
constexpr std::uint32_t records_per_read = 16; // a rerun's match is usually the first

// Writes bytes at the end of f under a lock of lock_len bytes; `at` gets where they went.
bool write_at_end(platform::File &f, std::string_view bytes, std::uint64_t lock_len,
                  std::uint64_t unit, std::uint64_t &at) {
    // The end is measured again under the lock, so no other writer that takes the same lock can
    // move it before the write. With unit above 1 it is rounded down to a whole record, and a
    // partial record left at the end is overwritten.
    auto end = lock_file_end(f, lock_len, unit, writer_lock_wait_ms);
    if (!end)
        return false;
    at = *end;
    // Text offsets are 32 bits: a text file past 4 GB takes nothing more.
    bool ok = unit != 1 || at + bytes.size() <= 0xffffffffu;
    ++text_writes();
    // A short write counts as a failure. The lock is released below in either case.
    ok = ok && platform::file_pwrite(f, bytes.data(), bytes.size(), at) ==
                   static_cast<long>(bytes.size());
    platform::file_unlock(f, at, lock_len);
    if (batch_after_write)
        batch_after_write();
    return ok;
}

// The text offset is left out, because a rerun queues the same message before its place in the
// text file is known.
bool same_message(const MessageHeader &a, const MessageHeader &b) {
    return a.text_length == b.text_length && a.attr == b.attr && a.attr2 == b.attr2 &&
           a.cost == b.cost && a.orig_zone == b.orig_zone && a.orig_net == b.orig_net &&
           a.orig_node == b.orig_node && a.orig_point == b.orig_point &&
           a.dest_zone == b.dest_zone && a.dest_net == b.dest_net && a.dest_node == b.dest_node &&
           a.dest_point == b.dest_point && a.date == b.date && a.from == b.from && a.to == b.to &&
           a.subj == b.subj;
}

platform::OwnedFile open_area_file(const std::string &name) {
    auto r = platform::file_open_owned(name, platform::Access::read_write,
                                       platform::Share::deny_none, platform::open_create);
    return std::move(r.file);
}

// Packs the texts queued for it on every core, then lays the run's texts out again in
// order, each packed one in place of its plain bytes. Packing is done before any lock is
// taken, so the files are held no longer than for a plain run.
void pack_pending(BatchAppend &b) {
    std::vector<std::optional<TextBuffer>> packed(b.pack_later.size());
    const std::string_view texts = b.texts;
    platform::parallel_for(packed.size(), [&](std::size_t i) {
        const auto &p = b.pack_later[i];
        packed[i] = compress_text_quietly(texts.substr(p.offset, p.length));
    });
    std::string &out = b.packed_texts;
    out.clear();
    out.reserve(b.texts.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < b.head_count; ++i) {
        MessageHeader &h = b.heads[i];
        const std::size_t start = h.text_offset;
        const std::size_t end = i + 1 < b.head_count ? b.heads[i + 1].text_offset : texts.size();
        h.text_offset = static_cast<std::uint32_t>(out.size());
        const bool queued = next < b.pack_later.size() && b.pack_later[next].head == i;
        if (queued && packed[next]) {
            out.append(packed[next]->data.get(), packed[next]->size);
            out.push_back('\0');
            h.text_length = static_cast<std::uint16_t>(packed[next]->size);
            h.attr2 |= attr2_packed;
        } else {
            out.append(texts.substr(start, end - start));
            b.pack_failures += queued ? 1 : 0;
        }
        next += queued ? 1 : 0;
    }
    b.texts.swap(out);
    b.pack_later.clear();
}

} // namespace

int batch_open(BatchAppend &b, const std::string &path, std::uint16_t area) {
    bool created = !platform::file_exists(text_file_name(path, area)) ||
                   !platform::file_exists(header_file_name(path, area));
    platform::OwnedFile text = open_area_file(text_file_name(path, area));
    if (!text.is_open())
        return -1;
    platform::OwnedFile header = open_area_file(header_file_name(path, area));
    if (!header.is_open())
        return -1;
    batch_adopt(b, path, area, std::move(header), std::move(text), created);
    return 0;
}

void batch_adopt(BatchAppend &b, const std::string &path, std::uint16_t area,
                 platform::OwnedFile header_file, platform::OwnedFile text_file, bool created) {
    b.text_file = std::move(text_file);
    b.header_file = std::move(header_file);
    b.area = area;
    b.texts.clear();
    b.head_count = 0;
    b.pack_later.clear();
    b.failed = false;
    b.unsynced = false;
    b.created = created;
    b.header_name = header_file_name(path, area);
}

void batch_add(BatchAppend &b, const MessageHeader &header, std::string_view stored) {
    // Assigning to a slot kept from an earlier run reuses its strings' memory, which is why the
    // queue's end is head_count and not heads.size().
    if (b.head_count < b.heads.size())
        b.heads[b.head_count] = header;
    else
        b.heads.push_back(header);
    // The offset is relative to this run. After a first text of 1500 bytes and its NUL, the second
    // header gets 1501; batch_flush adds the place where the run landed.
    b.heads[b.head_count++].text_offset = static_cast<std::uint32_t>(b.texts.size());
    // Room for a whole run at once: growing by doubling would copy it over and over. Only
    // the pages a run fills are ever touched.
    if (b.texts.capacity() < flush_text_bytes)
        b.texts.reserve(flush_text_bytes + max_stored_text);
    b.texts += stored;
    b.texts.push_back('\0');
}

void batch_add_copy(BatchAppend &b, const MessageHeader &header) {
    const std::uint32_t at = b.head_count > 0 ? b.heads[b.head_count - 1].text_offset : 0;
    if (b.head_count < b.heads.size())
        b.heads[b.head_count] = header;
    else
        b.heads.push_back(header);
    b.heads[b.head_count++].text_offset = at;
}

void batch_add_packing(BatchAppend &b, const MessageHeader &header, std::string_view text) {
    b.pack_later.push_back({b.head_count, b.texts.size(), text.size()});
    batch_add(b, header, text);
}

// Only reports; batch_add never writes by itself, so the caller has to follow up with batch_flush.
bool batch_full(const BatchAppend &b) {
    return b.texts.size() >= flush_text_bytes || b.head_count >= flush_headers;
}

namespace {

// Whether the header file has room for the queue; the importer looks before queueing,
// this catches what other programs added meanwhile.
bool has_room(BatchAppend &b, std::size_t more) {
    auto count = batch_record_count(b);
    return count && *count + more <= most_area_messages;
}

// Writes the records at the end of the header file. With all_or_none, records a full disk
// let through in part are cut off again under the lock, so that none of them is seen as
// a message; without, the whole records written stay for the caller to deal with.
bool write_records(BatchAppend &b, std::string_view records, bool all_or_none) {
    platform::File &f = b.header_file.get();
    auto end = lock_file_end(f, records.size(), header_record_size, writer_lock_wait_ms);
    if (!end)
        return false;
    ++text_writes();
    bool ok = platform::file_pwrite(f, records.data(), records.size(), *end) ==
              static_cast<long>(records.size());
    if (!ok && all_or_none)
        (void)platform::file_truncate(f, *end);
    platform::file_unlock(f, *end, records.size());
    if (batch_after_write)
        batch_after_write();
    b.last_run_first = static_cast<std::uint32_t>(*end / header_record_size);
    return ok;
}

// The held headers into the header file, once their texts are synced.
bool write_held(BatchAppend &b) {
    b.held_written = 0;
    if (b.held_count == 0)
        return true;
    bool ok = has_room(b, b.held_count);
    b.full = !ok;
    ok = ok && write_records(b, b.held, true);
    if (ok)
        b.held_written = b.held_count;
    b.held.clear();
    b.held_count = 0;
    return ok;
}

} // namespace

namespace {

// The queued headers with their texts' offsets in the file.
std::string queued_records(BatchAppend &b, std::uint64_t text_at) {
    std::string records;
    records.reserve(b.head_count * header_record_size);
    for (std::size_t i = 0; i < b.head_count; ++i) {
        MessageHeader &h = b.heads[i];
        h.text_offset = static_cast<std::uint32_t>(h.text_offset + text_at);
        auto r = header_encode(h);
        records.append(reinterpret_cast<const char *>(r.data()), r.size());
    }
    return records;
}

} // namespace

int batch_flush(BatchAppend &b) {
    if (b.head_count == 0)
        return 0;
    b.headers_failed = false;
    b.full = !has_room(b, b.held_count + b.head_count);
    if (b.full) {
        batch_drop(b);
        b.failed = true;
        return -1;
    }
    if (!b.pack_later.empty())
        pack_pending(b);
    std::uint64_t text_at = 0;
    bool ok = write_at_end(b.text_file.get(), b.texts,
                           std::max<std::uint64_t>(b.texts.size(), least_text_lock), 1, text_at);
    b.text_unsynced = true;
    b.unsynced = true;
    if (ok && b.hold_headers) {
        b.held += queued_records(b, text_at);
        b.held_count += static_cast<std::uint32_t>(b.head_count);
        // Written out while the next texts are read, so that the sync at the group's end
        // finds little left to write.
        platform::file_start_writeback(b.text_file.get());
    } else if (ok) {
        // The texts reach the disk before the headers that point at them are written, so
        // that a power cut never leaves a header whose text is not there.
        ok = platform::file_data_sync(b.text_file.get());
        if (ok)
            b.text_unsynced = false;
        if (ok) {
            ok = write_records(b, queued_records(b, text_at), false);
            b.headers_failed = !ok;
        }
        platform::file_start_writeback(b.header_file.get());
    }
    int written = static_cast<int>(b.head_count);
    b.texts.clear();
    b.head_count = 0;
    if (!ok)
        b.failed = true;
    return ok ? written : -1;
}

void batch_drop(BatchAppend &b) {
    b.texts.clear();
    b.head_count = 0;
    b.pack_later.clear();
}

bool batch_sync_texts(BatchAppend &b) {
    b.held_written = 0;
    if (!b.unsynced || !b.text_unsynced)
        return true;
    if (platform::file_data_sync(b.text_file.get())) {
        b.text_unsynced = false;
        return true;
    }
    // Their texts may not be on disk: the held headers are never written.
    b.held.clear();
    b.held_count = 0;
    return false;
}

bool batch_write_held(BatchAppend &b) {
    return !b.unsynced || write_held(b);
}

bool batch_sync_headers(BatchAppend &b) {
    if (!b.unsynced)
        return true;
    if (!platform::file_data_sync(b.header_file.get()))
        return false;
    b.unsynced = b.created;
    return true;
}

bool batch_sync_folder(BatchAppend &b) {
    if (!b.created)
        return true;
    if (!platform::folder_sync(b.header_name))
        return false;
    b.created = false;
    b.unsynced = false;
    return true;
}

void batch_drop_held(BatchAppend &b) {
    b.held.clear();
    b.held_count = 0;
    b.held_written = 0;
}

void batch_folder_synced(BatchAppend &b) {
    if (!b.created)
        return;
    b.created = false;
    b.unsynced = false;
}

bool batch_sync(BatchAppend &b) {
    return batch_sync_texts(b) && batch_write_held(b) && batch_sync_headers(b) &&
           batch_sync_folder(b);
}

int batch_close(BatchAppend &b) {
    if (b.area == 0)
        return 0;
    int r = batch_flush(b);
    if (!batch_sync(b))
        r = -1;
    bool closed = b.text_file.close();
    closed = b.header_file.close() && closed;
    b.area = 0;
    return r < 0 || !closed ? -1 : 0;
}

// The division rounds down, so a partial record at the end is not counted.
std::optional<std::uint32_t> batch_record_count(BatchAppend &b) {
    auto size = platform::file_handle_size(b.header_file.get());
    if (!size)
        return std::nullopt;
    return static_cast<std::uint32_t>(*size / header_record_size);
}

bool batch_find_stored(BatchAppend &b, std::uint32_t &from, std::uint32_t to,
                       const MessageHeader &header) {
    std::vector<unsigned char> block(std::size_t{records_per_read} * header_record_size);
    MessageHeader stored;
    for (std::uint32_t first = from; first < to; first += records_per_read) {
        std::uint32_t want = std::min(records_per_read, to - first);
        // Under a shared lock, as every header read: a record half written by another
        // program must not pass for a different message.
        platform::File &f = b.header_file.get();
        const std::uint64_t at = std::uint64_t{first} * header_record_size;
        const std::size_t len = std::size_t{want} * header_record_size;
        long got = -1;
        if (platform::file_read_lock_wait(f, at, len, reader_lock_wait_ms)) {
            got = platform::file_pread(f, block.data(), len, at);
            platform::file_unlock(f, at, len);
        }
        std::uint32_t count = got > 0 ? static_cast<std::uint32_t>(got) / header_record_size : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            header_decode_into(block.data() + std::size_t{i} * header_record_size, stored);
            if (same_message(stored, header)) {
                from = first + i + 1;
                return true;
            }
        }
        if (count < want)
            return false;
    }
    return false;
}

bool area_accepts_append(const std::string &path, std::uint16_t area) {
    for (const std::string &name : {text_file_name(path, area), header_file_name(path, area)}) {
        auto r = platform::file_open_owned(name, platform::Access::read_write,
                                           platform::Share::deny_none, platform::open_create);
        if (r.ok())
            continue;
        report_error(r.error == platform::OpenError::access_denied ? " Access temporarily denied "
                                                                   : " Can't open text database ");
        report_wait();
        return false;
    }
    return true;
}

} // namespace msgbase
