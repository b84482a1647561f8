// The append protocol for new messages.
// Both new regions are locked where the files end, and the text is complete before its
// header appears, so readers elsewhere never find a header pointing at a half text.
#include "msgbase/new_message.h"

#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"

#include <cstdio>

namespace msgbase {
namespace {

using platform::Access;
using platform::Share;

constexpr std::uint64_t text_lock_length = 65535;
// text_length counts the text, its NUL and one byte more in 16 bits.
constexpr std::uint32_t max_text_bytes = 65535 - 2;

std::optional<platform::OwnedFile> open_for_append(const std::string &name,
                                                   std::string_view failed) {
    OpenTexts texts{" Awaiting access... ", {}, failed, false, true};
    return open_waiting(name, Access::read_write, Share::deny_none, platform::open_create, 0,
                        texts);
}

void release_text(NewMessage &m) {
    if (m.text_locked)
        platform::file_unlock(m.text_file.get(), m.text_lock_start, text_lock_length);
    m.text_locked = false;
}

void release_header(NewMessage &m) {
    if (m.header_locked)
        platform::file_unlock(m.header_file.get(), m.header_lock_start, header_record_size);
    m.header_locked = false;
}

} // namespace

std::string area_full_note(std::uint16_t area) {
    char text[48];
    std::snprintf(text, sizeof text, " Area #%u is full ", unsigned{area});
    return text;
}

std::optional<NewMessage> new_message_open(const std::string &path, std::uint16_t area) {
    NewMessage m;
    m.path = path;
    m.area = area;
    auto hf = open_for_append(header_file_name(path, area), " Can't open message base ");
    if (!hf)
        return std::nullopt;
    m.header_file = std::move(*hf);
    auto hstart = lock_file_end(m.header_file.get(), header_record_size, header_record_size,
                                writer_lock_wait_ms);
    if (!hstart) {
        report_error(" Can't open message base ");
        report_wait();
        release_header(m);
        return std::nullopt;
    }
    m.header_lock_start = *hstart;
    m.header_locked = true;
    if (*hstart / header_record_size >= most_area_messages) {
        report_note(area_full_note(area));
        report_wait();
        release_header(m);
        return std::nullopt;
    }
    auto tf = open_for_append(text_file_name(path, area), " Can't open message files ");
    if (!tf) {
        release_header(m);
        return std::nullopt;
    }
    m.text_file = std::move(*tf);
    auto tstart = lock_file_end(m.text_file.get(), text_lock_length, 1, writer_lock_wait_ms);
    if (!tstart || *tstart > 0xffffffffu) {
        report_error(" Can't open message files ");
        report_wait();
        release_text(m);
        release_header(m);
        return std::nullopt;
    }
    m.text_lock_start = *tstart;
    m.text_locked = true;
    m.text_offset = static_cast<std::uint32_t>(*tstart);
    return m;
}

int new_message_write(NewMessage &m, std::string_view bytes) {
    // A longer text would wrap text_length; what does not fit is left out.
    std::size_t room = max_text_bytes - m.text_bytes;
    std::size_t len = bytes.size() < room ? bytes.size() : room;
    ++text_writes();
    long n = platform::file_pwrite(m.text_file.get(), bytes.data(), len,
                                   std::uint64_t{m.text_offset} + m.text_bytes);
    if (n < static_cast<long>(len)) {
        report_error(" Can't write message text ");
        return -1;
    }
    m.text_bytes += static_cast<std::uint32_t>(len);
    return len == bytes.size() ? 0 : -1;
}

int new_message_end_text(NewMessage &m, MessageHeader &h) {
    const char nul = 0;
    ++text_writes();
    long n = platform::file_pwrite(m.text_file.get(), &nul, 1,
                                   std::uint64_t{m.text_offset} + m.text_bytes);
    h.text_offset = m.text_offset;
    h.text_length = static_cast<std::uint16_t>(m.text_bytes + 2);
    if (m.text_locked)
        platform::file_unlock(m.text_file.get(), m.text_lock_start, text_lock_length);
    m.text_locked = false;
    if (n != 1) {
        report_error(" Can't write message text ");
        return -1;
    }
    return 0;
}

std::optional<std::string> new_message_read_back(NewMessage &m, const MessageHeader &h) {
    std::string bytes(h.text_length, '\0');
    long n = platform::file_pread(m.text_file.get(), bytes.data(), bytes.size(), h.text_offset);
    if (h.text_length == 0 || n < static_cast<long>(h.text_length) - 1)
        return std::nullopt;
    // The NUL and the byte after it are not part of the text, nor of the length the
    // Packed form records.
    bytes[h.text_length - 1u] = '\0';
    bytes.resize(bytes.find('\0'));
    return bytes;
}

int new_message_overwrite_text(NewMessage &m, std::string_view stored, MessageHeader &h) {
    if (stored.size() > 0xffff)
        return -1;
    ++text_writes();
    long n = platform::file_pwrite(m.text_file.get(), stored.data(), stored.size(), h.text_offset);
    if (n != static_cast<long>(stored.size())) {
        report_error(" Can't write message text ");
        return -1;
    }
    h.text_length = static_cast<std::uint16_t>(stored.size());
    h.attr2 |= attr2_packed;
    return 0;
}

int new_message_finish(NewMessage &m, MessageHeader &h, const platform::LocalTime &now) {
    header_set_date(h, now);
    h.timesread = 0;
    h.attr2 |= attr2_treated;
    release_text(m);
    bool text_closed = m.text_file.close();
    ++header_writes();
    HeaderRecord record = header_encode(h);
    long n = platform::file_pwrite(m.header_file.get(), record.data(), record.size(),
                                   m.header_lock_start);
    auto size = platform::file_handle_size(m.header_file.get());
    release_header(m);
    bool header_closed = m.header_file.close();
    if (!text_closed) {
        report_error(" Can't write message text ");
        report_wait();
        return -1;
    }
    if (n != static_cast<long>(record.size()) || !size || !header_closed) {
        report_error(" Can't write message header ");
        report_wait();
        return -1;
    }
    return static_cast<int>(*size / header_record_size);
}

void new_message_abandon(NewMessage &m) {
    release_text(m);
    release_header(m);
    // Nothing of the message is kept, so a failed close loses nothing.
    (void)m.text_file.close();
    (void)m.header_file.close();
}

} // namespace msgbase
