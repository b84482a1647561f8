// The message base check. Texts are found only through their headers, so every check
// starts from a header: where its text lies, where its NUL is, whether a Packed form
// decodes. A text of this program's own reaches one byte past its NUL (text_length is the
// text and two more), a text of the importer or another program ends at its NUL.
#include "msgbase/base_check.h"

#include "msgbase/compression.h"
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/files.h"
#include "platform/text_format.h"

#include <algorithm>
#include <cstdio>

namespace msgbase {
namespace {

using platform::format;

// A half-open range of the text file: a text at 500 with its NUL at 509 gives 500 to 510, so
// another text starting at 510 does not overlap it.
struct Extent {
    std::uint64_t start = 0, end = 0; // the text's bytes up to and with its NUL
    std::uint32_t message = 0;
};

// Checks one header against the text file and, unless its length is 0 or its text is gone, adds an
// extent for check_overlaps. Findings name the header file, as that is the one a repair changes.
void check_text(std::vector<Finding> &out, std::vector<Extent> &extents, std::uint16_t area,
                std::uint32_t n, const MessageHeader &h, std::string_view texts,
                const std::string &header_name, const std::string &text_name) {
    std::uint64_t at = h.text_offset, len = h.text_length, size = texts.size();
    if (len == 0)
        return;
    // Only bytes really in the file are looked at: of 1000 bytes, a text of 50 at 980 leaves 20
    // and one at 1200 leaves none. The start is clamped too, since substr throws for a position
    // past the end.
    std::uint64_t in_file = at < size ? std::min(len, size - at) : 0;
    std::string_view stored = texts.substr(std::min<std::uint64_t>(at, size), in_file);
    std::size_t nul = stored.find('\0');
    bool deleted = h.attr2 & attr2_deleted;
    // The one byte allowed past the end is the byte after the NUL, which text_length may count
    // though the file stops at the NUL. A text of 10 characters at 0 has length 12 and passes in a
    // file of 11 bytes.
    if (at + len > size + 1) {
        // A plain text cut short is gone when no NUL is left in it; a packed one is left to the
        // decoding below. A gone text is reported, as repairable, only while its message is not
        // Deleted, so a mended message is not reported for it again.
        bool gone = nul == std::string_view::npos && !(h.attr2 & attr2_packed);
        if (!(gone && deleted))
            out.push_back(
                {Damage::text_beyond_end, area, n, header_name,
                 format("area #%u msg %u: its text (%llu bytes at %llu) lies beyond "
                        "the end of %s (%llu bytes)%s",
                        unsigned{area}, n, static_cast<unsigned long long>(len),
                        static_cast<unsigned long long>(at), text_name.c_str(),
                        static_cast<unsigned long long>(size), gone ? "; the text is gone" : ""),
                 gone && !deleted});
        if (gone)
            return;
    }
    if (h.attr2 & attr2_packed) {
        if (!decompress_text(stored))
            out.push_back(
                {Damage::packed_text, area, n, header_name,
                 format("area #%u msg %u: its packed text does not decode", unsigned{area}, n),
                 false});
    } else if (nul == std::string_view::npos || nul + 3 < len) {
        // For a length of 12 a NUL at index 9, 10 or 11 passes; one at 8 is reported as a text
        // that ends after 9 of its 12 bytes.
        out.push_back(
            {Damage::text_length, area, n, header_name,
             nul == std::string_view::npos
                 ? format("area #%u msg %u: no end of text within its %llu bytes", unsigned{area},
                          n, static_cast<unsigned long long>(len))
                 : format("area #%u msg %u: its text ends after %zu of its %llu bytes",
                          unsigned{area}, n, nul + 1, static_cast<unsigned long long>(len)),
             false});
    }
    // A NUL inside a packed text is not taken as its end, so such a text covers all its bytes in
    // the file. A plain one ends with its NUL, even where text_length counts a byte more.
    std::uint64_t end =
        h.attr2 & attr2_packed || nul == std::string_view::npos ? at + in_file : at + nul + 1;
    extents.push_back({at, end, n});
}

void check_overlaps(std::vector<Finding> &out, std::vector<Extent> &extents, std::uint16_t area,
                    const std::string &header_name) {
    // Each text is compared with the one that starts just before it. Equal starts are ordered by
    // number, so when messages 4 and 9 share a text, 9 is reported as overlapping 4.
    std::sort(extents.begin(), extents.end(), [](const Extent &a, const Extent &b) {
        return a.start != b.start ? a.start < b.start : a.message < b.message;
    });
    for (std::size_t i = 1; i < extents.size(); ++i) {
        const Extent &a = extents[i - 1], &b = extents[i];
        if (b.start < a.end)
            out.push_back({Damage::text_overlap, area, b.message, header_name,
                           format("area #%u msg %u: its text overlaps the text of msg %u",
                                  unsigned{area}, b.message, a.message),
                           false});
    }
}

// Gives the first of ten names not yet taken, so an earlier copy is not chosen again; with all ten
// taken there is no copy and hence no repair.
std::optional<std::string> free_copy_name(const std::string &name) {
    static const char *const suffixes[] = {".BAK", ".BK1", ".BK2", ".BK3", ".BK4",
                                           ".BK5", ".BK6", ".BK7", ".BK8", ".BK9"};
    for (const char *s : suffixes) {
        if (!platform::file_exists(platform::resolve_name(name + s)))
            return name + s;
    }
    return std::nullopt;
}

bool keep_copy(const std::string &name, void (*said)(const std::string &)) {
    auto bytes = platform::read_whole_file(platform::resolve_name(name));
    auto copy = free_copy_name(name);
    if (!bytes || !copy || !platform::file_replace(*copy, *bytes)) {
        said("Can't keep a copy of " + name + "; it is left as it is");
        return false;
    }
    said("Kept a copy of " + name + " as " + *copy);
    return true;
}

// Sets Deleted in one record, read again under its lock: another program may have changed
// the rest of it since the check read it.
bool mark_deleted(platform::File &f, std::uint32_t message) {
    // Messages count from 1, so message 3 starts at 2 * header_record_size. A 0 would wrap round
    // in the subtraction; no repairable text_beyond_end finding carries one.
    std::uint64_t at = std::uint64_t{message - 1} * header_record_size;
    if (!platform::file_lock_wait(f, at, header_record_size, 3000))
        return false;
    HeaderRecord record{};
    // A short read must not be written back: the rest of the record would become zeros.
    bool ok = platform::file_pread(f, record.data(), record.size(), at) ==
              static_cast<long>(record.size());
    if (ok) {
        MessageHeader h = header_decode(record.data());
        h.attr2 |= attr2_deleted;
        record = header_encode(h);
        ok = platform::file_pwrite(f, record.data(), record.size(), at) ==
             static_cast<long>(record.size());
    }
    platform::file_unlock(f, at, header_record_size);
    return ok;
}

// `found` must not be empty and holds the repairable findings for `name` alone. The copy comes
// first, even for a file about to be removed. One failed change does not stop the later ones, it
// only turns the result false.
bool repair_file(const std::string &name, const std::vector<const Finding *> &found,
                 void (*said)(const std::string &)) {
    if (!keep_copy(name, said))
        return false;
    if (found.front()->damage == Damage::stale_file) {
        bool ok = platform::file_delete(platform::resolve_name(name));
        said(ok ? "Removed " + name : "Can't remove " + name);
        return ok;
    }
    auto r =
        platform::file_open_owned(name, platform::Access::read_write, platform::Share::deny_none);
    if (!r.ok()) {
        said("Can't open " + name + " to mend it");
        return false;
    }
    bool ok = true;
    for (const Finding *f : found) {
        if (f->damage == Damage::torn_record) {
            // Under the lock an appending writer takes on the end, so no new record is cut.
            auto size = platform::file_handle_size(r.file.get());
            // Rounds down to whole records: three records and five bytes give the length of three.
            // An unreadable size gives 0 here, and the test of `size` below then prevents a cut
            // that would empty the file.
            std::uint64_t whole = size ? *size / header_record_size * header_record_size : 0;
            bool cut = size && platform::file_lock_wait(r.file.get(), whole, 0xffff, 3000);
            if (cut) {
                cut = platform::file_truncate(r.file.get(), whole);
                platform::file_unlock(r.file.get(), whole, 0xffff);
            }
            said(cut ? format("Cut the torn last record of %s", name.c_str())
                     : "Can't cut the torn last record of " + name);
            ok = ok && cut;
        } else if (f->damage == Damage::text_beyond_end) {
            bool marked = mark_deleted(r.file.get(), f->message);
            said(marked ? format("Marked msg %u of area #%u Deleted", f->message, unsigned{f->area})
                        : format("Can't mark msg %u of area #%u Deleted", f->message,
                                 unsigned{f->area}));
            ok = ok && marked;
        }
    }
    // The sync and the close stand before `&& ok` so that both run even after a failed change.
    ok = platform::file_data_sync(r.file.get()) && ok;
    return r.file.close() && ok;
}

} // namespace

// Findings come in a fixed order: those on the whole file, then the messages by number, then the
// overlaps, which need the extents of all messages first.
std::vector<Finding> check_area_bytes(std::uint16_t area, std::string_view headers,
                                      std::string_view texts, const std::string &header_name,
                                      const std::string &text_name) {
    std::vector<Finding> out;
    std::size_t count = headers.size() / header_record_size;
    if (headers.size() % header_record_size != 0)
        out.push_back({Damage::torn_record, area, 0, header_name,
                       format("area #%u: %s ends inside a record (%zu bytes over %zu records)",
                              unsigned{area}, header_name.c_str(),
                              headers.size() % header_record_size, count),
                       true});
    // Records above 65535 are still checked below; `Finding::message` has 32 bits and can name
    // them.
    if (count > 0xffff)
        out.push_back({Damage::too_many, area, 0, header_name,
                       format("area #%u: %zu messages, more than the 65535 a message number "
                              "counts; those above cannot be read",
                              unsigned{area}, count),
                       false});
    std::vector<Extent> extents;
    MessageHeader h;
    for (std::size_t i = 0; i < count; ++i) {
        header_decode_into(
            reinterpret_cast<const unsigned char *>(headers.data()) + i * header_record_size, h);
        check_text(out, extents, area, static_cast<std::uint32_t>(i + 1), h, texts, header_name,
                   text_name);
    }
    check_overlaps(out, extents, area, header_name);
    return out;
}

std::vector<Finding> check_area(const std::string &path, std::uint16_t area) {
    std::string header_name = header_file_name(path, area);
    std::string text_name = text_file_name(path, area);
    auto headers = platform::read_whole_file(platform::resolve_name(header_name));
    if (!headers)
        return {};
    auto texts = platform::read_whole_file(platform::resolve_name(text_name));
    // Beside an empty header file a missing text file is no damage, as no message needs it; an
    // empty string then takes its place.
    if (!texts && !headers->empty()) {
        // Nothing is marked for a text file that is only out of reach: it may come back.
        return {
            {Damage::text_beyond_end, area, 0, text_name,
             format("area #%u: %s is missing or cannot be read", unsigned{area}, text_name.c_str()),
             false}};
    }
    return check_area_bytes(area, *headers, texts.value_or(std::string()), header_name, text_name);
}

std::vector<std::uint16_t> areas_with_files(const std::string &path) {
    std::vector<std::uint16_t> out;
    for (const auto &e : platform::dir_search(path + "MDATA.???")) {
        unsigned n = 0;
        char extra = 0;
        // Skips the six characters of `MDATA.` and reads the extension as hexadecimal: `01F` is
        // area 31. `%c` catches leftovers, so `01G` converts two items and is refused. 4095 is
        // FFF, the most three digits hold.
        if (std::sscanf(e.name.c_str() + 6, "%3x%c", &n, &extra) == 1 && n >= 1 && n <= 4095)
            out.push_back(static_cast<std::uint16_t>(n));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<Finding> check_base_files(const std::string &path, std::uint16_t total_areas,
                                      const std::string &inbound) {
    std::vector<Finding> out;
    std::string lastread = platform::resolve_name(path + "LASTREAD.BBS");
    auto size = platform::file_size(lastread);
    // Two bytes for each area: 100 areas make records of 200, so 600 bytes pass and 500 are
    // reported. With no areas the record is 0, which must be ruled out before the remainder is
    // taken.
    std::uint64_t record = std::uint64_t{total_areas} * 2;
    if (size && record != 0 && *size % record != 0)
        out.push_back({Damage::lastread_size, 0, 0, lastread,
                       format("%s: %llu bytes, not a whole number of %llu-byte user records",
                              lastread.c_str(), static_cast<unsigned long long>(*size),
                              static_cast<unsigned long long>(record)),
                       false});
    if (inbound.empty())
        return out;
    for (const auto &e : platform::dir_search(inbound + "*.PKT.RSM")) {
        // Dropping the four characters of `.RSM` turns `A.PKT.RSM` into `A.PKT`, the packet the
        // resume file belongs to.
        std::string packet = inbound + e.name.substr(0, e.name.size() - 4);
        if (!platform::file_exists(platform::resolve_name(packet)))
            out.push_back({Damage::stale_file, 0, 0, inbound + e.name,
                           inbound + e.name + ": a resume file whose packet is gone", true});
    }
    return out;
}

// Groups the findings by file, so that a file with several of them is copied and opened once.
// Their order is kept, which puts the cut of a torn record before the marking of messages.
bool repair_findings(const std::vector<Finding> &findings, void (*said)(const std::string &)) {
    std::vector<std::string> files;
    for (const Finding &f : findings)
        if (f.repairable && std::find(files.begin(), files.end(), f.file) == files.end())
            files.push_back(f.file);
    bool ok = true;
    for (const std::string &name : files) {
        std::vector<const Finding *> found;
        for (const Finding &f : findings)
            if (f.repairable && f.file == name)
                found.push_back(&f);
        // The call stands before `&& ok`, so a failure with one file does not keep the next from
        // being mended.
        ok = repair_file(name, found, said) && ok;
    }
    return ok;
}

} // namespace msgbase
