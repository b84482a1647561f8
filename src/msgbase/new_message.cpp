// One message appended as a batch run of one.
#include "msgbase/new_message.h"

#include "msgbase/batch_append.h"
#include "msgbase/compression.h"
#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"

#include <cstdio>

namespace msgbase {
namespace {

void say(bool report, std::string_view error) {
    if (!report)
        return;
    report_error(error);
    report_wait();
}

// The header file first, so a base that takes no new header is refused before anything
// else is created in it.
bool open_files(BatchAppend &b, const std::string &path, std::uint16_t area, bool report) {
    // The quiet route leaves both files to batch_open, where 0 means success. The waiting and its
    // notes exist only on the reporting route below.
    if (!report)
        return batch_open(b, path, area) == 0;
    const std::string header_name = header_file_name(path, area);
    const std::string text_name = text_file_name(path, area);
    // Tested before the opens: they use open_create, so afterwards both files would exist and this
    // would come out false even for a new area.
    const bool created = !platform::file_exists(text_name) || !platform::file_exists(header_name);
    auto open = [](const std::string &name, std::string_view failed) {
        OpenTexts texts{" Awaiting access... ", {}, failed, false, true};
        return open_waiting(name, platform::Access::read_write, platform::Share::deny_none,
                            platform::open_create, 0, texts);
    };
    auto header = open(header_name, " Can't open message base ");
    if (!header)
        return false;
    auto text = open(text_name, " Can't open message files ");
    if (!text)
        return false;
    batch_adopt(b, path, area, std::move(*header), std::move(*text), created);
    return true;
}

} // namespace

std::string area_full_note(std::uint16_t area) {
    char text[48];
    std::snprintf(text, sizeof text, " Area #%u is full ", unsigned{area});
    return text;
}

// Length check, packing and header filling all come before the files are opened, so a text refused
// as too long creates nothing on disk.
int append_message(const std::string &path, std::uint16_t area, std::span<MessageHeader> headers,
                   std::string_view text, const AppendOptions &options) {
    // headers.front() below needs at least one element.
    if (headers.empty())
        return -1;
    // A plain text of 65533 bytes gives a text_length of 65535; one byte more would wrap it to 0.
    if (text.size() > most_text_bytes) {
        say(options.report, " Message too long to store ");
        return -1;
    }
    std::optional<TextBuffer> packed;
    // The limit itself stays plain: with pack_over 1000, a text of 1000 bytes is stored as it is
    // and one of 1001 is packed.
    if (options.pack_over && !options.as_given && text.size() > *options.pack_over) {
        packed = options.report ? compress_text(text) : compress_text_quietly(text);
        if (!packed)
            say(options.report, " Compression failed "); // stored plain
    }
    for (MessageHeader &h : headers) {
        if (options.dated) {
            header_set_date(h, *options.dated);
            h.timesread = 0;
            h.attr2 |= attr2_treated;
        }
        if (options.as_given)
            continue;
        if (packed)
            h.attr2 |= attr2_packed;
        // A packed text counts its exact size, a plain one two bytes more: 100 bytes of plain text
        // give 102.
        h.text_length = static_cast<std::uint16_t>(packed ? packed->size : text.size() + 2);
    }
    BatchAppend b;
    if (!open_files(b, path, area, options.report))
        return -1;
    // This view owns nothing; it points into packed or into the caller's text.
    const std::string_view stored =
        packed ? std::string_view(packed->data.get(), packed->size) : text;
    batch_add(b, headers.front(), stored);
    for (const MessageHeader &h : headers.subspan(1))
        batch_add_copy(b, h);
    const int written = batch_flush(b);
    if (written != static_cast<int>(headers.size())) {
        if (b.full && options.report) {
            report_note(area_full_note(area));
            report_wait();
        } else if (!b.full) {
            say(options.report,
                b.headers_failed ? " Can't write message header " : " Can't write message text ");
        }
        (void)batch_close(b); // no header was written: the failure is said
        return b.full ? -2 : -1;
    }
    // heads holds the run in the order it was added, so index i is the same message in both.
    for (std::size_t i = 0; i < headers.size(); ++i)
        headers[i].text_offset = b.heads[i].text_offset;
    ++header_writes();
    // last_run_first counts from 0 and message numbers from 1: a first message in an empty area
    // returns 1.
    const int first = static_cast<int>(b.last_run_first + 1);
    // The caller's headers already carry their new offsets here, even when the close fails and -1
    // is returned.
    if (batch_close(b) != 0) {
        say(options.report, " Can't write message header ");
        return -1;
    }
    return first;
}

int append_one(const std::string &path, std::uint16_t area, MessageHeader &header,
               std::string_view stored) {
    // With pack_over and dated left empty, only text_offset changes in the header, so the caller
    // must have set text_length to match stored.
    AppendOptions quiet;
    quiet.report = false;
    quiet.as_given = true;
    return append_message(path, area, std::span<MessageHeader>(&header, 1), stored, quiet);
}

} // namespace msgbase
