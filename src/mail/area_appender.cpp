// The append runs take the same region locks as a new message stored by the reader: the
// text region from the file's end (at least 65,535 bytes), then the header region.
#include "mail/area_appender.h"

#include "msgbase/message_base.h"

#include <algorithm>

namespace mail {
namespace {

constexpr std::size_t flush_text_bytes = 1 << 20;
constexpr std::size_t flush_headers = 2048;
constexpr int lock_wait_ms = 10000;

// Locks len bytes at the file's current end, rounded down to a whole record; the end is
// checked again under the lock, since another writer may have appended meanwhile. A live
// writer holds the lock on a record it is writing, so a part record seen under our lock
// was left by a writer that died, and the new records go over it to stay aligned.
std::optional<std::uint64_t> lock_end(platform::File &f, std::uint64_t len, std::uint64_t record) {
    for (int tries = 0; tries < 100; ++tries) {
        auto size = platform::file_handle_size(f);
        if (!size)
            return std::nullopt;
        std::uint64_t start = *size - *size % record;
        if (!platform::file_lock_wait(f, start, len, lock_wait_ms))
            return std::nullopt;
        auto again = platform::file_handle_size(f);
        if (again && *again == *size)
            return start;
        platform::file_unlock(f, start, len);
    }
    return std::nullopt;
}

bool write_locked(platform::File &f, std::string_view bytes, std::uint64_t lock_len,
                  std::uint64_t record, std::uint64_t &at) {
    auto end = lock_end(f, lock_len, record);
    if (!end)
        return false;
    at = *end;
    bool ok =
        platform::file_pwrite(f, bytes.data(), bytes.size(), at) == static_cast<long>(bytes.size());
    platform::file_unlock(f, at, lock_len);
    if (appender_after_write)
        appender_after_write();
    return ok;
}

} // namespace

int appender_open(AreaAppender &a, const std::string &path, std::uint16_t area) {
    auto text =
        platform::file_open(msgbase::text_file_name(path, area), platform::Access::read_write,
                            platform::Share::deny_none, platform::open_create);
    if (!text.ok())
        return -1;
    auto header =
        platform::file_open(msgbase::header_file_name(path, area), platform::Access::read_write,
                            platform::Share::deny_none, platform::open_create);
    if (!header.ok()) {
        platform::file_close(text.file);
        return -1;
    }
    a.text_file = text.file;
    a.header_file = header.file;
    a.number = area;
    a.texts.clear();
    a.heads.clear();
    a.head_count = 0;
    return 0;
}

void appender_add(AreaAppender &a, const msgbase::MessageHeader &header, std::string_view stored) {
    if (a.head_count < a.heads.size())
        a.heads[a.head_count] = header;
    else
        a.heads.push_back(header);
    a.heads[a.head_count++].text_offset = static_cast<std::uint32_t>(a.texts.size());
    a.texts += stored;
    a.texts.push_back('\0');
    if (a.texts.size() >= flush_text_bytes || a.head_count >= flush_headers)
        (void)appender_flush(a); // a failure stays in a.failed
}

int appender_flush(AreaAppender &a) {
    if (a.head_count == 0)
        return 0;
    std::uint64_t text_at = 0;
    bool ok = write_locked(a.text_file, a.texts, std::max<std::uint64_t>(a.texts.size(), 65535), 1,
                           text_at);
    std::string records;
    if (ok) {
        records.reserve(a.head_count * msgbase::header_record_size);
        for (std::size_t i = 0; i < a.head_count; ++i) {
            msgbase::MessageHeader &h = a.heads[i];
            h.text_offset = static_cast<std::uint32_t>(h.text_offset + text_at);
            auto r = msgbase::header_encode(h);
            records.append(reinterpret_cast<const char *>(r.data()), r.size());
        }
        std::uint64_t header_at = 0;
        ok = write_locked(a.header_file, records, records.size(), msgbase::header_record_size,
                          header_at);
    }
    a.texts.clear();
    a.head_count = 0;
    if (!ok)
        a.failed = true;
    return ok ? 0 : -1;
}

int appender_close(AreaAppender &a) {
    if (a.number == 0)
        return 0;
    int r = appender_flush(a);
    platform::file_close(a.text_file);
    platform::file_close(a.header_file);
    a.number = 0;
    return r;
}

} // namespace mail
